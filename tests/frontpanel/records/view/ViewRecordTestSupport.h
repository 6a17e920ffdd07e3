#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QtTestApplication.h"
#include "ScriptedCommonDialogs.h"
#include "frontpanel/records/view/CViewRecordDlg.h"
#include "frontpanel/records/view/ViewRecordLayout.h"
#include "system/OleDate.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/records/RecordTestSupport.h"

// Inside the dialog's namespace of control numbers, so tests name them as the dialog does.
namespace frontpanel::records::viewrecord::viewtest {

// 15 December 2009, 06:08:46, and the date part of its labels.
inline double RecordDate() { return *sys::OleDateFromCalendar({2009, 12, 15, 6, 8, 46}); }
inline constexpr const char* kDateText = "( 09 / 12 / 15 -- 06 : 08 : 46 )";

inline std::string ListedLabel(int n) { return "Record " + std::to_string(n) + "            " + kDateText; }

inline double TimeOfDay(int hour, int minute, int second) {
  return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// `count` readings: value first + step * i, stored one second apart from 08:00:00 on.
inline std::vector<std::pair<double, double>> Readings(int count, double first = 0.5, double step = 0.5) {
  std::vector<std::pair<double, double>> readings;
  for (int i = 0; i < count; ++i) readings.emplace_back(first + step * i, TimeOfDay(8, 0, 0) + i / 86400.0);
  return readings;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One grid row as the user sees it: position, value, time.
struct GridRow {
  std::string position;
  std::string value;
  std::string time;
  friend bool operator==(const GridRow&, const GridRow&) = default;
};

inline void PrintTo(const GridRow& row, std::ostream* out) {
  *out << "{" << row.position << ", " << row.value << ", " << row.time << "}";
}

// Passes every box on to the recording prompter and notes whether the wait cursor was
// still up when it appeared.
class CursorWatchingPrompter final : public sys::Prompter {
 public:
  explicit CursorWatchingPrompter(sys::Prompter& inner) : m_inner(inner) {}
  sys::Answer Ask(const sys::Prompt& prompt) override {
    waitCursorAtPrompt.push_back(QApplication::overrideCursor() != nullptr);
    return m_inner.Ask(prompt);
  }
  std::vector<bool> waitCursorAtPrompt;

 private:
  sys::Prompter& m_inner;
};

// The dialog over a record folder of the test's own, answering its boxes from scripts.
class ViewerFixture : public recordtest::RecordFolderFixture {
 protected:
  void SetUp() override {
    RecordFolderFixture::SetUp();
    testsupport::QtApplication();
    dialog = std::make_unique<CViewRecordDlg>(m_engine, watcher, dialogs);
  }
  void TearDown() override {
    dialog.reset();
    RecordFolderFixture::TearDown();
  }

  void Open() {
    dialog->OnInitDialog();
    dialog->show();
  }
  void WriteDated(int n, const std::vector<std::pair<double, double>>& readings) { WriteRecord(n, RecordDate(), readings); }

  // The user's choice of a label in the record list, of a page, a click on a button.
  void ChooseRecord(int index) { dialog->m_recordList->setCurrentRow(index); }
  void ChoosePage(int index) {
    dialog->SelectItem(IDC_RANGE_LIST, index);
    dialog->SendNotify(IDC_RANGE_LIST, ui::Notify::SelChange);
  }
  void Click(int id) { QTest::mouseClick(dialog->Item<QAbstractButton>(id), Qt::LeftButton); }
  void SetLimits(const std::string& hi, const std::string& lo) {
    dialog->SetDlgItemText(IDC_HI_LIMIT, hi);
    dialog->SetDlgItemText(IDC_LO_LIMIT, lo);
  }

  std::vector<std::string> Items(int id) const {
    std::vector<std::string> items;
    for (int i = 0; i < dialog->GetCount(id); ++i) items.push_back(dialog->GetItemText(id, i));
    return items;
  }
  GridRow Row(int row) const {
    const CMSFlexGrid& grid = dialog->m_grid;
    return {grid.GetTextMatrix(row, 0), grid.GetTextMatrix(row, 1), grid.GetTextMatrix(row, 2)};
  }
  int Rows() const { return dialog->m_grid.GetRows(); }
  std::vector<std::string> Statistics() const {
    return {dialog->GetDlgItemText(IDC_COUNT_TEXT), dialog->GetDlgItemText(IDC_MAX_TEXT),
            dialog->GetDlgItemText(IDC_MIN_TEXT), dialog->GetDlgItemText(IDC_AVG_TEXT)};
  }
  // The one prompt shown so far.
  sys::Prompt OnlyPrompt() const {
    EXPECT_EQ(prompter.Prompts().size(), 1U);
    return prompter.Prompts().empty() ? sys::Prompt{} : prompter.Prompts().back();
  }

  sys::testing::RecordingPrompter prompter;
  CursorWatchingPrompter watcher{prompter};
  uitest::ScriptedCommonDialogs dialogs;
  std::unique_ptr<CViewRecordDlg> dialog;
};

}  // namespace frontpanel::records::viewrecord::viewtest
