#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/CommonDialogs.h"

namespace uitest {

// Answers the colour and save-file dialogs from queues set by the test (an empty queue
// answers Cancel) and remembers the filters the save dialog was opened with.
class ScriptedCommonDialogs final : public ui::CommonDialogs {
 public:
  std::deque<std::optional<ui::Colorref>> colors;
  std::deque<std::optional<std::string>> savePaths;
  int colorDialogs = 0;
  std::vector<std::string> saveFilters;

  std::optional<ui::Colorref> ChooseColor(QWidget*) override {
    ++colorDialogs;
    return Next(colors);
  }
  std::optional<std::string> GetSaveFileName(QWidget*, const std::string& filter) override {
    saveFilters.push_back(filter);
    return Next(savePaths);
  }

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace uitest
