// The layout of dialog 104 in each language of the shipped text file, with a record shown:
// every item inside the dialog, none over another (but for the items in a group box), every
// text whole. Pictures of the dialog go to out/view-record*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "LayoutChecks.h"
#include "frontpanel/app/Globals.h"
#include "tests/frontpanel/records/view/ViewRecordTestSupport.h"

namespace frontpanel::records::viewrecord::viewtest {
namespace {

class ViewRecordLayoutTest : public ViewerFixture,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ViewRecordLayoutTest, EveryItemFitsAndNoneOverlaps) {
  const auto [language, pictureName] = GetParam();
  g_profilePath = uitest::SourceRoot() / "data" / "CTR_TOOL.ini";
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
  std::vector<int> ids;
  for (const ui::ControlSpec& spec : ViewRecordLayout()) ids.push_back(spec.id);
  uitest::ExpectItemsFitAndDoNotOverlap(*dialog, ids, language);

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

  uitest::SavePicture(shot, pictureName);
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
