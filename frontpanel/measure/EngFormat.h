#pragma once

#include <string>
#include <string_view>

#include "frontpanel/controls/MeasureFunction.h"

namespace frontpanel::measure {

// Engineering notation of the panel's readouts: the mantissa with the function's
// decimals, an SI prefix (" K", " m", ...) and the function's unit ("  Hz", ...).

// The Current readout's text for a counter answer in exponent form, e.g.
// "+1.00000000000E+07" on Freq gives "10.0000000000 M  Hz".
std::string CurrentReadingText(std::string_view answer, controls::MeasureFunction function);

// The engineering text, with its sign, of a value written as fixed-point text (the Max
// and Min readouts pass "%.30lf" texts).
std::string FormatEngValue(std::string_view fixedPoint, controls::MeasureFunction function);

}  // namespace frontpanel::measure
