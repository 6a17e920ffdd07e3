#include "frontpanel/records/view/CViewRecordDlg.h"

#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableWidget>

#include <array>
#include <optional>
#include <vector>

#include "frontpanel/controls/UiText.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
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

constexpr const char* kFolderCaption = "VivuzoVuda Database folder check";

// Grid columns in twips: position, value, time.
constexpr std::array kColumnTwips{800, 2200, 1300};

// The items a selected record enables; Refresh disables the two buttons again.
constexpr std::array kRecordItems{IDC_DELETE_RECORD, IDC_OUTPUT_CSV, IDC_HI_LIMIT, IDC_LO_LIMIT};

}  // namespace

CViewRecordDlg::CViewRecordDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                               QWidget* parent)
    : ui::LayoutDialog(ViewRecordFont(), kViewRecordWidthDlu, kViewRecordHeightDlu, parent),
      m_engine(engine),
      m_prompter(prompter),
      m_dialogs(dialogs) {
  const ui::ControlFactory factory{
      .custom = [](const ui::ControlSpec&, QWidget* client) -> QWidget* { return CMSFlexGrid::Create(client); },
      .bitmap = {},
  };
  CreateControls(ViewRecordLayout(), factory);
  m_rangeList = Item<QComboBox>(IDC_RANGE_LIST);
  m_recordList = Item<QListWidget>(IDC_RECORD_LIST);
  m_grid.Attach(Item<QTableWidget>(IDC_GRID));
  setWindowTitle(QStringLiteral("View Record"));

  OnNotify(IDC_RECORD_LIST, ui::Notify::SelChange, [this] { OnRecordListChanged(); });
  OnNotify(IDC_RANGE_LIST, ui::Notify::SelChange, [this] { ShowPage(); });
  OnNotify(IDC_REFRESH, ui::Notify::Clicked, [this] { OnRefresh(); });
  OnNotify(IDC_DELETE_RECORD, ui::Notify::Clicked, [this] { OnDeleteRecord(); });
  OnNotify(IDC_OUTPUT_CSV, ui::Notify::Clicked, [this] { OnOutputCsv(); });
  OnNotify(IDC_SEARCH, ui::Notify::Clicked, [this] { OnSearch(); });
  OnNotify(IDC_EXIT, ui::Notify::Clicked, [this] { OnExit(); });
}

bool CViewRecordDlg::OnInitDialog() {
  SetCaptions();
  ResetControls();
  m_folder = RecordFolderPath();
  ListRecords();
  SetGridHeader();
  m_avgText = m_maxText = m_minText = m_countText = "0";
  ShowStatistics();
  ShowLimits();
  return true;
}

int CViewRecordDlg::DoModal(QWidget* owner) {
  // Over its owner while it runs, and nobody's child after: the dialog outlives any one
  // opening and is not the owner's to destroy.
  setParent(owner, windowFlags());
  const auto detach = qScopeGuard([this] { setParent(nullptr, windowFlags()); });
  OnInitDialog();
  return exec();
}

void CViewRecordDlg::SetCaptions() {
  setWindowTitle(QString::fromStdString(LoadUiText(kCaptionText)));
  for (const ItemText& text : kItemTexts) SetDlgItemText(text.id, LoadUiText(text.text));
}

// The widgets live as long as the dialog object; each opening starts them as a new
// window of the template would: lists empty, the record's items disabled, header only.
void CViewRecordDlg::ResetControls() {
  ResetContent(IDC_RECORD_LIST);
  m_shownIndex = -1;
  ResetContent(IDC_RANGE_LIST);
  SetDlgItemText(IDC_RANGE_LIST, "");
  for (const int id : kRecordItems) EnableItem(id, false);
  m_grid.SetRows(1);
}

void CViewRecordDlg::SetGridHeader() {
  for (int col = 0; col < CMSFlexGrid::kCols; ++col) m_grid.SetColWidth(col, kColumnTwips[static_cast<std::size_t>(col)]);
  m_grid.SetRow(0);
  m_grid.SetCol(1);
  m_grid.SetText("Value");
  m_grid.SetCol(2);
  m_grid.SetText("Time");
}

void CViewRecordDlg::ShowStatistics() {
  SetDlgItemText(IDC_COUNT_TEXT, m_countText);
  SetDlgItemText(IDC_MAX_TEXT, m_maxText);
  SetDlgItemText(IDC_MIN_TEXT, m_minText);
  SetDlgItemText(IDC_AVG_TEXT, m_avgText);
}

void CViewRecordDlg::ShowLimits() {
  SetDlgItemText(IDC_HI_LIMIT, m_hiLimit);
  SetDlgItemText(IDC_LO_LIMIT, m_loLimit);
}

void CViewRecordDlg::TakeLimits() {
  m_hiLimit = GetDlgItemText(IDC_HI_LIMIT);
  m_loLimit = GetDlgItemText(IDC_LO_LIMIT);
}

int CViewRecordDlg::SelectedIndex() const { return GetCurSel(IDC_RECORD_LIST); }

std::optional<CViewRecordDlg::SelectedRecord> CViewRecordDlg::Selected() const {
  const int selected = SelectedIndex();
  if (selected < 0) return std::nullopt;
  std::string label = GetItemText(IDC_RECORD_LIST, selected);
  std::string path = RecordFilePath(m_folder, RecordNumberFromLabel(label));
  return SelectedRecord{std::move(label), std::move(path)};
}

