/*
 * Converts between UTF-8 and the stored text forms, putting U+FFFD in place of malformed input
 * instead of failing. Both decoding functions feed 16-bit units to a Utf16Decoder, which holds
 * back a high surrogate until the next unit shows whether it is paired, and appends UTF-8 to the
 * caller's string. The encoding function works in one loop: it decodes a sequence, checks it, then
 * emits one or two units.
 */
#include "jet/Text.h"

namespace jet {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Turns a stream of UTF-16 code units into UTF-8, pairing surrogates.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(std::string& out) : m_out(out) {}
  // Reports a high surrogate left waiting at the end of the input. This appends to the string, so
  // both callers close the decoder's scope before they return it.
  ~Utf16Decoder() { Flush(); }
  Utf16Decoder(const Utf16Decoder&) = delete;
  Utf16Decoder& operator=(const Utf16Decoder&) = delete;

  void Push(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // Two high surrogates in a row: the waiting one can no longer be paired and becomes U+FFFD,
      // while the new one starts waiting.
      Flush();
      m_high = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (m_high != 0) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(m_out, 0x10000 + ((char32_t{m_high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
        m_high = 0;
      } else {
        AppendUtf8(m_out, kReplacement);
      }
      return;
    }
    Flush();
    AppendUtf8(m_out, unit);
  }

  void Flush() {
    if (m_high != 0) AppendUtf8(m_out, kReplacement);
    m_high = 0;
  }

 private:
  std::string& m_out;
  char16_t m_high = 0;
};

}  // namespace

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  {
    Utf16Decoder decoder(out);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      decoder.Push(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
  }
  return out;
}

std::string DecodeJetText(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return Utf16LeToUtf8(bytes);
  std::string out;
  out.reserve(bytes.size());
  {
    Utf16Decoder decoder(out);
    // A zero byte where a character would start switches mode; in two-byte mode that
    // means a character with a zero low byte cannot be stored, which is why writers only
    // compress text made of U+0001..U+00FF.
    bool compressed = true;
    std::size_t i = 2;
    while (i < bytes.size()) {
      if (bytes[i] == 0x00) {
        // FF FE 41 00 AC 20 00 42 reads as A, switch, U+20AC, switch, B.
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        decoder.Push(bytes[i]);
        ++i;
      } else if (i + 1 < bytes.size()) {
        decoder.Push(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        i += 2;
      } else {
        break;  // odd trailing byte
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text) {
  std::vector<std::uint8_t> out;
  // An upper bound: no input byte yields more than one unit, since a four-byte sequence makes two.
  out.reserve(text.size() * 2);
  auto pushUnit = [&out](char16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t c = kReplacement;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xF4) {
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (i + length > text.size()) {
        // Only the lead is consumed here, so continuation bytes left at the end become one U+FFFD
        // each.
        length = 1;
      } else {
        // Keeps the lead's payload bits: mask 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        c = lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
          const auto next = static_cast<unsigned char>(text[i + k]);
          if ((next & 0xC0) != 0x80) {
            c = kReplacement;
            // Stops before the offending byte so that it is read again as a possible lead: E2 82
            // 41 gives U+FFFD, then A.
            length = k;
            break;
          }
          c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes must
        // reach.
        const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c != kReplacement && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
          c = kReplacement;
        }
      }
    }
    i += length;
    if (c >= 0x10000) {
      pushUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      pushUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      pushUnit(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace jet
