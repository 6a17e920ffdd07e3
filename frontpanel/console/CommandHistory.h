#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace frontpanel::console {

// The console keeps this many sent texts, newest first.
inline constexpr std::size_t kHistoryLimit = 20;

// Puts `text` first in `history`: an equal entry (exact, case-sensitive) moves to the
// front instead of being repeated, and the oldest entry beyond kHistoryLimit goes.
void RememberText(std::vector<std::string>& history, const std::string& text);

}  // namespace frontpanel::console
