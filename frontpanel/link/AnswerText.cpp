/*
 * Cuts a read's bytes at the first zero, searching no further than the smaller count: 150 returned
 * with limit 99 gives at most 99 characters.
 */
#include "frontpanel/link/AnswerText.h"

#include <algorithm>
#include <cstring>

namespace frontpanel {

std::string AnswerText(const ViByte* buffer, std::size_t returned, std::size_t limit) {
  const std::size_t available = std::min(returned, limit);
  const void* zero = std::memchr(buffer, 0, available);
  const std::size_t length =
      zero == nullptr ? available
                      : static_cast<std::size_t>(static_cast<const ViByte*>(zero) - buffer);
  return std::string(reinterpret_cast<const char*>(buffer), length);
}

}  // namespace frontpanel
