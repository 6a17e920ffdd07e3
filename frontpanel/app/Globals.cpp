#include "frontpanel/app/Globals.h"

#include "system/Locale.h"

namespace frontpanel {

std::string g_strAppTitle;
std::string g_strLanguage;
std::filesystem::path g_profilePath;

std::string LanguageFromLcid(std::uint32_t lcid) {
  if (lcid == sys::kLcidChineseTraditional) return kLanguageTraditional;
  if (lcid == sys::kLcidChineseSimplified) return kLanguageSimplified;
  return kLanguageEnglish;
}

}  // namespace frontpanel
