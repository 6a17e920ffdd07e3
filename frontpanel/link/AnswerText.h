#pragma once

#include <cstddef>
#include <string>

#include "visa/Visa.h"

namespace frontpanel {

// The text of `returned` bytes read into `buffer`, as the panel keeps it: up to the first
// zero byte (the answer is handled as a C string on every path) and at most `limit`
// characters, the size of the buffer it must fit with its terminating zero.
std::string AnswerText(const ViByte* buffer, std::size_t returned, std::size_t limit);

}  // namespace frontpanel
