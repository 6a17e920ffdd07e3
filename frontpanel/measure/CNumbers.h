#pragma once

#include <string>
#include <string_view>

namespace frontpanel::measure {

// The C library's number conversions as the panel's set-up and readouts rely on them,
// always in the "C" locale: Qt switches the process to the user's locale, where a decimal
// comma would change what an edit box or a counter answer means.

// atof: leading blanks and a sign accepted, parsing stops at the first character that
// does not fit, no digits give 0; stops at an embedded NUL as a C string would.
double ParseAtof(std::string_view text);

// atoi, with values past the int range clamped to it instead of undefined.
int ParseAtoi(std::string_view text);

// printf("%.*f", decimals, value): fixed-point text, rounded to the given decimals.
std::string FormatFixed(double value, int decimals);

}  // namespace frontpanel::measure
