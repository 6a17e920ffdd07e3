#pragma once

#include "system/Environment.h"

#include <cstdint>

namespace sys {

inline constexpr std::uint32_t kLcidEnglishUs = 1033;            // 0x0409
inline constexpr std::uint32_t kLcidChineseTraditional = 1028;   // 0x0404, Taiwan
inline constexpr std::uint32_t kLcidChineseSimplified = 2052;    // 0x0804, PRC

// GetSystemDefaultLCID from the POSIX locale: the first set and non-empty of LC_ALL,
// LC_MESSAGES and LANG (the order in which the C library picks the message language).
// Chinese for Taiwan or Hong Kong (zh_TW, zh_HK) gives 1028, for China or Singapore
// (zh_CN, zh_SG) 2052, anything else, "C" and an unset locale included, 1033. The
// encoding and modifier parts ("zh_TW.UTF-8", "zh_CN.GB18030@euro") do not matter.
std::uint32_t GetSystemDefaultLCID(const Environment& environment);

}  // namespace sys
