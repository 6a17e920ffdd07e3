#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jet {

// The stored form of a Text or Memo value. When the column allows it (extra flag 0x01)
// and every character is in U+0001..U+00FF, Jet keeps the text "compressed": FF FE and one
// byte per character. It does so only for 3 to 1024 characters, below which the prefix
// would cost more than it saves. Otherwise the value is plain UTF-16LE.
std::vector<std::uint8_t> EncodeTextValue(std::string_view utf8, bool compressible);

}  // namespace jet
