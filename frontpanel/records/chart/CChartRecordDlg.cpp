/*
 * Runs the chart dialog: it lists the dated records, counts the readings of the selected one, and
 * looks after the chart picture, the line colour and the range edits. DoModal resets all of this
 * through OnInitDialog at each opening, and ListRecords then sets the folder that a later
 * selection enters again and builds its path from. The picture label holds what is on screen,
 * while m_imageDC holds the copy that RestoreChart brings back. TakeTexts and ShowTexts carry
 * texts between the controls and the members.
 */
#include "frontpanel/records/chart/CChartRecordDlg.h"

#include <QLabel>
#include <QPainter>
#include <QScopeGuard>

#include <optional>
#include <string>
#include <vector>

#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/chart/ChartBitmap.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "frontpanel/records/chart/ChartReadings.h"
#include "jet/Error.h"
#include "ui/WaitCursor.h"

namespace frontpanel::records {

namespace {

using controls::LoadUiText;

// A resource other than the chart grid gets a null pixmap.
QPixmap ChartBitmapFor(int resource) { return resource == IDB_CHART_GRID ? ChartGridBitmap() : QPixmap(); }

}  // namespace

CChartRecordDlg::CChartRecordDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                                 QWidget* parent)
    : ui::LayoutDialog(ChartDialogFont(), kChartDialogWidthDlu, kChartDialogHeightDlu, parent),
      m_engine(engine),
      m_prompter(prompter),
      m_dialogs(dialogs) {
  CreateControls(ChartLayout(), ui::ControlFactory{.custom = {}, .bitmap = &ChartBitmapFor});
  // This fixed title lasts until SetCaptions replaces it at the first opening.
  setWindowTitle(QStringLiteral("Chart Record"));

  OnNotify(IDC_CHART_RECORDS, ui::Notify::SelChange, [this] { OnSelectRecord(); });
  OnNotify(IDC_CHART_DRAW, ui::Notify::Clicked, [this] { OnDraw(); });
  OnNotify(IDC_CHART_CLEAR, ui::Notify::Clicked, [this] { OnClear(); });
  OnNotify(IDC_CHART_CHANGE_COLOR, ui::Notify::Clicked, [this] { OnChangeColor(); });
  OnNotify(IDC_CHART_ALL, ui::Notify::Clicked, [this] { OnDrawAll(); });
  OnNotify(IDC_CHART_RANGE, ui::Notify::Clicked, [this] { OnDrawRange(); });
  OnNotify(IDC_CHART_SLIDER, ui::Notify::Scroll, [this] { OnSliderDraw(); });
  OnNotify(IDC_CHART_EXIT, ui::Notify::Clicked, [this] { reject(); });
}

QLabel& CChartRecordDlg::Picture() const { return *Item<QLabel>(IDC_CHART_PICTURE); }

bool CChartRecordDlg::OnInitDialog() {
  SetCaptions();
  ListRecords();

  // The dialog object outlives its openings; each one starts from the template's state.
  CheckDlgButton(IDC_CHART_ALL, true);
  CheckDlgButton(IDC_CHART_RANGE, false);
  EnableItem(IDC_CHART_FROM, false);
  EnableItem(IDC_CHART_TO, false);
  // Drawing needs a chosen record, so the button stays disabled until OnSelectRecord enables it.
  EnableItem(IDC_CHART_DRAW, false);
  EnableItem(IDC_CHART_CLEAR, true);
  SetSliderRange(IDC_CHART_SLIDER, 0, 0);
  SetSliderPos(IDC_CHART_SLIDER, 0);
  ShowPictureBackground();
  m_fromText.clear();
  m_toText.clear();
  m_countText.clear();
  m_indexText.clear();
  m_dateText.clear();
  m_valueText.clear();
  // A null pixmap means that there is no chart copy yet; RestoreChart then leaves the picture
  // alone. Without this reset, a colour change could bring back the chart of an earlier opening.
  m_imageDC = QPixmap();
  // The members must be cleared before this call, as it copies them into the controls.
  ShowTexts();

  // The colour is set before PaintSwatch, which paints from this member. A colour chosen in an
  // earlier opening is not carried over.
  m_chartColor = kCyan;
  m_drawn = false;
  m_drawnPath.clear();
  PaintSwatch();
  return true;
}

