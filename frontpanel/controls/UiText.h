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

// The text for a key in the current language. No language table is loaded yet, so every
// key answers with its English default; the language work replaces this body.
std::string LoadUiText(int key, std::string_view englishDefault);
inline std::string LoadUiText(const UiString& text) { return LoadUiText(text.key, text.text); }

}  // namespace frontpanel::controls
