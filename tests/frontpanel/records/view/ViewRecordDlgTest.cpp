// The View Record dialog on real widgets (off-screen) over record files written through
// the DAO calls: opening, the list, statistics, pages, Refresh and engine errors.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/app/Globals.h"
#include "tests/frontpanel/records/view/ViewRecordTestSupport.h"

namespace frontpanel::records::viewrecord::viewtest {
namespace {

using Strings = std::vector<std::string>;

// These tests call the opening steps directly and show the dialog without a modal loop, so control
// returns to the test, which then clicks and inspects the widgets itself. Only the Exit test runs
// the real modal loop.
class ViewRecordOpeningTest : public ViewerFixture {};

TEST_F(ViewRecordOpeningTest, ListsOnlyDatedRecordsWithNothingSelectedOrEnabled) {
  WriteDated(1, Readings(2));
  WriteRecord(2, std::nullopt, Readings(2));  // created, never dated
  // A record without readings is still listed; having a date is what counts.
  WriteDated(10, {});
  Open();

  EXPECT_EQ(Items(IDC_RECORD_LIST), (Strings{ListedLabel(1), ListedLabel(10)}));
  EXPECT_EQ(dialog->GetCurSel(IDC_RECORD_LIST), -1);
  for (const int id : {IDC_DELETE_RECORD, IDC_OUTPUT_CSV, IDC_HI_LIMIT, IDC_LO_LIMIT}) {
    EXPECT_FALSE(dialog->IsItemEnabled(id)) << id;
  }
  // Search stays enabled with no record chosen, so its handler has to cope with that state.
  for (const int id : {IDC_REFRESH, IDC_SEARCH, IDC_EXIT}) EXPECT_TRUE(dialog->IsItemEnabled(id)) << id;
  // Zeros are the state before any choice. A chosen record without readings shows "0" and three
  // empty texts instead.
  EXPECT_EQ(Statistics(), (Strings{"0", "0", "0", "0"}));
  EXPECT_EQ(dialog->m_folder, m_folder);
  // Opening also makes the record folder the current directory, which affects the whole process.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(m_folder));
  EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewRecordOpeningTest, GridHasItsHeaderAndColumnWidths) {
  Open();
  const CMSFlexGrid& grid = dialog->m_grid;
  // The header counts as a row, so the row count is always the number of readings shown plus one.
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(grid.GetTextMatrix(0, 1), "Value");
  EXPECT_EQ(grid.GetTextMatrix(0, 2), "Time");
  EXPECT_EQ(grid.GetColWidth(0), 800);
  EXPECT_EQ(grid.GetColWidth(1), 2200);
  EXPECT_EQ(grid.GetColWidth(2), 1300);
  // 1 twip = 1/1440 inch at 96 dpi: 53, 146 and 86 pixels.
  EXPECT_EQ(grid.Table()->verticalHeader()->maximumWidth(), 53);
  EXPECT_EQ(grid.Table()->columnWidth(0), 146);
  EXPECT_EQ(grid.Table()->columnWidth(1), 86);
}

TEST_F(ViewRecordOpeningTest, EnglishTextsByDefault) {
  Open();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "View Record");
  const std::vector<std::pair<int, std::string>> captions{
      {IDC_RECORD_LIST_CAPTION, "Record List"}, {IDC_REFRESH, "Refresh"},          {IDC_DELETE_RECORD, "Delete Record"},
      {IDC_OUTPUT_CSV, "Output to CSV"},        {IDC_CONTENTS_GROUP, "Record Contents"},
      {IDC_COUNT_CAPTION, "Data Quantity :"},   {IDC_MAX_CAPTION, "MAX :"},         {IDC_MIN_CAPTION, "MIN :"},
      {IDC_AVG_CAPTION, "AVG :"},               {IDC_FILTER_GROUP, "Data Filter"},  {IDC_HI_CAPTION, "HI Limiter"},
      {IDC_LO_CAPTION, "LO Limiter"},           {IDC_RANGE_CAPTION, "Range browsing"}, {IDC_SEARCH, "Search"},
      {IDC_EXIT, "Exit"}};
  for (const auto& [id, caption] : captions) EXPECT_EQ(dialog->GetDlgItemText(id), caption) << id;
}

TEST_F(ViewRecordOpeningTest, TextsComeFromTheLanguageFile) {
  // The test needs this variable to find the shipped language file and fails at once without it.
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::filesystem::path shipped = std::filesystem::path(root) / "data" / "CTR_TOOL.ini";
  // The language settings are globals, so they are swapped before opening and put back right after
  // it. The checks below run with the old values restored and so also show that the texts were
  // read during opening.
  const std::filesystem::path oldProfile = std::exchange(g_profilePath, shipped);
  const std::string oldLanguage = std::exchange(g_strLanguage, "Chinese(Simplify)");
  Open();
  g_profilePath = oldProfile;
  g_strLanguage = oldLanguage;

  EXPECT_EQ(dialog->windowTitle().toStdString(), "查看记录");
  EXPECT_EQ(dialog->GetDlgItemText(IDC_OUTPUT_CSV), "导出 CSV");
  EXPECT_EQ(dialog->GetDlgItemText(IDC_RANGE_CAPTION), "范围浏览");
}

TEST_F(ViewRecordOpeningTest, MissingFolderIsReportedAndTheListStaysEmpty) {
  // This call removes a folder only when it is empty, so no record may be written before it.
  std::filesystem::remove(m_folder);
  Open();
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "Database working folder not found.");
  EXPECT_EQ(prompt.caption, "VivuzoVuda Database folder check");
  EXPECT_EQ(prompt.icon, sys::Icon::None);
  EXPECT_EQ(prompt.buttons, sys::Buttons::Ok);
  EXPECT_EQ(dialog->GetCount(IDC_RECORD_LIST), 0);
}

