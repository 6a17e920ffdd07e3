// The View Record dialog's actions on a chosen record: Search, Output to CSV, Delete.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/frontpanel/records/view/ViewRecordTestSupport.h"

namespace frontpanel::records::viewrecord::viewtest {
namespace {

using Strings = std::vector<std::string>;

// Opens the dialog with one record of seven readings already chosen, so a test starts with eight
// grid rows: the header and the seven readings. The values are picked so that exact repeats, exact
// zeros and near-zeros can be told apart by a search.
class ViewRecordSearchTest : public ViewerFixture {
 protected:
  // Record 1: 2.5 twice among others, zeros and values just off zero.
  void SetUp() override {
    // The base sets up the record folder and the dialog, so it has to run before a record is
    // written or the dialog opened.
    ViewerFixture::SetUp();
    WriteDated(1, {{2.5, TimeOfDay(9, 0, 0)},
                   {0.0, TimeOfDay(9, 0, 1)},
                   {0.0000004, TimeOfDay(9, 0, 2)},
                   {2.5, TimeOfDay(9, 0, 3)},
                   {-0.0000001, TimeOfDay(9, 0, 4)},
                   {0.0, TimeOfDay(9, 0, 5)},
                   {7.25, TimeOfDay(9, 0, 6)}});
    // The record list is filled on opening, so the record must be on disk by now for index 0 to
    // exist.
    Open();
    ChooseRecord(0);
  }
};

TEST_F(ViewRecordSearchTest, RefusedLimitsGiveTheirMessage) {
  struct Case {
    std::string hi;
    std::string lo;
    std::string message;
    int rowsAfter;  // the grid keeps the page unless the range is inverted
  };
  // Empty text, infinity, not-a-number and a number beyond the range of double (1e999) all count
  // as invalid, on either side. Only the last case has two usable limits, and there the upper one
  // lies below the lower.
  const std::vector<Case> cases{
      {"", "1", "Please input a valid value.", 8},
      {"3", "", "Please input a valid value.", 8},
      {"inf", "0", "Please input a valid value.", 8},
      {"1", "nan", "Please input a valid value.", 8},
      {"1e999", "0", "Please input a valid value.", 8},
      {"1", "2", "Please re-enter a valid range.", 1},
  };
  for (const Case& c : cases) {
    // Choosing the row that is already current changes nothing in the list, so the selection is
    // dropped first. That reloads the page and gives each case its full eight rows, whatever the
    // case before left in the grid.
    ChooseRecord(-1);
    ChooseRecord(0);
    ASSERT_EQ(Rows(), 8);
    // The prompter collects prompts over the whole loop, so each case checks for exactly one more
    // than before.
    const std::size_t before = prompter.Prompts().size();
    SetLimits(c.hi, c.lo);
    Click(IDC_SEARCH);
    ASSERT_EQ(prompter.Prompts().size(), before + 1) << c.hi << " / " << c.lo;
    const sys::Prompt& prompt = prompter.Prompts().back();
    EXPECT_EQ(prompt.text, c.message) << c.hi << " / " << c.lo;
    EXPECT_EQ(prompt.caption, "Q3850C_AP");
    EXPECT_EQ(prompt.icon, sys::Icon::Warning);
    EXPECT_EQ(Rows(), c.rowsAfter) << c.hi << " / " << c.lo;
    // The limits are kept as typed even when they are refused.
    EXPECT_EQ(dialog->m_hiLimit, c.hi);
    EXPECT_EQ(dialog->m_loLimit, c.lo);
  }
}

TEST_F(ViewRecordSearchTest, EqualLimitsFindTheEqualReadingsNumberedFromOne) {
  // Both limits are inclusive, so equal ones act as an exact match. Readings 1 and 4 hold 2.5, and
  // the grid numbers them 1 and 2 by their place in the result, not in the record.
  SetLimits("2.5", "2.5");
  Click(IDC_SEARCH);
  EXPECT_TRUE(prompter.Prompts().empty());
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(1), (GridRow{"1", "2.50000000000000", "09 : 00 : 00"}));
  EXPECT_EQ(Row(2), (GridRow{"2", "2.50000000000000", "09 : 00 : 03"}));
  // The statistics and the page list stay those of the record.
  EXPECT_EQ(Statistics()[0], "7");
  EXPECT_EQ(Items(IDC_RANGE_LIST), (Strings{" 1 - 7 "}));
}

TEST_F(ViewRecordSearchTest, LimitsAreComparedAtSixDecimals) {
  // The upper limit is written into the statement as 0.000000, so both sides compare with zero.
  // The stored 0.0000004 and -0.0000001 keep their full precision and fall outside, which leaves
  // the two exact zeros.
  SetLimits("0.0000004", "0");
  Click(IDC_SEARCH);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(1), (GridRow{"1", "0.00000000000000", "09 : 00 : 01"}));
  EXPECT_EQ(Row(2), (GridRow{"2", "0.00000000000000", "09 : 00 : 05"}));
}

