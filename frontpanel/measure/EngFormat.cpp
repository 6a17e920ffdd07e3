#include "frontpanel/measure/EngFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "frontpanel/measure/CNumbers.h"

namespace frontpanel::measure {

namespace {

using controls::MeasureFunction;

// How a function's readings are written: decimals of the mantissa and the unit after the
// prefix. The unit texts begin with two blanks so they stand apart from the prefix.
struct ReadoutStyle {
  int decimals;
  std::string_view unit;
};

ReadoutStyle StyleOf(MeasureFunction function) {
  switch (function) {
    case MeasureFunction::Freq:
      return {10, "  Hz"};
    case MeasureFunction::Ratio:
      return {11, ""};
    case MeasureFunction::Period:
      return {13, "  Sec"};
    case MeasureFunction::Edge:
    case MeasureFunction::Width:
    case MeasureFunction::Interval:
      return {4, "  Sec"};
    case MeasureFunction::Phase:
      return {4, "  Deg"};
    case MeasureFunction::Duty:
      return {4, ""};
    case MeasureFunction::Volt:
      return {3, "  V"};
    case MeasureFunction::Total:
      return {3, ""};
  }
  // A code no button sets (the function arrives as a 32-bit value).
  return {13, ""};
}

// One prefix for each step of three decades, from none up to yotta and down to yocto.
// Micro is the plain letter "u" like the rest of the panel's unit texts.
constexpr std::array<std::string_view, 9> kPrefixesUp{"", " K", " M", " G", " T", " P", " E", " Z", " Y"};
constexpr std::array<std::string_view, 9> kPrefixesDown{"", " m", " u", " n", " p", " f", " a", " z", " y"};
constexpr std::int64_t kLastPrefixStep = 8;

// value x 10^power, kept finite on the way for every finite result: the smallest doubles
// need 10^323, past the largest double.
double ScaleByPowerOfTen(double value, std::int64_t power) {
  constexpr std::int64_t kStep = 300;
  if (power > kStep) {
    value *= 1e300;
    power -= kStep;
  } else if (power < -kStep) {
    value /= 1e300;
    power += kStep;
  }
  const double scale = std::pow(10.0, static_cast<double>(power < 0 ? -power : power));
  return power < 0 ? value / scale : value * scale;
}

std::string ZeroText(const ReadoutStyle& style) {
  return FormatFixed(0.0, style.decimals) + std::string(style.unit);
}

// mantissa x 10^exponent in engineering notation. The prefix goes by the exponent alone,
// so a normalised mantissa with a negative exponent stays between 0.01 and 10 under its
// prefix (1.5E-04 is 0.15 m, not 150 u). Past the last prefix the mantissa takes the whole
// remaining power, so the text still states the value.
std::string EngText(double mantissa, std::int64_t exponent, const ReadoutStyle& style) {
  if (mantissa == 0.0) {
    return ZeroText(style);
  }
  const std::int64_t magnitude = exponent < 0 ? -exponent : exponent;
  const std::int64_t step = std::min(magnitude / 3, kLastPrefixStep);
  const std::int64_t remaining = magnitude - 3 * step;
  const double value = ScaleByPowerOfTen(mantissa, exponent >= 0 ? remaining : -remaining);
  const auto index = static_cast<std::size_t>(step);
  const std::string_view prefix = exponent >= 0 ? kPrefixesUp[index] : kPrefixesDown[index];
  return FormatFixed(value, style.decimals) + std::string(prefix) + std::string(style.unit);
}

}  // namespace

std::string CurrentReadingText(std::string_view answer, MeasureFunction function) {
  const ReadoutStyle style = StyleOf(function);
  const std::size_t exponentMark = answer.find('E');
  if (exponentMark == std::string_view::npos) {
    // Without an exponent the mantissa part is empty: an empty answer after a failed read
    // shows zero in the function's format.
    return ZeroText(style);
  }
  // The exponent is read from right after the "E" ("+07", "-07", "+07\n"), so a short or
  // unsigned exponent keeps its size and its sign.
  const double mantissa = ParseAtof(answer.substr(0, exponentMark));
  const int exponent = ParseAtoi(answer.substr(exponentMark + 1));
  return EngText(mantissa, exponent, style);
}

std::string FormatEngValue(std::string_view fixedPoint, MeasureFunction function) {
  const ReadoutStyle style = StyleOf(function);
  double value = ParseAtof(fixedPoint);
  if (value == 0.0) {
    return ZeroText(style);
  }
  if (std::isnan(value)) {
    return "nan" + std::string(style.unit);
  }
  const bool negative = value < 0.0;
  value = std::fabs(value);
  if (std::isinf(value)) {
    return (negative ? "-inf" : "inf") + std::string(style.unit);
  }
  // The decimal exponent of the value, counted by steps of ten as the readouts always have
  // (a finite non-zero double needs at most about 330 steps either way).
  std::int64_t exponent = 0;
  for (double rest = value; rest >= 10.0; rest *= 0.1) {
    ++exponent;
  }
  for (double rest = value; rest < 1.0; rest *= 10.0) {
    --exponent;
  }
  // The mantissa comes from one scaling of the value, not from the stepped one: thirty
  // steps of 0.1 would show 1E+30 as 1000000.0000000009 Y.
  value = ScaleByPowerOfTen(value, -exponent);
  const std::string text = EngText(value, exponent, style);
  return negative ? "-" + text : text;
}

}  // namespace frontpanel::measure
