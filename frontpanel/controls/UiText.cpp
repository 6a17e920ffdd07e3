#include "frontpanel/controls/UiText.h"

#include <cstdio>

#include "frontpanel/app/Globals.h"
#include "system/PrivateProfile.h"

namespace frontpanel::controls {

namespace {

// The buffer the application object's profile-string read uses; no caption comes near it.
constexpr std::size_t kProfileTextSize = 4096;

}  // namespace

std::string UiTextKey(int key) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", key);
  return text;
}

std::string LoadUiText(int key, std::string_view englishDefault) {
  return LoadUiTextIn(g_strLanguage, key, englishDefault);
}

std::string LoadUiTextIn(std::string_view language, int key, std::string_view englishDefault) {
  // Key 0 marks a text with no translation; no application, no file to read.
  if (key <= 0 || g_profilePath.empty()) return std::string(englishDefault);
  return sys::GetPrivateProfileString(language, UiTextKey(key), englishDefault, kProfileTextSize, g_profilePath);
}

}  // namespace frontpanel::controls