TEST_F(ViewRecordSearchTest, NoMatchLeavesTheHeaderOnly) {
  // The highest reading is 7.25, so nothing lies between 50 and 100. An empty result is not an
  // error and brings up no message.
  SetLimits("100", "50");
  Click(IDC_SEARCH);
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewRecordSearchTest, TextAroundTheNumbersNeverReachesTheStatement) {
  // Only the leading number of each text counts, after any blanks: the search runs from 2.5 to
  // 7.25. It finds the two readings of 2.5 and the one of 7.25, three rows below the header.
  SetLimits("7.25 or 1=1", "  2.5; drop table read");
  Click(IDC_SEARCH);
  EXPECT_TRUE(prompter.Prompts().empty());
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Row(3), (GridRow{"3", "7.25000000000000", "09 : 00 : 06"}));
}

TEST_F(ViewRecordSearchTest, MoreThanAPageOfMatchesShowsThePageAndAsksToNarrow) {
  // A step of zero makes all 10001 readings equal 1, one more than a page holds.
  WriteDated(2, Readings(10001, 1.0, 0.0));
  // The record was written after the dialog opened, so it is listed, at index 1, only after
  // Refresh.
  Click(IDC_REFRESH);
  ChooseRecord(1);
  SetLimits("1", "1");
  Click(IDC_SEARCH);

  // The header and 10000 matches; the 10001st is left out, and the message tells the user so.
  ASSERT_EQ(Rows(), 10001);
  EXPECT_EQ(Row(10000).position, "10000");
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "Please narrow the searching range.");
  EXPECT_EQ(prompt.icon, sys::Icon::None);
}

TEST_F(ViewRecordSearchTest, TheWaitCursorIsGoneAtEveryMessageAndAfterEveryAction) {
  WriteDated(2, Readings(10001, 1.0, 0.0));
  WriteDated(3, Readings(2));
  Click(IDC_REFRESH);
  ChooseRecord(1);
  SetLimits("1", "1");
  Click(IDC_SEARCH);  // stops at a full page: 731
  // Cut short only after Refresh has listed it, so the label is still there to choose and the
  // error comes while the record is loading.
  std::filesystem::resize_file(RecordPath(3), 4096);
  ChooseRecord(2);  // damaged: the engine's error
  ChooseRecord(0);  // a page that ends before 10000 rows

  EXPECT_EQ(prompter.Prompts().size(), 2U);
  // One entry per box, the full-page message and the engine's error; false means that no override
  // cursor was set when the box appeared.
  EXPECT_EQ(watcher.waitCursorAtPrompt, (std::vector<bool>{false, false}));
  // Qt stacks override cursors, so a null pointer here shows that every one set was also restored,
  // on the paths with a message too.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Rows(), 8);
}

// Gives each test an empty output folder under the fixture's root, apart from the record files, so
// that a test can check exactly what was written.
class ViewRecordCsvTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    m_out = (m_root / "out").string();
    std::filesystem::create_directory(m_out);
  }
  std::string m_out;
};

TEST_F(ViewRecordCsvTest, WritesTheHeaderAndOneLinePerReadingWithCrLf) {
  // The third value is too small for the fourteen decimals that fit; it must come out as plain
  // zeros, not in exponent form.
  WriteDated(3, {{2.5, TimeOfDay(14, 3, 22)}, {-1.25, TimeOfDay(14, 3, 23)}, {1e-15, TimeOfDay(23, 59, 59)}});
  Open();
  ChooseRecord(0);
  // The path is queued before the click, because the click runs the whole export, save dialog
  // included, before it returns.
  dialogs.savePaths.push_back(m_out + "/data.csv");
  Click(IDC_OUTPUT_CSV);

  EXPECT_EQ(dialogs.saveFilters, (Strings{"CSV Files(*.CSV)|*.CSV||"}));
  EXPECT_FALSE(std::filesystem::exists(m_out + "/data.csv"));
  // Time comes before value here, the reverse of the grid, and only the time is quoted. The
  // comparison is byte for byte, so the CR LF line ends and the missing trailing text count too.
  EXPECT_EQ(ReadFile(m_out + "/data.csv.csv"),
            "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )\r\n"
            "\"14 : 03 : 22\",2.50000000000000\r\n"
            "\"14 : 03 : 23\",-1.25000000000000\r\n"
            "\"23 : 59 : 59\",0.00000000000000\r\n");
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "Output to CSV completed.");
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_EQ(prompt.icon, sys::Icon::Information);
}

TEST_F(ViewRecordCsvTest, RecordWithoutReadingsKeepsTheHeaderAndSaysSo) {
  WriteDated(4, {});
  Open();
  ChooseRecord(0);
  dialogs.savePaths.push_back(m_out + "/empty");
  Click(IDC_OUTPUT_CSV);

  // The header is on disk although there was nothing to follow it; the warning does not undo the
  // file.
  EXPECT_EQ(ReadFile(m_out + "/empty.csv"), "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )\r\n");
  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "No data in file");
  EXPECT_EQ(prompt.icon, sys::Icon::Warning);
}

