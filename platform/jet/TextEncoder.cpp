/*
 * Converts the text to UTF-16LE first, then keeps only the low bytes behind the prefix if every
 * unit allows it.
 */
#include "jet/TextEncoder.h"

#include "jet/Text.h"

namespace jet {

std::vector<std::uint8_t> EncodeTextValue(std::string_view utf8, bool compressible) {
  std::vector<std::uint8_t> plain = Utf8ToUtf16Le(utf8);
  const std::size_t characters = plain.size() / 2;
  if (!compressible || characters < 3 || characters > 1024) return plain;
  for (std::size_t i = 0; i < characters; ++i) {
    const std::uint8_t low = plain[2 * i];
    const std::uint8_t high = plain[2 * i + 1];
    // A zero low byte forces the plain form, because DecodeJetText would take it as a mode switch.
    if (high != 0 || low == 0) return plain;
  }
  std::vector<std::uint8_t> packed{0xFF, 0xFE};
  packed.reserve(2 + characters);
  for (std::size_t i = 0; i < characters; ++i) packed.push_back(plain[2 * i]);
  return packed;
}

}  // namespace jet