TEST_F(ViewRecordOpeningTest, AnUnreadableFileIsNamedOnceAndTheOthersAreListed) {
  WriteDated(1, Readings(1));
  WriteDated(3, Readings(1));
  // Two kinds of damage: a file of a full 4096 bytes with meaningless content, and one much
  // shorter than that. Both lie between or after good records, which must still be listed.
  std::ofstream(RecordPath(2), std::ios::binary) << std::string(4096, 'x');
  std::ofstream(RecordPath(4), std::ios::binary) << "not a database";
  Open();

  EXPECT_EQ(Items(IDC_RECORD_LIST), (Strings{ListedLabel(1), ListedLabel(3)}));
  // Both files are named in a single box, not in one box each.
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_NE(prompt.text.find(RecordPath(2)), std::string::npos) << prompt.text;
  EXPECT_NE(prompt.text.find(RecordPath(4)), std::string::npos) << prompt.text;
}

TEST_F(ViewRecordOpeningTest, ExitEndsTheModalLoopAndTheNextOpeningStartsAfresh) {
  WriteDated(1, Readings(3));
  Open();
  ChooseRecord(0);
  SetLimits("5", "1");
  // The limits have to be used once, because the reopened dialog is expected to bring them back.
  Click(IDC_SEARCH);
  dialog->hide();
  // DoModal does not return until the dialog closes, so the click on Exit is queued first and runs
  // once the modal loop handles events.
  QTimer::singleShot(0, dialog.get(), [this] { Click(IDC_EXIT); });
  EXPECT_EQ(dialog->DoModal(), QDialog::Rejected);

  // The same dialog object is opened a second time, so everything the first session left in the
  // list, the pages, the grid and the statistics must be cleared here.
  dialog->OnInitDialog();
  EXPECT_EQ(dialog->GetCurSel(IDC_RECORD_LIST), -1);
  EXPECT_EQ(dialog->GetCount(IDC_RANGE_LIST), 0);
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(dialog->IsItemEnabled(IDC_HI_LIMIT));
  EXPECT_EQ(Statistics(), (Strings{"0", "0", "0", "0"}));
  // The limits are the dialog object's and come back as they were last used.
  EXPECT_EQ(dialog->GetDlgItemText(IDC_HI_LIMIT), "5");
  EXPECT_EQ(dialog->GetDlgItemText(IDC_LO_LIMIT), "1");
}