void CViewRecordDlg::ListRecords() {
  if (!EnterRecordFolder(m_folder)) {
    Message(std::string(kFolderMissingText), kFolderCaption, sys::MB_OK);
    return;
  }
  ResetContent(IDC_RECORD_LIST);
  m_shownIndex = -1;
  std::vector<RecordEntry> entries;
  {
    const ui::WaitCursor wait;
    entries = ScanRecords(m_engine.Dao(), m_folder);
    for (const RecordEntry& entry : entries) {
      if (entry.exists && entry.date) AddItem(IDC_RECORD_LIST, RecordLabel(entry.number, entry.date, LabelStyle::Listing));
    }
  }
  const std::string unreadable = UnreadableRecordsText(entries, m_folder);
  // One box for the whole list, however many files could not be read.
  if (!unreadable.empty()) Message(unreadable, AppTitle(), sys::MB_OK | sys::MB_ICONERROR);
}

void CViewRecordDlg::OnRecordListChanged() {
  const int selected = SelectedIndex();
  const bool changed = selected != m_shownIndex;
  m_shownIndex = selected;
  if (changed && selected >= 0) OnSelchangeRecordList();
}

void CViewRecordDlg::OnSelchangeRecordList() {
  for (const int id : kRecordItems) EnableItem(id, true);
  ShowRecord();
}

void CViewRecordDlg::OnRefresh() {
  ListRecords();
  EnableItem(IDC_DELETE_RECORD, false);
  EnableItem(IDC_OUTPUT_CSV, false);
}

void CViewRecordDlg::OnExit() { reject(); }

void CViewRecordDlg::ShowRecord() {
  const std::optional<SelectedRecord> record = Selected();
  if (!record || !RecordFileExists(record->path)) return;
  std::optional<ui::WaitCursor> wait(std::in_place);
  std::int64_t count = 0;
  try {
    jet::dao::Database database = m_engine.Dao().OpenDatabase(record->path, false, false, "");
    jet::dao::Recordset statistics = database.OpenRecordset(kStatisticsStatement, jet::dao::dbOpenDynaset);
    const auto text = [&statistics](const char* field) {
      const jet::Value value = statistics.GetFieldValue(field);
      // Maximum, minimum and average of a record without readings are Null: shown empty,
      // so that no one takes them for readings of 0.
      return value.IsNull() ? std::string() : TrimmedNumber(value.ToNumber());
    };
    const jet::Value sum = statistics.GetFieldValue("sum_num");
    count = sum.IsNull() ? 0 : static_cast<std::int64_t>(sum.ToNumber());
    m_countText = std::to_string(count);
    m_maxText = text("max_num");
    m_minText = text("min_num");
    m_avgText = text("avg_num");
    statistics.Close();
    database.Close();
  } catch (const jet::Error& error) {
    wait.reset();
    ShowEngineError("Reading the record's statistics", record->path, error);
    return;
  }
  ShowStatistics();
  SetItems(IDC_RANGE_LIST, PageEntries(count));
  SelectItem(IDC_RANGE_LIST, 0);
  wait.reset();
  ShowPage();
}

void CViewRecordDlg::ShowPage() {
  const std::optional<SelectedRecord> record = Selected();
  const int page = GetCurSel(IDC_RANGE_LIST);
  if (!record || page < 0 || !RecordFileExists(record->path)) return;
  std::optional<ui::WaitCursor> wait(std::in_place);
  int filled = 0;
  try {
    jet::dao::Database database = m_engine.Dao().OpenDatabase(record->path, false, false, "");
    jet::dao::Recordset rows = database.OpenRecordset(kAllReadingsStatement, jet::dao::dbOpenDynaset);
    if (page > 0 && !rows.IsEOF()) rows.Move(static_cast<std::int64_t>(page) * kPageSize);
    FillGrid(rows, filled);
    rows.Close();
    database.Close();
  } catch (const jet::Error& error) {
    m_grid.SetRows(filled + 1);
    wait.reset();
    ShowEngineError("Reading the record's readings", record->path, error);
  }
}

void CViewRecordDlg::FillGrid(jet::dao::Recordset& rows, int& filled) {
  // Sized once for a whole page before filling and shrunk once at the end; the table
  // repaints once, when the last row is in.
  m_grid.SetRedraw(false);
  m_grid.SetRows(kPageSize + 1);
  const auto finish = qScopeGuard([this, &filled] {
    m_grid.SetRows(filled + 1);
    m_grid.SetRedraw(true);
  });
  const auto number = [&rows](const char* field) -> std::optional<double> {
    const jet::Value value = rows.GetFieldValue(field);
    if (value.IsNull()) return std::nullopt;
    return value.ToNumber();
  };
  while (filled < kPageSize && !rows.IsEOF()) {
    const int row = filled + 1;
    m_grid.SetRow(row);
    m_grid.SetCol(0);
    m_grid.SetText(std::to_string(row));
    m_grid.SetCol(1);
    m_grid.SetText(GridValueText(number("read_value")));
    m_grid.SetCol(2);
    m_grid.SetText(GridTimeText(number("read_time")));
    m_grid.SetCellAlignment(flexAlignLeftCenter);
    filled = row;
    rows.MoveNext();
  }
}

void CViewRecordDlg::ShowEngineError(const std::string& doing, const std::string& path, const jet::Error& error) {
  Message(EngineErrorText(doing, path, error.what()), AppTitle(), sys::MB_OK | sys::MB_ICONERROR);
}

void CViewRecordDlg::Message(const std::string& text, const std::string& caption, std::uint32_t style) {
  m_prompter.MessageBox(text, caption, style);
}

}  // namespace frontpanel::records
