// The View Record dialog's actions on the selected record: the filter, the deletion and
// the CSV export.
#include <QListWidget>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/controls/UiText.h"
#include "frontpanel/measure/CNumbers.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/view/CViewRecordDlg.h"
#include "frontpanel/records/RecordText.h"
#include "frontpanel/records/view/RecordViewText.h"
#include "frontpanel/records/view/ViewRecordLayout.h"
#include "frontpanel/records/view/ViewRecordTexts.h"
#include "jet/Error.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "ui/WaitCursor.h"

namespace frontpanel::records {

using namespace viewrecord;  // the dialog's own control numbers

namespace {

using controls::LoadUiText;

constexpr const char* kCsvFilter = "CSV Files(*.CSV)|*.CSV||";

std::optional<double> NumberOf(const jet::Value& value) {
  if (value.IsNull()) return std::nullopt;
  return value.ToNumber();
}

}  // namespace

void CViewRecordDlg::OnSearch() {
  const std::optional<SelectedRecord> record = Selected();
  if (!record) return;
  TakeLimits();
  if (m_hiLimit.empty() || m_loLimit.empty()) {
    Message(LoadUiText(kInvalidValueText), AppTitle(), sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return;
  }
  const double hi = measure::ParseAtof(m_hiLimit);
  const double lo = measure::ParseAtof(m_loLimit);
  // "inf", "nan" and "1e999" read as numbers but no statement can compare with them.
  if (!IsUsableLimit(hi) || !IsUsableLimit(lo)) {
    Message(LoadUiText(kInvalidValueText), AppTitle(), sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return;
  }
  if (!RecordFileExists(record->path)) return;
  if (hi < lo) {
    m_grid.SetRows(1);
    Message(LoadUiText(kInvalidRangeText), AppTitle(), sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return;
  }

  std::optional<ui::WaitCursor> wait(std::in_place);
  int filled = 0;
  bool tooMany = false;
  try {
    jet::dao::Database database = m_engine.Dao().OpenDatabase(record->path, false, false, "");
    jet::dao::Recordset matches = database.OpenRecordset(FilterStatement(hi, lo), jet::dao::dbOpenDynaset);
    FillGrid(matches, filled);
    tooMany = !matches.IsEOF();
    matches.Close();
    database.Close();
  } catch (const jet::Error& error) {
    wait.reset();
    ShowEngineError("Filtering the record's readings", record->path, error);
    return;
  }
  wait.reset();
  if (tooMany) Message(LoadUiText(kTooManyMatchesText), AppTitle(), sys::MB_OK);
}

void CViewRecordDlg::OnDeleteRecord() {
  const std::optional<SelectedRecord> record = Selected();
  if (!record) return;
  const sys::Answer answer =
      m_prompter.MessageBox(LoadUiText(kConfirmDeleteText), AppTitle(), sys::MB_YESNO | sys::MB_ICONINFORMATION);
  if (answer != sys::Answer::Yes) return;
  DeleteRecord(record->path);
  // The label goes whatever the file system answered; Refresh shows a file that stayed.
  std::vector<std::string> labels;
  const int selected = SelectedIndex();
  for (int i = 0; i < GetCount(IDC_RECORD_LIST); ++i) {
    if (i != selected) labels.push_back(GetItemText(IDC_RECORD_LIST, i));
  }
  SetItems(IDC_RECORD_LIST, labels);
  m_shownIndex = -1;
}

void CViewRecordDlg::OnOutputCsv() {
  const std::optional<SelectedRecord> record = Selected();
  if (!record) return;
  const std::optional<std::string> chosen = m_dialogs.GetSaveFileName(this, kCsvFilter);
  if (!chosen) return;

  // Written byte for byte: the CR LF line ends are in the lines themselves.
  std::ofstream csv(CsvPathFor(*chosen), std::ios::binary | std::ios::trunc);
  if (!csv) {
    Message(kSaveAsErrorText, kSaveAsErrorCaption, sys::MB_OK);
    return;
  }
  csv << CsvHeader(record->label) << kCsvLineEnd;

  bool wroteReadings = false;
  bool recordRead = false;
  if (RecordFileExists(record->path)) {
    std::optional<ui::WaitCursor> wait(std::in_place);
    try {
      jet::dao::Database database = m_engine.Dao().OpenDatabase(record->path, false, false, "");
      jet::dao::Recordset counted = database.OpenRecordset(kCountStatement, jet::dao::dbOpenDynaset);
      const std::optional<double> sum = NumberOf(counted.GetFieldValue("sum_num"));
      const auto count = static_cast<std::int64_t>(sum.value_or(0));
      counted.Close();
      jet::dao::Recordset rows = database.OpenRecordset(kAllReadingsStatement, jet::dao::dbOpenDynaset);
      for (std::int64_t position = 1; position <= count && !rows.IsEOF(); ++position) {
        csv << CsvLine(NumberOf(rows.GetFieldValue("read_time")), NumberOf(rows.GetFieldValue("read_value"))) << kCsvLineEnd;
        wroteReadings = true;
        rows.MoveNext();
      }
      rows.Close();
      database.Close();
      recordRead = true;
    } catch (const jet::Error& error) {
      wait.reset();
      ShowEngineError("Writing the record to a CSV file", record->path, error);
      return;
    }
  }

  // A disk that fills up shows only when the last bytes are flushed: the export is
  // reported complete only when they were.
  csv.close();
  if (csv.fail()) {
    Message(kSaveAsErrorText, kSaveAsErrorCaption, sys::MB_OK);
    return;
  }
  if (wroteReadings) {
    Message(kCsvCompletedText, AppTitle(), sys::MB_OK | sys::MB_ICONINFORMATION);
  } else if (recordRead) {
    Message(LoadUiText(kNoDataText), AppTitle(), sys::MB_OK | sys::MB_ICONEXCLAMATION);
  }
}

}  // namespace frontpanel::records
