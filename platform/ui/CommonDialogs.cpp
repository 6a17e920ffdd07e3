#include "ui/CommonDialogs.h"

#include <QColorDialog>
#include <QFileDialog>

#include <algorithm>
#include <sstream>
#include <vector>

namespace ui {

namespace {

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, '|')) parts.push_back(part);
  return parts;
}

// "*.CSV;*.txt" -> "*.CSV *.csv *.txt *.TXT": every pattern in both cases, without repeats.
std::string BothCases(const std::string& patterns) {
  std::vector<std::string> out;
  std::istringstream stream(patterns);
  std::string pattern;
  while (std::getline(stream, pattern, ';')) {
    for (const QString& variant : {QString::fromStdString(pattern), QString::fromStdString(pattern).toLower(),
                                   QString::fromStdString(pattern).toUpper()}) {
      const std::string text = variant.toStdString();
      if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
  }
  std::string joined;
  for (const std::string& text : out) joined += (joined.empty() ? "" : " ") + text;
  return joined;
}

}  // namespace

std::string QtNameFilters(const std::string& filter) {
  const std::vector<std::string> parts = SplitAtBars(filter);
  std::string filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the closing "||"
    if (!filters.empty()) filters += ";;";
    filters += parts[i] + " (" + BothCases(parts[i + 1]) + ")";
  }
  return filters;
}

std::optional<Colorref> QtCommonDialogs::ChooseColor(QWidget* owner) {
  const QColor color = QColorDialog::getColor(Qt::black, owner);
  if (!color.isValid()) return std::nullopt;
  return static_cast<Colorref>(color.red()) | (static_cast<Colorref>(color.green()) << 8) |
         (static_cast<Colorref>(color.blue()) << 16);
}

std::optional<std::string> QtCommonDialogs::GetSaveFileName(QWidget* owner, const std::string& filter) {
  // No overwrite question: the caller truncates the file it names, as the platform's
  // dialog without its prompt option leaves it to.
  const QString path = QFileDialog::getSaveFileName(owner, QString(), QString(),
                                                    QString::fromStdString(QtNameFilters(filter)), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace ui
