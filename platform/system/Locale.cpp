#include "system/Locale.h"

#include <string>
#include <string_view>

namespace sys {

std::uint32_t GetSystemDefaultLCID(const Environment& environment) {
  std::string locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = environment.Variable(variable); value && !value->empty()) {
      locale = std::move(*value);
      break;
    }
  }
  const std::string_view name = std::string_view{locale}.substr(0, locale.find_first_of(".@"));
  if (name == "zh_TW" || name == "zh_HK") return kLcidChineseTraditional;
  if (name == "zh_CN" || name == "zh_SG") return kLcidChineseSimplified;
  return kLcidEnglishUs;
}

}  // namespace sys
