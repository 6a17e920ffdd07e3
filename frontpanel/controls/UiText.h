#pragma once

#include <string>
#include <string_view>

namespace frontpanel::controls {

// A text of the user interface with the key it is translated by; key 0 marks a text that
// is never relabelled.
struct UiString {
  int key = 0;
  std::string_view text;
};

// The text for a key in the current language (g_strLanguage): the key's entry in that
// language's section of the profile file (g_profilePath), or the English default when
// the file, the section or the key is missing. Keys are written with at least three
// digits, so key 3 is looked up as "003".
std::string LoadUiText(int key, std::string_view englishDefault);
inline std::string LoadUiText(const UiString& text) { return LoadUiText(text.key, text.text); }

// The same lookup in a named language section, whatever the current language is.
std::string LoadUiTextIn(std::string_view language, int key, std::string_view englishDefault);
inline std::string LoadUiTextIn(std::string_view language, const UiString& text) {
  return LoadUiTextIn(language, text.key, text.text);
}

// The key as the profile file writes it: 3 -> "003", 651 -> "651", 1000 -> "1000".
std::string UiTextKey(int key);

}  // namespace frontpanel::controls
