// The layout of dialog 104 in each language of the shipped text file, with a record shown:
// every item inside the dialog, none over another (but for the items in a group box), every
// text whole. Pictures of the dialog go to out/view-record*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/app/Globals.h"
#include "tests/frontpanel/records/view/ViewRecordTestSupport.h"

namespace frontpanel::records::viewrecord::viewtest {
namespace {

std::filesystem::path SourceRoot() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return root != nullptr ? std::filesystem::path(root) : std::filesystem::path();
}

// The width an item needs around its text.
int Chrome(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) return item->width() - combo->lineEdit()->width() + 4;
  if (qobject_cast<QLineEdit*>(item) != nullptr) return 6;
  if (qobject_cast<QGroupBox*>(item) != nullptr) return 16;
  if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    return button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text());
  }
  return 0;
}

QString ItemText(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) {
    QString longest = combo->currentText();
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemText(i).size() > longest.size()) longest = combo->itemText(i);
    }
    return longest;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(item)) return group->title();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  return {};
}

class ViewRecordLayoutTest : public ViewerFixture,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ViewRecordLayoutTest, EveryItemFitsAndNoneOverlaps) {
  const auto [language, pictureName] = GetParam();
  g_profilePath = SourceRoot() / "data" / "CTR_TOOL.ini";
  g_strLanguage = language;

  // A 10 MHz source, 12000 readings a second apart, in record 10 (the longest label).
  std::vector<std::pair<double, double>> readings;
  for (int i = 0; i < 12000; ++i) {
    readings.emplace_back(10000000.0 + 0.0000000125 * (i % 97) - 0.00000025, TimeOfDay(9, 15, 0) + i / 86400.0);
  }
  WriteDated(10, readings);
  WriteRecord(2, RecordDate() - 3.25, Readings(40));
  WriteDated(7, {});
  Open();
  ChooseRecord(2);
  ASSERT_EQ(Rows(), 10001);
  SetLimits("10000000.0000002", "9999999.9999998");

  QApplication::processEvents();  // the grid sizes its scroll bars after filling, as on screen
  const QPixmap shot = dialog->grab();
  const QRect client = dialog->Client()->rect();
  std::vector<int> ids;
  for (const ui::ControlSpec& spec : ViewRecordLayout()) ids.push_back(spec.id);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    QWidget* item = dialog->GetDlgItem(ids[i]);
    const QRect rect = dialog->ItemRect(ids[i]);
    EXPECT_TRUE(client.contains(rect)) << language << " " << ids[i];
    const QString text = ItemText(item);
    EXPECT_LE(item->fontMetrics().horizontalAdvance(text) + Chrome(item), rect.width())
        << language << " " << ids[i] << " " << text.toStdString();
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      const QRect other = dialog->ItemRect(ids[j]);
      if (qobject_cast<QGroupBox*>(item) != nullptr) {
        EXPECT_TRUE(!rect.intersects(other) || rect.adjusted(4, 12, -4, -4).contains(other))
            << language << " " << ids[i] << " around " << ids[j];
        continue;
      }
      EXPECT_FALSE(rect.intersects(other)) << language << " " << ids[i] << " and " << ids[j];
    }
  }

  // The labels are whole in the record list, and the grid's three columns and its scroll
  // bar fit in the grid.
  QListWidget* list = dialog->m_recordList;
  for (int i = 0; i < list->count(); ++i) {
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 8, list->viewport()->width())
        << language << " " << list->item(i)->text().toStdString();
  }
  QTableWidget* table = dialog->m_grid.Table();
  const int columns = table->verticalHeader()->width() + table->columnWidth(0) + table->columnWidth(1);
  EXPECT_LE(columns + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth(), table->width()) << language;

  const std::filesystem::path out = SourceRoot() / "out";
  if (!SourceRoot().empty()) {
    std::filesystem::create_directories(out);
    shot.save(QString::fromStdString((out / pictureName).string()));
  }
}

std::string LanguageName(const ::testing::TestParamInfo<std::pair<const char*, const char*>>& param) {
  const std::string picture = param.param.second;
  if (picture.ends_with("-tw.png")) return "Traditional";
  if (picture.ends_with("-cn.png")) return "Simplified";
  return "English";
}

INSTANTIATE_TEST_SUITE_P(Languages, ViewRecordLayoutTest,
                         ::testing::Values(std::pair{"English(U.S)", "view-record.png"},
                                           std::pair{"Chinese(Traditional)", "view-record-tw.png"},
                                           std::pair{"Chinese(Simplify)", "view-record-cn.png"}),
                         LanguageName);

}  // namespace
}  // namespace frontpanel::records::viewrecord::viewtest
