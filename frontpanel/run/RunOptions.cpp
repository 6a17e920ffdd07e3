#include "frontpanel/run/RunOptions.h"

#include <cstdlib>

namespace frontpanel::run {

std::int32_t ReadSpeedPeriodMs(std::string_view text) {
  const std::size_t unit = text.find(" ms");
  const std::string number(text.substr(0, unit));
  return static_cast<std::int32_t>(std::atoi(number.c_str()));
}

std::int32_t DotsMaxPoints(std::string_view text) {
  const std::string number(text);
  return static_cast<std::int32_t>(std::atoi(number.c_str())) + 1;
}

std::string_view AcquisitionQuery(bool mathOn, bool statsOn) {
  if (mathOn) return "calc:data?";
  if (statsOn) return "calc3:data?";
  return "fetch?\n";
}

}  // namespace frontpanel::run