int CChartRecordDlg::DoModal(QWidget* owner) {
  // Over its owner while it runs, and nobody's child after: the dialog outlives any one
  // opening and is not the owner's to destroy.
  setParent(owner, windowFlags());
  // The guard is set up before the controls are filled, so the parent is dropped on an exception
  // as well as on a normal return. Passing the window flags along matters because Qt's
  // one-argument setParent resets them, which would turn the dialog into an embedded child widget.
  const auto detach = qScopeGuard([this] { setParent(nullptr, windowFlags()); });
  // The reset comes before exec, so messages about a missing folder or unreadable records are
  // raised before the dialog's own event loop starts.
  OnInitDialog();
  return exec();
}

void CChartRecordDlg::SetCaptions() {
  setWindowTitle(QString::fromStdString(LoadUiText(741, "Chart Record")));
  SetDlgItemText(IDC_CHART_SETTING, LoadUiText(742, "Setting"));
  SetDlgItemText(IDC_CHART_COLOR_CAPTION, LoadUiText(743, "Color Print"));
  SetDlgItemText(IDC_CHART_CHANGE_COLOR, LoadUiText(744, "Change Color"));
  SetDlgItemText(IDC_CHART_QUANTITY_CAPTION, LoadUiText(745, "Data Quantity\xEF\xBC\x9A"));  // full-width colon
  SetDlgItemText(IDC_CHART_DRAW, LoadUiText(747, "Draw"));
  SetDlgItemText(IDC_CHART_CLEAR, LoadUiText(748, "Clear"));
  SetDlgItemText(IDC_CHART_ALL, "  " + LoadUiText(749, "Drawing with all"));
  SetDlgItemText(IDC_CHART_RANGE, "  " + LoadUiText(750, "Drawing data from"));
  SetDlgItemText(IDC_CHART_TO_CAPTION, LoadUiText(751, "to"));
  SetDlgItemText(IDC_CHART_TRAILER, LoadUiText(752, ""));
  SetDlgItemText(IDC_CHART_EXIT, LoadUiText(753, "Exit"));
}

void CChartRecordDlg::ListRecords() {
  // The list is emptied first; otherwise a second opening would add the same records again.
  ResetContent(IDC_CHART_RECORDS);
  // On success this also changes the working directory of the whole process, not just of this
  // dialog.
  const std::optional<std::string> folder = ResolveRecordFolder();
  if (!folder) {
    // Nothing is listed then: paths built from the empty folder would name files at the
    // root of the file system, which are no records of this program.
    m_prompter.MessageBox(std::string(kFolderMissingText), "Database check", sys::MB_OK);
    m_folder.clear();
    m_drawn = false;
  } else {
    m_folder = *folder;
    const std::vector<RecordEntry> entries = ScanRecords(m_engine.Dao(), m_folder);
    for (const RecordEntry& entry : entries) {
      // Records without a file, without a date or with an engine error are left out, so a row's
      // position says nothing about its number. With only records 2 and 5 dated, the second row is
      // "Record 5", which is why OnSelectRecord reads the number from the label.
      if (entry.date) AddItem(IDC_CHART_RECORDS, RecordLabel(entry.number, entry.date, LabelStyle::Listing));
    }
    const std::string failures = UnreadableRecordsText(entries, m_folder);
    // One box for the whole list, naming every file the engine could not read.
    if (!failures.empty()) m_prompter.MessageBox(failures, g_strAppTitle, sys::MB_OK | sys::MB_ICONERROR);
  }
  // The prompt depends on the rows just added, so this has to follow the filling of the list.
  SetDlgItemText(IDC_CHART_RECORDS, GetCount(IDC_CHART_RECORDS) > 0 ? LoadUiText(754, "Please select a record.")
                                                                    : LoadUiText(755, "No records were found."));
}

void CChartRecordDlg::TakeTexts() {
  m_fromText = GetDlgItemText(IDC_CHART_FROM);
  m_toText = GetDlgItemText(IDC_CHART_TO);
}

// This overwrites the range edits as well. Text typed since the last TakeTexts is lost unless that
// is called first.
void CChartRecordDlg::ShowTexts() {
  SetDlgItemText(IDC_CHART_FROM, m_fromText);
  SetDlgItemText(IDC_CHART_TO, m_toText);
  SetDlgItemText(IDC_CHART_QUANTITY, m_countText);
  SetDlgItemText(IDC_CHART_POSITION, m_indexText);
  SetDlgItemText(IDC_CHART_DATE, m_dateText);
  SetDlgItemText(IDC_CHART_VALUE, m_valueText);
}

