#include "frontpanel/console/CCommandControlDlg.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <algorithm>
#include <array>

#include "frontpanel/console/CommandHistory.h"
#include "frontpanel/console/ConsoleLayout.h"
#include "frontpanel/controls/UiText.h"

namespace frontpanel::console {

namespace {

using controls::LoadUiText;

QWidget* MakeConsoleItem(const ui::ControlSpec& spec, QWidget* parent) {
  if (spec.resource == kMultiLineEditClass) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    return edit;
  }
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Typing in the box and pressing Enter must not add items: the lists are the program's.
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

// The items that need an instrument; only Exit works without one.
constexpr std::array kInstrumentItems{IDC_CONSOLE_DEVICES, IDC_SEND_TEXT, IDC_RECEIVED_TEXT,
                                      IDC_QUERY,           IDC_WRITE,     IDC_READ};

}  // namespace

CCommandControlDlg::CCommandControlDlg(visa::Library& library, QWidget* parent)
    : ui::LayoutDialog(ConsoleFont(), kConsoleWidthDlu, kConsoleHeightDlu, parent), m_console(library) {
  CreateControls(ConsoleLayout(), ui::ControlFactory{.custom = &MakeConsoleItem, .bitmap = {}});
  // The send box covers the history list but for the list's drop button, which the send
  // box is 10 units too short to hide. The list's closed box is given the send box's
  // height, so none of its frame shows above or below the send box.
  QWidget* history = GetDlgItem(IDC_HISTORY_LIST);
  QWidget* sendBox = GetDlgItem(IDC_SEND_TEXT);
  history->stackUnder(sendBox);
  history->setGeometry(history->x(), sendBox->y(), history->width(), sendBox->height());
  setWindowTitle(QStringLiteral("Command Control"));

  OnNotify(IDC_CONSOLE_DEVICES, ui::Notify::SelChange, [this] { OnSelchangeDevices(); });
  OnNotify(IDC_HISTORY_LIST, ui::Notify::SelChange, [this] { OnSelchangeHistory(); });
  OnNotify(IDC_QUERY, ui::Notify::Clicked, [this] { OnQuery(); });
  OnNotify(IDC_WRITE, ui::Notify::Clicked, [this] { OnWrite(); });
  OnNotify(IDC_READ, ui::Notify::Clicked, [this] { OnRead(); });
  OnNotify(IDC_EXIT, ui::Notify::Clicked, [this] { OnExit(); });
}

bool CCommandControlDlg::OnInitDialog() {
  FillDeviceList();
  if (m_console.m_table.m_rowCount != 0) {
    SelectItem(IDC_CONSOLE_DEVICES, 0);
    m_console.SelectRow(GetCurSel(IDC_CONSOLE_DEVICES));
    EnableControls(true);
  } else {
    m_console.SelectRow(-1);
    Item<QComboBox>(IDC_CONSOLE_DEVICES)->setEditText(QString::fromStdString(LoadUiText(771, "No Device Connected")));
    EnableControls(false);
  }
  SetCaptions();

  // The history starts empty, hidden under the send box until the first text is sent.
  m_history.clear();
  ResetContent(IDC_HISTORY_LIST);
  ShowItem(IDC_HISTORY_LIST, false);

  m_sendText = "*IDN?";
  m_receivedText.clear();
  ShowTexts();
  return true;
}

int CCommandControlDlg::DoModal(QWidget* owner) {
  // Over its owner while it runs, and nobody's child after: the console outlives any
  // one opening and is not the owner's to destroy.
  setParent(owner, windowFlags());
  const auto detach = qScopeGuard([this] { setParent(nullptr, windowFlags()); });
  OnInitDialog();
  return exec();
}

void CCommandControlDlg::FillDeviceList() {
  ResetContent(IDC_CONSOLE_DEVICES);
  Item<QComboBox>(IDC_CONSOLE_DEVICES)->setEditText({});
  const ConsoleDeviceTable& table = m_console.m_table;
  const int rows = std::min(table.m_rowCount, ConsoleDeviceTable::kRows);
  for (int row = 0; row < rows; ++row) {
    const std::string& label = table.m_rowLabels[static_cast<std::size_t>(row)];
    if (!label.empty()) AddItem(IDC_CONSOLE_DEVICES, label);
  }
}

void CCommandControlDlg::EnableControls(bool enable) {
  for (const int id : kInstrumentItems) EnableItem(id, enable);
}

void CCommandControlDlg::SetCaptions() {
  setWindowTitle(QString::fromStdString(LoadUiText(772, "Command Control")));
  SetDlgItemText(IDC_SEND_CAPTION, LoadUiText(773, "Send String :"));
  SetDlgItemText(IDC_RECEIVED_CAPTION, LoadUiText(774, "String Received :"));
  SetDlgItemText(IDC_QUERY, LoadUiText(775, "Query"));
  SetDlgItemText(IDC_WRITE, LoadUiText(776, "Write"));
  SetDlgItemText(IDC_READ, LoadUiText(777, "Read"));
  SetDlgItemText(IDC_EXIT, LoadUiText(753, "Exit"));
}

void CCommandControlDlg::ShowTexts() {
  SetDlgItemText(IDC_SEND_TEXT, m_sendText);
  Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->setPlainText(QString::fromStdString(m_receivedText));
}

void CCommandControlDlg::TakeTexts() {
  m_sendText = GetDlgItemText(IDC_SEND_TEXT);
  m_receivedText = Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->toPlainText().toStdString();
}

void CCommandControlDlg::FocusSendBox() { GetDlgItem(IDC_SEND_TEXT)->setFocus(Qt::OtherFocusReason); }

void CCommandControlDlg::OnSelchangeDevices() { m_console.SelectRow(GetCurSel(IDC_CONSOLE_DEVICES)); }

void CCommandControlDlg::OnSelchangeHistory() {
  const int selected = GetCurSel(IDC_HISTORY_LIST);
  if (selected < 0) return;
  m_sendText = GetItemText(IDC_HISTORY_LIST, selected);
  SetDlgItemText(IDC_SEND_TEXT, m_sendText);
}

void CCommandControlDlg::OnQuery() {
  TakeTexts();
  m_console.ConsoleWrite(m_sendText + '\n');
  m_receivedText = m_console.ConsoleRead();
  RememberCommand();
  ShowTexts();
  FocusSendBox();
}

void CCommandControlDlg::OnWrite() {
  TakeTexts();
  m_console.ConsoleWrite(m_sendText + '\n');
  m_receivedText.clear();
  RememberCommand();
  ShowTexts();
  FocusSendBox();
}

void CCommandControlDlg::OnRead() {
  TakeTexts();
  m_receivedText = m_console.ConsoleRead();
  ShowTexts();
}

void CCommandControlDlg::OnExit() { reject(); }

void CCommandControlDlg::RememberCommand() {
  RememberText(m_history, m_sendText);
  SetItems(IDC_HISTORY_LIST, m_history);
  SelectItem(IDC_HISTORY_LIST, 0);
  ShowItem(IDC_HISTORY_LIST, true);
}

}  // namespace frontpanel::console