TEST_F(ViewRecordOpeningTest, TheFocusOnTheListChoosesNoRecordAndAClickDoes) {
  WriteDated(1, Readings(2));
  WriteDated(2, Readings(3));
  Open();
  dialog->activateWindow();
  // Taking the keyboard focus may make an item of a Qt list current without the user choosing it;
  // the dialog must not load a record because of that.
  dialog->m_recordList->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(dialog->m_recordList->hasFocus());
  EXPECT_EQ(Statistics(), (Strings{"0", "0", "0", "0"}));
  EXPECT_FALSE(dialog->IsItemEnabled(IDC_DELETE_RECORD));
  EXPECT_EQ(Rows(), 1);

  // Delete finds no record to ask about.
  dialog->EnableItem(IDC_DELETE_RECORD, true);
  // The button was enabled by hand because a disabled one ignores clicks. The handler itself has
  // to notice that no record is chosen.
  Click(IDC_DELETE_RECORD);
  EXPECT_TRUE(prompter.Prompts().empty());

  QListWidget* list = dialog->m_recordList;
  // A real mouse click on the item, since ChooseRecord only sets the current row and would do
  // nothing if the focus had already made that row current.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  // Count, maximum, minimum and average of the readings 0.5 and 1.
  EXPECT_EQ(Statistics(), (Strings{"2", "1", "0.5", "0.75"}));
  EXPECT_TRUE(dialog->IsItemEnabled(IDC_OUTPUT_CSV));
  EXPECT_EQ(Rows(), 3);
}

class ViewRecordShowTest : public ViewerFixture {};

TEST_F(ViewRecordShowTest, StatisticsPageAndRowsOfTheChosenRecord) {
  WriteDated(2, {{1.5, TimeOfDay(14, 3, 22)}, {2.5, TimeOfDay(14, 3, 23)}, {3.5, TimeOfDay(14, 3, 24)}});
  Open();
  ChooseRecord(0);

  // The statistics use the short form of a number, unlike the grid, which fills sixteen
  // characters.
  EXPECT_EQ(Statistics(), (Strings{"3", "3.5", "1.5", "2.5"}));
  for (const int id : {IDC_DELETE_RECORD, IDC_OUTPUT_CSV, IDC_HI_LIMIT, IDC_LO_LIMIT}) {
    EXPECT_TRUE(dialog->IsItemEnabled(id)) << id;
  }
  EXPECT_EQ(Items(IDC_RANGE_LIST), (Strings{" 1 - 3 "}));
  EXPECT_EQ(dialog->GetCurSel(IDC_RANGE_LIST), 0);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Row(1), (GridRow{"1", "1.50000000000000", "14 : 03 : 22"}));
  EXPECT_EQ(Row(2), (GridRow{"2", "2.50000000000000", "14 : 03 : 23"}));
  EXPECT_EQ(Row(3), (GridRow{"3", "3.50000000000000", "14 : 03 : 24"}));
  CMSFlexGrid& grid = dialog->m_grid;
  // The grid reports the alignment of its current cell, so row and column are set before asking.
  grid.SetRow(3);
  grid.SetCol(2);
  EXPECT_EQ(grid.GetCellAlignment(), flexAlignLeftCenter);
  EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewRecordShowTest, RecordWithoutReadingsShowsCountZeroAndNothingElse) {
  WriteDated(1, Readings(4));
  WriteDated(5, {});
  Open();
  // A record with four readings is shown first, so that the empty one has rows and statistics to
  // clear away.
  ChooseRecord(0);
  ASSERT_EQ(Rows(), 5);
  ChooseRecord(1);

  EXPECT_EQ(Statistics(), (Strings{"0", "", "", ""}));
  EXPECT_EQ(Items(IDC_RANGE_LIST), (Strings{" 1 - 0 "}));
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewRecordShowTest, TwentyFiveThousandReadingsMakeThreePages) {
  // Reading n has the value n / 2 and is stored n - 1 seconds after 08:00:00. All expected rows
  // below follow from that.
  WriteDated(1, Readings(25000));
  Open();
  ChooseRecord(0);

  EXPECT_EQ(Items(IDC_RANGE_LIST), (Strings{" 1 - 10000 ", " 10001 - 20000 ", " 20001 - 25000 "}));
  ASSERT_EQ(Rows(), 10001);
  // Reading 10000 is 10000 / 2 = 5000, stored 9999 seconds (2:46:39) after 08:00:00.
  EXPECT_EQ(Row(10000), (GridRow{"10000", "5000.00000000000", "10 : 46 : 39"}));

  ChoosePage(2);
  ASSERT_EQ(Rows(), 5001);
  // Reading 20001 (value 10000.5, stored 20000 s after 08:00:00) is row 1 of the page.
  EXPECT_EQ(Row(1), (GridRow{"1", "10000.5000000000", "13 : 33 : 20"}));
  EXPECT_EQ(Row(5000), (GridRow{"5000", "12500.0000000000", "14 : 56 : 39"}));
  // The numbering starts again at 1 on the page and has no gaps; it does not continue from 20001.
  for (int row = 1; row <= 5000; ++row) ASSERT_EQ(Row(row).position, std::to_string(row));
  // The statistics cover the whole record, not the page on show: the average is (0.5 + 12500) / 2
  // = 6250.25.
  EXPECT_EQ(Statistics(), (Strings{"25000", "12500", "0.5", "6250.25"}));
}

