#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "frontpanel/link/LinkTypes.h"
#include "visa/Library.h"
#include "visa/Visa.h"

namespace frontpanel::console {

// The console's own traffic with the counters, apart from the panel's: every text goes to
// the session of the row chosen in the console's device list, and the answer comes back
// without any message box. The row's kind, read at the time of each call, chooses the USB
// or GPIB branch; a row of any other kind (-1 after a Refresh emptied the table) sends and
// reads nothing.
//
//   CommandConsole console(library);
//   ... discovery fills console.m_table ...
//   console.SelectRow(0);
//   console.ConsoleWrite("*IDN?\n");
//   const std::string answer = console.ConsoleRead();
class CommandConsole {
 public:
  // The USB read asks for the whole 128-byte answer buffer.
  static constexpr ViUInt32 kUsbReadCount = 128;
  // GPIB answers are read whole, so nothing of a long answer is left in the counter's
  // output queue to be taken for the next one.
  static constexpr ViUInt32 kGpibReadCount = 0xFFFFF;
  static constexpr ViAttrState kGpibTimeoutMs = 15000;
  // Text kept of an answer: the 128-byte answer buffer less its terminating zero.
  static constexpr std::size_t kAnswerLimit = kUsbReadCount - 1;

  explicit CommandConsole(visa::Library& library) : m_library(library) {}

  // The device list's selection: `row` is the list's item index, -1 for none. Sets
  // m_session to that row's session.
  void SelectRow(int row);
  int SelectedRow() const { return m_selectedRow; }

  void ConsoleWrite(const std::string& text);
  std::string ConsoleRead();
  void ConsoleWriteGpib(const std::string& text);
  // The answer of a GPIB read, at most kAnswerLimit characters; "" when nothing arrived.
  std::string ConsoleReadGpib();

  std::string m_sentCommand;
  std::string m_readAnswer;  // emptied by every ConsoleWrite
  // Filled by discovery; survives between openings of the dialog.
  ConsoleDeviceTable m_table;
  ViSession m_session = kNoSession;

 private:
  std::optional<InterfaceKind> SelectedKind() const;
  void WriteBytes(const std::string& text);

  visa::Library& m_library;
  int m_selectedRow = -1;
};

}  // namespace frontpanel::console
