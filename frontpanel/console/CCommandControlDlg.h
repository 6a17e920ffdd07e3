#pragma once

#include <string>
#include <vector>

#include "frontpanel/console/CommandConsole.h"
#include "frontpanel/link/LinkTypes.h"
#include "ui/LayoutDialog.h"
#include "visa/Library.h"

namespace frontpanel::console {

// The command console, dialog 106: sends any text typed in the send box to one of the
// discovered counters and shows the answer. The panel keeps one for its life and runs it
// modally from its "Command Control" command; discovery writes the device table directly.
//
//   CCommandControlDlg console(library);
//   link.SetConsoleTable(&console.Table());
//   ... console.DoModal(&panel);   // on each "Command Control"
//
// The table, the session and the last texts sent and read survive between openings; the
// two lists and the two boxes start afresh at each one.
class CCommandControlDlg : public ui::LayoutDialog {
  Q_OBJECT

 public:
  explicit CCommandControlDlg(visa::Library& library, QWidget* parent = nullptr);

  ConsoleDeviceTable& Table() { return m_console.m_table; }
  CommandConsole& Console() { return m_console; }

  // The opening: fills the lists, sets the texts and the enabled state.
  bool OnInitDialog();
  // Opens the dialog modally over `owner` (a window of the program, or none) until Exit,
  // Esc or the close box.
  int DoModal(QWidget* owner = nullptr);

  // --- handlers, mapped by resource number ---
  void OnSelchangeDevices();
  void OnSelchangeHistory();
  void OnQuery();
  void OnWrite();
  void OnRead();
  void OnExit();

  // Puts the send box's text first in the history list and shows the list.
  void RememberCommand();

  std::string m_receivedText;
  std::string m_sendText;

 private:
  void FillDeviceList();
  void EnableControls(bool enable);
  void SetCaptions();
  // Moves m_sendText and m_receivedText to the boxes, or the boxes' texts to them.
  void ShowTexts();
  void TakeTexts();
  void FocusSendBox();

  CommandConsole m_console;
  std::vector<std::string> m_history;
};

}  // namespace frontpanel::console
