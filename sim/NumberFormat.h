#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The counter's answer form for a real number: sign, twelve significant digits in
// exponent notation, e.g. 1.00000000012e7 -> "+1.00000000012E+07". Independent of the
// process locale. Infinities and NaN are answered with the SCPI "not a number" value
// 9.91E+37, as instruments do.
std::string FormatReal(double value);

// An integer answer in NR1 form with an explicit sign: 10 -> "+10".
std::string FormatInteger(long long value);

// A boolean answer: "1" or "0".
std::string FormatFlag(bool on);

// Unit of a numeric parameter, used to read its suffix ("KHZ", "uS", "MOHM").
enum class Unit { None, Hertz, Second, Degree, Volt, Ohm, Percent };

// Multiplier of a suffix in the given unit, or nullopt when the suffix does not fit.
// SCPI suffixes are case-insensitive, so "M" means milli except in MHZ and MOHM, where
// the instrument world has always read it as mega. An empty suffix is 1. With
// Unit::None any of the units above is accepted, for settings whose unit follows the
// measurement function (limits, offsets).
std::optional<double> SuffixMultiplier(std::string_view suffix, Unit unit);

}  // namespace sim
