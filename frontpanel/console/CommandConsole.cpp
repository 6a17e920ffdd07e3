#include "frontpanel/console/CommandConsole.h"

#include <algorithm>
#include <array>
#include <vector>

#include "frontpanel/link/AnswerText.h"

namespace frontpanel::console {

namespace {

bool IsTableRow(int row) { return row >= 0 && row < ConsoleDeviceTable::kRows; }

}  // namespace

void CommandConsole::SelectRow(int row) {
  m_selectedRow = row;
  if (IsTableRow(row)) m_session = m_table.m_rowSessions[static_cast<std::size_t>(row)];
}

std::optional<InterfaceKind> CommandConsole::SelectedKind() const {
  if (!IsTableRow(m_selectedRow)) return std::nullopt;
  switch (m_table.m_rowKinds[static_cast<std::size_t>(m_selectedRow)]) {
    case static_cast<std::int16_t>(InterfaceKind::Usb): return InterfaceKind::Usb;
    case static_cast<std::int16_t>(InterfaceKind::Gpib): return InterfaceKind::Gpib;
    default: return std::nullopt;
  }
}

void CommandConsole::ConsoleWrite(const std::string& text) {
  m_sentCommand = text;
  m_readAnswer.clear();
  const std::optional<InterfaceKind> kind = SelectedKind();
  if (kind == InterfaceKind::Usb) {
    WriteBytes(text);
  } else if (kind == InterfaceKind::Gpib) {
    ConsoleWriteGpib(text);
  }
}

void CommandConsole::ConsoleWriteGpib(const std::string& text) { WriteBytes(text); }

// The bytes of the text without a terminating zero. The status is not examined: a failed
// write shows up as an empty answer at the next read.
void CommandConsole::WriteBytes(const std::string& text) {
  ViUInt32 written = 0;
  m_library.viWrite(m_session, reinterpret_cast<const ViByte*>(text.data()),
                    static_cast<ViUInt32>(text.size()), &written);
}

std::string CommandConsole::ConsoleRead() {
  const std::optional<InterfaceKind> kind = SelectedKind();
  if (kind == InterfaceKind::Gpib) {
    m_readAnswer = ConsoleReadGpib();
    return m_readAnswer;
  }
  if (kind != InterfaceKind::Usb) {
    m_readAnswer.clear();
    return m_readAnswer;
  }
  std::array<ViByte, kUsbReadCount> buffer{};
  ViUInt32 returned = 0;
  const ViStatus status = m_library.viRead(m_session, buffer.data(), kUsbReadCount, &returned);
  returned = std::min(returned, kUsbReadCount);
  m_readAnswer = AnswerText(buffer.data(), returned, kAnswerLimit);
  // Any status but VI_SUCCESS fails, warnings included: an answer longer than the buffer
  // ends with the filled-count warning. An answer of exactly 128 bytes fills the buffer
  // and leaves no room for its terminating zero, so it fails the same way whatever status
  // the library gives it.
  if (status != VI_SUCCESS || returned >= kUsbReadCount) {
    m_library.viClear(m_session);
    return {};
  }
  return m_readAnswer;
}

std::string CommandConsole::ConsoleReadGpib() {
  std::vector<ViByte> readBuffer(kGpibReadCount, 0);
  m_library.viSetAttribute(m_session, VI_ATTR_TMO_VALUE, kGpibTimeoutMs);
  ViUInt32 returned = 0;
  m_library.viRead(m_session, readBuffer.data(), kGpibReadCount, &returned);
  returned = std::min(returned, kGpibReadCount);
  if (returned == 0) {
    m_library.viClear(m_session);
    return {};
  }
  // The answer buffer the text is handed back in holds 128 bytes: a longer answer is cut.
  return AnswerText(readBuffer.data(), returned, kAnswerLimit);
}

}  // namespace frontpanel::console
