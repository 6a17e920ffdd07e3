#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/view/CMSFlexGrid.h"
#include "system/Prompter.h"
#include "ui/CommonDialogs.h"
#include "ui/LayoutDialog.h"

class QComboBox;
class QListWidget;

namespace jet {
class Error;
}
namespace jet::dao {
class Recordset;
}

namespace frontpanel::records {

// The View Record dialog, template 104: picks one of the dated records, shows its
// statistics and its readings page by page (10000 a page), filters the readings between
// two limits, writes the record to a CSV file and deletes it. The panel keeps one for its
// life and runs it modally from its "View Record" command:
//
//   CViewRecordDlg viewer(engine, prompter, dialogs);
//   ... viewer.DoModal(&panel);   // on each "View Record"
//
// The six strings (statistics and limits) keep their values between openings; the list,
// the page list and the grid start afresh at each one. Every operation opens the record
// file, reads and closes it before it returns; an engine error on a file is shown in one
// message box and leaves the dialog usable.
class CViewRecordDlg : public ui::LayoutDialog {
  Q_OBJECT

 public:
  CViewRecordDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                 QWidget* parent = nullptr);

  // The opening: texts, folder, record list, grid header, statistics "0".
  bool OnInitDialog();
  // Opens the dialog modally over `owner` (a window of the program, or none) until Exit,
  // Esc or the close box.
  int DoModal(QWidget* owner = nullptr);

  // --- handlers, mapped by resource number ---
  void OnSelchangeRecordList();
  void OnRefresh();
  void OnDeleteRecord();
  void OnOutputCsv();
  void OnSearch();
  void OnExit();

  // Fills the record list with the dated records of m_folder, nothing selected.
  void ListRecords();
  // Statistics and page list of the selected record, then its first page.
  void ShowRecord();
  // The page chosen in m_rangeList into the grid.
  void ShowPage();

  QComboBox* m_rangeList = nullptr;
  QListWidget* m_recordList = nullptr;
  CMSFlexGrid m_grid;
  std::string m_avgText;
  std::string m_countText;
  std::string m_maxText;
  std::string m_minText;
  std::string m_hiLimit;
  std::string m_loLimit;
  std::string m_folder;

 private:
  struct SelectedRecord {
    std::string label;
    std::string path;
  };

  // The record whose label is selected, nothing when none is.
  int SelectedIndex() const;  // -1 when none
  std::optional<SelectedRecord> Selected() const;
  // The record list's selection or current row changed: a newly selected label is shown.
  void OnRecordListChanged();

  void SetCaptions();
  void ResetControls();
  void SetGridHeader();
  // Member strings to the controls: the statistics, and the limits.
  void ShowStatistics();
  void ShowLimits();
  void TakeLimits();

  // Fills grid rows 1, 2, ... from the recordset's current row on, at most one page;
  // `filled` counts the rows written, also when the engine fails on the way.
  void FillGrid(jet::dao::Recordset& rows, int& filled);

  void ShowEngineError(const std::string& doing, const std::string& path, const jet::Error& error);
  void Message(const std::string& text, const std::string& caption, std::uint32_t style);

  RecordEngine& m_engine;
  sys::Prompter& m_prompter;
  ui::CommonDialogs& m_dialogs;
  int m_shownIndex = -1;  // the label whose record was last shown
};

}  // namespace frontpanel::records
