/*
 * Turns values into the counter's answer text and turns unit suffixes into multipliers. For a
 * suffix, SuffixMultiplier upper-cases it, MultiplierFor strips the unit name from its end, and
 * PrefixMultiplier looks up what remains.
 */
#include "sim/NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace sim {

std::string FormatReal(double value) {
  if (!std::isfinite(value)) value = 9.91e37;
  std::array<char, 64> digits{};
  // Eleven digits after the point make twelve significant ones. The magnitude is formatted without
  // its sign, which is added separately because to_chars writes no plus; negative zero therefore
  // comes out as "+".
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                       std::chars_format::scientific, 11);
  std::string text = value < 0 ? "-" : "+";
  text.append(digits.data(), ec == std::errc{} ? end : digits.data());
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string FormatInteger(long long value) {
  std::string text = std::to_string(value);
  if (value >= 0) text.insert(text.begin(), '+');
  return text;
}

// Built from a character: GCC 12 warns falsely (-Wrestrict) on assigning short
// literals to strings in optimised builds.
std::string FormatFlag(bool on) { return std::string(1, on ? '1' : '0'); }

namespace {

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string_view UnitName(Unit unit) {
  switch (unit) {
    case Unit::Hertz: return "HZ";
    case Unit::Second: return "S";
    case Unit::Degree: return "DEG";
    case Unit::Volt: return "V";
    case Unit::Ohm: return "OHM";
    case Unit::Percent: return "PCT";
    case Unit::None: break;
  }
  return "";
}

// The whole prefix must match, so "MA" is never mistaken for "M" and the table order does not
// matter.
std::optional<double> PrefixMultiplier(std::string_view prefix) {
  static constexpr std::array<std::pair<std::string_view, double>, 13> kPrefixes{{
      {"", 1.0}, {"EX", 1e18}, {"PE", 1e15}, {"T", 1e12}, {"G", 1e9}, {"MA", 1e6}, {"K", 1e3},
      {"M", 1e-3}, {"U", 1e-6}, {"N", 1e-9}, {"P", 1e-12}, {"F", 1e-15}, {"A", 1e-18}}};
  for (const auto& [name, factor] : kPrefixes) {
    if (name == prefix) return factor;
  }
  return std::nullopt;
}

// Expects an upper-case suffix. "KHZ" in hertz ends in "HZ", leaving "K" and so 1e3; a suffix that
// is just the unit name leaves an empty prefix and gives 1.
std::optional<double> MultiplierFor(const std::string& suffix, Unit unit) {
  const std::string_view name = UnitName(unit);
  if (suffix.size() < name.size() || suffix.compare(suffix.size() - name.size(), name.size(), name) != 0) {
    return std::nullopt;
  }
  const std::string_view prefix = std::string_view(suffix).substr(0, suffix.size() - name.size());
  if (prefix == "M" && (unit == Unit::Hertz || unit == Unit::Ohm)) return 1e6;
  return PrefixMultiplier(prefix);
}

}  // namespace

std::optional<double> SuffixMultiplier(std::string_view suffix, Unit unit) {
  const std::string upper = Upper(suffix);
  if (upper.empty()) return 1.0;
  if (unit != Unit::None) return MultiplierFor(upper, unit);
  // The first unit that fits wins. "MS" fails as hertz, then fits seconds with prefix "M" and
  // gives 1e-3.
  for (Unit candidate : {Unit::Hertz, Unit::Second, Unit::Degree, Unit::Volt, Unit::Ohm, Unit::Percent}) {
    if (auto factor = MultiplierFor(upper, candidate)) return factor;
  }
  return std::nullopt;
}

}  // namespace sim
