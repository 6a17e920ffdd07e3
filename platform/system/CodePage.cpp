#include "system/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace sys {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

const char* IconvName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Utf8: return "UTF-8";
    case CodePage::Windows1252: return "CP1252";
    case CodePage::Big5: return "CP950";
    case CodePage::Gbk: return "CP936";
  }
  return "CP1252";
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One conversion descriptor for the length of a call; glibc caches the tables, so
// opening one per call costs little next to reading the file.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_handle{iconv_open(to, from)} {}
  ~Converter() {
    if (Valid()) iconv_close(m_handle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can. Returns false when it stopped at input it cannot
  // convert; `in` then points at that input and `out` holds everything before it.
  bool Convert(std::string_view& in, std::string& out) {
    char buffer[1024];
    while (!in.empty()) {
      char* inPtr = const_cast<char*>(in.data());  // iconv's signature is not const-correct
      std::size_t inLeft = in.size();
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      in.remove_prefix(in.size() - inLeft);
      if (result != static_cast<std::size_t>(-1)) continue;
      if (error == E2BIG) continue;
      iconv(m_handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      return false;
    }
    return true;
  }

 private:
  iconv_t m_handle;
};

// Decoders kept per thread: opening one costs more than decoding a whole line with it.
Converter& DecoderFor(CodePage codePage) {
  thread_local Converter utf8{"UTF-8", "UTF-8"};
  thread_local Converter windows1252{"UTF-8", IconvName(CodePage::Windows1252)};
  thread_local Converter big5{"UTF-8", IconvName(CodePage::Big5)};
  thread_local Converter gbk{"UTF-8", IconvName(CodePage::Gbk)};
  switch (codePage) {
    case CodePage::Utf8: return utf8;
    case CodePage::Big5: return big5;
    case CodePage::Gbk: return gbk;
    case CodePage::Windows1252: break;
  }
  return windows1252;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80u) == 0; });
}

}  // namespace

CodePage CodePageForLanguage(std::string_view sectionName) {
  if (EqualsIgnoringAsciiCase(sectionName, "Chinese(Traditional)")) return CodePage::Big5;
  if (EqualsIgnoringAsciiCase(sectionName, "Chinese(Simplify)")) return CodePage::Gbk;
  return CodePage::Windows1252;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto trail = static_cast<std::uint8_t>(bytes[i + k]);
      if ((trail & 0xC0u) != 0x80u) return false;
      codePoint = (codePoint << 6) | (trail & 0x3Fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

std::string DecodeToUtf8(std::string_view bytes, CodePage codePage) {
  // All four code pages agree with ASCII on bytes below 0x80.
  if (IsAscii(bytes) || (codePage == CodePage::Utf8 && IsValidUtf8(bytes))) return std::string{bytes};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Converter& converter = DecoderFor(codePage);
  if (!converter.Valid()) {
    // Without the tables only ASCII can be trusted.
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) out += c;
      else out += kReplacementCharacter;
    }
    return out;
  }
  while (!converter.Convert(bytes, out)) {
    out += kReplacementCharacter;
    bytes.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> EncodeFromUtf8(std::string_view utf8, CodePage codePage) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  if (codePage == CodePage::Utf8) return std::string{utf8};
  Converter converter{IconvName(codePage), "UTF-8"};
  if (!converter.Valid()) return std::nullopt;
  std::string out;
  if (!converter.Convert(utf8, out)) return std::nullopt;
  return out;
}

std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxCharacters) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < utf8.size() && count < maxCharacters; ++count) {
    ++i;
    while (i < utf8.size() && (static_cast<std::uint8_t>(utf8[i]) & 0xC0u) == 0x80u) ++i;
  }
  return i;
}

}  // namespace sys
