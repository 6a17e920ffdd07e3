#include "frontpanel/controls/UiText.h"

namespace frontpanel::controls {

std::string LoadUiText(int /*key*/, std::string_view englishDefault) { return std::string(englishDefault); }

}  // namespace frontpanel::controls
