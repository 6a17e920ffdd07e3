#include "frontpanel/records/setting/CSettingModeDlg.h"

#include <QScopeGuard>

#include <optional>
#include <string>
#include <vector>

#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/setting/ColorSwatch.h"
#include "frontpanel/records/setting/SettingModeLayout.h"
#include "frontpanel/res/Bitmaps.h"

namespace frontpanel::records {

namespace {

using controls::LoadUiText;

constexpr int kPromptKey = 704;
constexpr const char* kPromptText = "Please select a record.";
constexpr const char* kFolderCaption = "Database check";
// The program's own title, also before the panel has set g_strAppTitle.
constexpr const char* kProgramTitle = "Q3850C_AP";

}  // namespace

CSettingModeDlg::CSettingModeDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                                 QWidget* parent)
    : ui::LayoutDialog(SettingModeFont(), kSettingModeWidthDlu, kSettingModeHeightDlu, parent),
      m_engine(engine),
      m_prompter(prompter),
      m_dialogs(dialogs) {
  const ui::ControlFactory factory{
      .custom = [this](const ui::ControlSpec&, QWidget* client) -> QWidget* {
        m_swatch = new ColorSwatch(client);
        return m_swatch;
      },
      .bitmap = [](int) { return res::ProgramIcon().pixmap(32, 32); },
  };
  CreateControls(SettingModeLayout(), factory);
  setWindowTitle(QStringLiteral("Setting Mode"));

  OnNotify(IDC_CHANGE_COLOR, ui::Notify::Clicked, [this] { OnChangeColor(); });
  OnNotify(IDC_SAVE, ui::Notify::Clicked, [this] { OnSave(); });
  OnNotify(IDC_RECORD_LIST, ui::Notify::SelChange, [this] { OnSelchangeRecord(); });
  OnNotify(IDC_SETTING_OK, ui::Notify::Clicked, [this] { OnOK(); });
}

bool CSettingModeDlg::OnInitDialog() {
  PaintSwatch();
  FillRecordList();
  SetCaptions();
  CheckDlgButton(IDC_SAVE, false);
  EnableItem(IDC_RECORD_LIST, false);
  EnableItem(IDC_SAVE, m_deviceCount != 0);
  if (m_recordNumber != 0 && m_recordNumber <= GetCount(IDC_RECORD_LIST)) {
    SelectItem(IDC_RECORD_LIST, m_recordNumber - 1);
  } else {
    SelectItem(IDC_RECORD_LIST, -1);
    SetDlgItemText(IDC_RECORD_LIST, LoadUiText(kPromptKey, kPromptText));
  }
  return true;
}

int CSettingModeDlg::DoModal(QWidget* owner) {
  // Over its owner while it runs, and nobody's child after: the dialog outlives any one
  // opening and is not the owner's to destroy.
  setParent(owner, windowFlags());
  const auto detach = qScopeGuard([this] { setParent(nullptr, windowFlags()); });
  OnInitDialog();
  return exec();
}

void CSettingModeDlg::FillRecordList() {
  ResetContent(IDC_RECORD_LIST);
  const std::optional<std::string> folder = ResolveRecordFolder();
  if (!folder) {
    m_prompter.MessageBox(std::string(kFolderMissingText), kFolderCaption, sys::MB_OK);
    EnableItem(IDC_SAVE, false);
    return;
  }
  // A file the engine cannot read is listed like a record without date; the user hears
  // of it once per opening, with every such file named.
  const std::vector<RecordEntry> entries = ScanRecords(m_engine.Dao(), *folder);
  for (const RecordEntry& entry : entries) {
    AddItem(IDC_RECORD_LIST, RecordLabel(entry.number, entry.date, LabelStyle::Settings));
  }
  if (const std::string unreadable = UnreadableRecordsText(entries, *folder); !unreadable.empty()) {
    m_prompter.MessageBox(unreadable, g_strAppTitle.empty() ? kProgramTitle : g_strAppTitle,
                          sys::MB_OK | sys::MB_ICONERROR);
  }
}

void CSettingModeDlg::SetCaptions() {
  setWindowTitle(QString::fromStdString(LoadUiText(652, "Setting Mode")));
  SetDlgItemText(IDC_COLOR_CAPTION, LoadUiText(701, "Color Print"));
  SetDlgItemText(IDC_CHANGE_COLOR, LoadUiText(702, "Change Color"));
  SetDlgItemText(IDC_SAVE, LoadUiText(703, "Save"));
  SetDlgItemText(IDC_SETTING_OK, LoadUiText(3, "OK"));
}

void CSettingModeDlg::PaintSwatch() { m_swatch->SetColor(ui::ColorFromRef(m_printColor)); }

void CSettingModeDlg::OnChangeColor() {
  if (const std::optional<ui::Colorref> color = m_dialogs.ChooseColor(this)) {
    m_printColor = *color;
    PaintSwatch();
  }
}

void CSettingModeDlg::OnSave() {
  const bool save = IsDlgButtonChecked(IDC_SAVE);
  EnableItem(IDC_RECORD_LIST, save);
  m_recordOn = save;
}

void CSettingModeDlg::OnSelchangeRecord() { m_recordNumber = GetCurSel(IDC_RECORD_LIST) + 1; }

void CSettingModeDlg::OnOK() {
  const std::string prompt = LoadUiText(kPromptKey, kPromptText);
  const bool save = IsDlgButtonChecked(IDC_SAVE);
  const int selected = GetCurSel(IDC_RECORD_LIST);
  if (save && selected < 0) {
    m_prompter.MessageBox(prompt, kProgramTitle, sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return;
  }
  m_recordOn = save;
  if (save) m_recordNumber = selected + 1;
  accept();
}

void CSettingModeDlg::done(int result) {
  m_recordOn = IsDlgButtonChecked(IDC_SAVE);
  ui::LayoutDialog::done(result);
}

}  // namespace frontpanel::records