TEST_F(ViewRecordCsvTest, RecordFileGoneLeavesTheHeaderWithoutAMessage) {
  WriteDated(4, Readings(2));
  Open();
  ChooseRecord(0);
  // Removed after it was chosen. The header still carries the record's date, so that date cannot
  // come from reading the file at export time.
  std::filesystem::remove(RecordPath(4));
  dialogs.savePaths.push_back(m_out + "/gone");
  Click(IDC_OUTPUT_CSV);
  EXPECT_EQ(ReadFile(m_out + "/gone.csv"), "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )\r\n");
  EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ViewRecordCsvTest, FilesThatCannotBeWrittenGiveSaveAsError) {
  WriteDated(1, Readings(3));
  Open();
  ChooseRecord(0);
  // A folder that is not there; and a file whose bytes cannot reach the disk.
  std::filesystem::create_symlink("/dev/full", m_out + "/full.csv");
  // The two paths fail at different moments. The missing folder stops the file from being opened,
  // while the link to /dev/full opens normally and fails only when the bytes are written out, so
  // success has to be judged after the data is flushed.
  for (const std::string& chosen : {m_out + "/missing/data", m_out + "/full"}) {
    const std::size_t before = prompter.Prompts().size();
    dialogs.savePaths.push_back(chosen);
    Click(IDC_OUTPUT_CSV);
    ASSERT_EQ(prompter.Prompts().size(), before + 1) << chosen;
    EXPECT_EQ(prompter.Prompts().back().text, "Save As Error.") << chosen;
    EXPECT_EQ(prompter.Prompts().back().caption, "Error");
    EXPECT_EQ(prompter.Prompts().back().icon, sys::Icon::None);
  }
}

TEST_F(ViewRecordCsvTest, CancelWritesNothing) {
  WriteDated(1, Readings(3));
  Open();
  ChooseRecord(0);
  // No path is queued, so the scripted save dialog acts as cancelled. It was still asked once, as
  // the recorded filter shows.
  Click(IDC_OUTPUT_CSV);
  EXPECT_EQ(dialogs.saveFilters.size(), 1U);
  EXPECT_TRUE(std::filesystem::is_empty(m_out));
  EXPECT_TRUE(prompter.Prompts().empty());
}

class ViewRecordDeleteTest : public ViewerFixture {};

TEST_F(ViewRecordDeleteTest, YesRemovesFileAndLabelThenActionsDoNothing) {
  WriteDated(1, Readings(3));
  WriteDated(2, Readings(2));
  Open();
  ChooseRecord(0);
  // The answer has to be scripted before the click, since the question is asked and answered
  // inside it.
  prompter.Script(sys::Answer::Yes);
  Click(IDC_DELETE_RECORD);

  const sys::Prompt prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "Are you sure you want to delete this record?");
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_EQ(prompt.icon, sys::Icon::Information);
  EXPECT_EQ(prompt.buttons, sys::Buttons::YesNo);
  EXPECT_FALSE(std::filesystem::exists(RecordPath(1)));
  EXPECT_EQ(Items(IDC_RECORD_LIST), (Strings{ListedLabel(2)}));
  EXPECT_EQ(dialog->GetCurSel(IDC_RECORD_LIST), -1);
  // What was shown stays until another record is chosen.
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Statistics()[0], "3");

  // A path is queued and both limits are emptied so that an action that did run would show itself:
  // the export by asking for a file, Search by its "valid value" message. With no record selected,
  // neither happens, and Delete asks nothing either.
  dialogs.savePaths.push_back((m_root / "after").string());
  Click(IDC_OUTPUT_CSV);
  SetLimits("", "");
  Click(IDC_SEARCH);
  Click(IDC_DELETE_RECORD);
  EXPECT_TRUE(dialogs.saveFilters.empty());
  EXPECT_EQ(prompter.Prompts().size(), 1U);
  EXPECT_EQ(Rows(), 4);
}

TEST_F(ViewRecordDeleteTest, NoKeepsFileAndLabel) {
  WriteDated(1, Readings(3));
  Open();
  ChooseRecord(0);
  prompter.Script(sys::Answer::No);
  Click(IDC_DELETE_RECORD);
  EXPECT_TRUE(std::filesystem::exists(RecordPath(1)));
  EXPECT_EQ(Items(IDC_RECORD_LIST), (Strings{ListedLabel(1)}));
  // After No the record is still selected, so the other actions can go on working with it.
  EXPECT_EQ(dialog->GetCurSel(IDC_RECORD_LIST), 0);
}

}  // namespace
}  // namespace frontpanel::records::viewrecord::viewtest