bool CChartRecordDlg::EnterFolder() {
  // The folder is entered again at each use, because it may have been removed, or the working
  // directory changed, since the records were listed.
  if (EnterRecordFolder(m_folder)) return true;
  m_prompter.MessageBox(std::string(kFolderMissingText), "DoreDaruro Database folder check", sys::MB_OK);
  return false;
}

void CChartRecordDlg::ShowEngineError(const std::string& doing, const std::string& path,
                                      const std::string& engineText) {
  m_prompter.MessageBox(EngineErrorText(doing, path, engineText), g_strAppTitle, sys::MB_OK | sys::MB_ICONERROR);
}

void CChartRecordDlg::OnSelectRecord() {
  if (!EnterFolder()) return;
  const ui::WaitCursor wait;
  // "Record 10" followed by its date gives 10, and so the file DBfile_DB10.mdb. A label without
  // digits gives 0, which lies outside the listed records 1 to 10.
  m_recordNumber = RecordNumberFromLabel(GetItemText(IDC_CHART_RECORDS, GetCurSel(IDC_CHART_RECORDS)));
  const std::string path = RecordFilePath(m_folder, m_recordNumber);
  // The file may have gone since the list was filled; the quantity shown is then left as it was.
  if (RecordFileExists(path)) {
    try {
      m_countText = std::to_string(CountReadings(m_engine.Dao(), path));
      // Only the count: the range edits keep what the user has typed since.
      SetDlgItemText(IDC_CHART_QUANTITY, m_countText);
    } catch (const jet::Error& error) {
      ShowEngineError("Counting the readings of the record", path, error.what());
    }
  }
  // This line is also reached when the file is missing or the count failed; only a folder that
  // cannot be entered leaves the button as it was.
  EnableItem(IDC_CHART_DRAW, true);
}

void CChartRecordDlg::OnClear() {
  ShowPictureBackground();
  // The empty grid becomes the saved copy. Without this, the next colour change would bring the
  // cleared line back through RestoreChart.
  TakeSnapshot();
  m_drawn = false;
}

void CChartRecordDlg::OnChangeColor() {
  // A cancelled colour dialog gives no value, and the current colour stays.
  if (const std::optional<ui::Colorref> color = m_dialogs.ChooseColor(this)) m_chartColor = *color;
  // The line already drawn keeps its colour: the picture comes back from its copy.
  ShowPictureBackground();
  // The grid set just before stays visible only when no copy exists; otherwise the copy replaces
  // it at once.
  RestoreChart();
}

void CChartRecordDlg::OnDrawAll() {
  // The range is stored before the edits are disabled, so the typed limits remain in the members
  // and on screen for a return to range drawing.
  TakeTexts();
  EnableItem(IDC_CHART_FROM, false);
  EnableItem(IDC_CHART_TO, false);
}

void CChartRecordDlg::OnDrawRange() {
  TakeTexts();
  EnableItem(IDC_CHART_FROM, true);
  EnableItem(IDC_CHART_TO, true);
}

void CChartRecordDlg::ShowPictureBackground() { Picture().setPixmap(ChartGridBitmap()); }

// QPixmap shares its data implicitly, so the copy is cheap, and giving the label another pixmap
// later does not change it.
void CChartRecordDlg::TakeSnapshot() { m_imageDC = Picture().pixmap(); }

void CChartRecordDlg::RestoreChart() {
  PaintSwatch();
  if (!m_imageDC.isNull()) Picture().setPixmap(m_imageDC);
}

void CChartRecordDlg::PaintSwatch() {
  auto* swatch = Item<QLabel>(IDC_CHART_SWATCH);
  // A rectangle in the line colour filling the frame, with the default pen's thin black
  // border, as Rectangle(0, 0, 10, 10) draws over a 10 x 10 window mapped onto the frame.
  QPixmap pixmap(swatch->size());
  pixmap.fill(ui::ColorFromRef(m_chartColor));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the minus
  // one: in a pixmap 10 pixels wide the border runs from 0 to 9, and a full width would put it
  // outside.
  painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  // Painting ends before the label takes the pixmap, because Qt makes a deep copy of a pixmap that
  // still has an active painter.
  painter.end();
  swatch->setPixmap(pixmap);
}

}  // namespace frontpanel::records
