#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Jet 4 keeps text as UTF-16LE. These convert to and from the UTF-8 the rest of the suite
// uses. Unpaired surrogates and bytes that are not UTF-8 become U+FFFD; an odd trailing
// byte is dropped.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text);

// A stored Text or Memo value: either plain UTF-16LE, or "compressed" - an FF FE prefix,
// then runs of one-byte characters (U+0000..U+00FF) and two-byte characters, each 0x00
// byte switching between the two. The prefix decides, not the column's flag.
std::string DecodeJetText(std::span<const std::uint8_t> bytes);

}  // namespace jet
