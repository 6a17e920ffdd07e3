#pragma once

#include <optional>
#include <string>

#include "ui/SystemColors.h"

class QWidget;

namespace ui {

// The platform's standard colour and save-file dialogs. Dialogs reach them through this
// interface so that tests answer them instead of a user.
class CommonDialogs {
 public:
  virtual ~CommonDialogs() = default;

  // ChooseColor with no initial colour and no options: the colour picked, or nothing
  // when the user cancels.
  virtual std::optional<Colorref> ChooseColor(QWidget* owner) = 0;

  // GetSaveFileName with a filter in the platform's form ("CSV Files(*.CSV)|*.CSV||": pairs
  // of description and pattern, each followed by '|'), no initial name and no default
  // extension: the full path the user chose, or nothing on Cancel.
  virtual std::optional<std::string> GetSaveFileName(QWidget* owner, const std::string& filter) = 0;
};

// The dialogs on QColorDialog and QFileDialog.
class QtCommonDialogs final : public CommonDialogs {
 public:
  std::optional<Colorref> ChooseColor(QWidget* owner) override;
  std::optional<std::string> GetSaveFileName(QWidget* owner, const std::string& filter) override;
};

// "CSV Files(*.CSV)|*.CSV||" as Qt writes name filters: "CSV Files(*.CSV) (*.CSV *.csv)".
// The patterns match either case, as the platform's file names do.
std::string QtNameFilters(const std::string& filter);

}  // namespace ui
