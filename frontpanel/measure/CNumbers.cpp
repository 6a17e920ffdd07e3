#include "frontpanel/measure/CNumbers.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace frontpanel::measure {

namespace {

locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

double ParseAtof(std::string_view text) {
  const std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, ClassicLocale());
}

int ParseAtoi(std::string_view text) {
  const std::string terminated(text);
  const long value = strtol_l(terminated.c_str(), nullptr, 10, ClassicLocale());
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string FormatFixed(double value, int decimals) {
  // A double below 1e309 has at most 309 integer digits; start small and grow for the rare
  // huge value rather than size every call for it.
  std::string text(64, '\0');
  for (;;) {
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error == std::errc{}) {
      text.resize(static_cast<std::size_t>(end - text.data()));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace frontpanel::measure