TEST_F(ViewRecordShowTest, ExactlyTwentyThousandReadingsMakeTwoPages) {
  WriteDated(1, Readings(20000));
  Open();
  ChooseRecord(0);
  EXPECT_EQ(Items(IDC_RANGE_LIST), (Strings{" 1 - 10000 ", " 10001 - 20000 "}));
  ChoosePage(1);
  ASSERT_EQ(Rows(), 10001);
  // The last page is completely full here, so its final row must be reading 20000: value 10000,
  // 19999 seconds after the start.
  EXPECT_EQ(Row(10000), (GridRow{"10000", "10000.0000000000", "13 : 33 : 19"}));
}

TEST_F(ViewRecordShowTest, RefreshRelistsAndKeepsWhatIsShown) {
  WriteDated(1, Readings(3));
  Open();
  ChooseRecord(0);
  WriteDated(7, Readings(1));
  Click(IDC_REFRESH);

  EXPECT_EQ(Items(IDC_RECORD_LIST), (Strings{ListedLabel(1), ListedLabel(7)}));
  // Refresh rebuilds the list and drops the selection, so Delete and Output to CSV, which need a
  // selected record, are disabled. The limits stay enabled, and the old page and statistics remain
  // visible.
  EXPECT_EQ(dialog->GetCurSel(IDC_RECORD_LIST), -1);
  EXPECT_FALSE(dialog->IsItemEnabled(IDC_DELETE_RECORD));
  EXPECT_FALSE(dialog->IsItemEnabled(IDC_OUTPUT_CSV));
  EXPECT_TRUE(dialog->IsItemEnabled(IDC_HI_LIMIT));
  EXPECT_TRUE(dialog->IsItemEnabled(IDC_LO_LIMIT));
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Statistics(), (Strings{"3", "1.5", "0.5", "1"}));
}

TEST_F(ViewRecordShowTest, ADamagedFileGivesOneMessageAndTheDialogStaysUsable) {
  WriteDated(1, Readings(3));
  WriteDated(2, Readings(5));
  Open();
  // Damaged between the listing and the choice: everything after its first page.
  std::filesystem::resize_file(RecordPath(1), 4096);
  ChooseRecord(0);

  // Choosing a record fills statistics, pages and rows, yet the damage is reported once, not for
  // each of them.
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_NE(prompt.text.find(RecordPath(1)), std::string::npos) << prompt.text;

  // The failure must leave nothing behind that blocks the next record: this one loads with all
  // five readings.
  ChooseRecord(1);
  EXPECT_EQ(Statistics(), (Strings{"5", "2.5", "0.5", "1.5"}));
  EXPECT_EQ(Rows(), 6);
}

TEST_F(ViewRecordShowTest, AFileRemovedAfterListingShowsNothing) {
  WriteDated(1, Readings(3));
  Open();
  // A missing file is treated differently from a damaged one: no message, and the dialog stays as
  // it was on opening.
  std::filesystem::remove(RecordPath(1));
  ChooseRecord(0);
  EXPECT_EQ(Statistics(), (Strings{"0", "0", "0", "0"}));
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(prompter.Prompts().empty());
}

}  // namespace
}  // namespace frontpanel::records::viewrecord::viewtest
