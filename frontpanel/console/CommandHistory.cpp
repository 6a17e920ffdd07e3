/*
 * Keeps sent texts newest first; erasing an equal entry before inserting means a repeated text
 * never pushes out the oldest one.
 */
#include "frontpanel/console/CommandHistory.h"

#include <algorithm>

namespace frontpanel::console {

void RememberText(std::vector<std::string>& history, const std::string& text) {
  if (const auto same = std::find(history.begin(), history.end(), text); same != history.end()) {
    history.erase(same);
  }
  history.insert(history.begin(), text);
  if (history.size() > kHistoryLimit) history.resize(kHistoryLimit);
}

}  // namespace frontpanel::console
