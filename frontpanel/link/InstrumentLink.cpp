#include "frontpanel/link/InstrumentLink.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "frontpanel/link/AnswerText.h"

namespace frontpanel {

namespace {

// The hand-back command carries its terminating zero, as the counter's firmware expects
// the same bytes the original suite sent.
constexpr char kLocalCommand[] = "syst:comm:rlst loc";
constexpr ViUInt32 kLocalCommandBytes = sizeof kLocalCommand;  // 18 characters and the zero

// GPIB answers are read whole so that nothing of a long answer is left in the counter's
// output queue to be taken for the next answer.
constexpr std::size_t kGpibReadBytes = 0xFFFFF;

const ViByte* BytesOf(const std::string& text) {
  return reinterpret_cast<const ViByte*>(text.data());
}

}  // namespace

InstrumentLink::InstrumentLink(visa::Library& library, sys::Prompter& prompter,
                               sys::Clock& clock, DeviceListView& deviceList)
    : m_library(library), m_prompter(prompter), m_clock(clock), m_deviceList(deviceList) {
  m_gpibSessions.fill(kNoSession);
  m_usbSessions.fill(kNoSession);
}

InstrumentLink::~InstrumentLink() { CloseSessions(); }

void InstrumentLink::SetWaitCursor(std::function<void()> show, std::function<void()> restore) {
  m_showWaitCursor = std::move(show);
  m_restoreCursor = std::move(restore);
}

void InstrumentLink::WriteCommand(const std::string& command) {
  m_lastCommand = command;
  m_lastAnswer.clear();
  if (m_currentKind == InterfaceKind::Gpib) {
    WriteGpib(command);
    return;
  }
  // A failed write is not reported here: it shows up at the next read, which then clears
  // the device and ends the run.
  ViUInt32 written = 0;
  m_library.viWrite(m_currentSession, BytesOf(command), static_cast<ViUInt32>(command.size()),
                    &written);
}

void InstrumentLink::WriteGpib(const std::string& command) {
  ViUInt32 written = 0;
  m_library.viWrite(m_currentSession, BytesOf(command), static_cast<ViUInt32>(command.size()),
                    &written);
}

std::string InstrumentLink::ReadAnswer() {
  if (m_currentKind == InterfaceKind::Gpib) {
    m_lastAnswer = ReadGpib();
    return m_lastAnswer;
  }
  // One byte of the 64-byte answer buffer is kept for the terminating zero, so a longer
  // answer ends with the filled-count warning and is reported like any other failure.
  std::array<ViByte, kAnswerLimit + 1> buffer{};
  ViUInt32 returned = 0;
  const ViStatus status =
      m_library.viRead(m_currentSession, buffer.data(), kAnswerLimit, &returned);
  m_lastAnswer = AnswerText(buffer.data(), returned, kAnswerLimit);
  if (status != VI_SUCCESS) {
    ReportReadFailure(status);
  }
  return m_lastAnswer;
}

std::string InstrumentLink::ReadGpib() {
  std::vector<ViByte> readBuffer;
  try {
    readBuffer.assign(kGpibReadBytes, 0);
  } catch (const std::bad_alloc&) {
    ShowError("Insufficient memory available(viRead).");
    return m_lastAnswer;
  }
  m_library.viSetAttribute(m_currentSession, VI_ATTR_TMO_VALUE,
                           static_cast<ViAttrState>(m_ioTimeoutMs));
  ViUInt32 returned = 0;
  const ViStatus status = m_library.viRead(m_currentSession, readBuffer.data(),
                                           static_cast<ViUInt32>(readBuffer.size()), &returned);
  if (returned == 0) {
    ReportReadFailure(status);
    return {};
  }
  return AnswerText(readBuffer.data(), returned, kAnswerLimit);
}

void InstrumentLink::ReportReadFailure(ViStatus status) {
  std::array<ViChar, VI_FIND_BUFLEN> description{};
  m_library.viStatusDesc(m_currentSession, status, description.data());
  description.back() = '\0';
  m_library.viClear(m_currentSession);
  if (m_stopAcquisition) {
    m_stopAcquisition();
  }
  ShowError(description.data());
}

void InstrumentLink::ShowError(const std::string& text) {
  m_prompter.MessageBox(text, m_caption, sys::MB_OK | sys::MB_ICONERROR);
}

ViSession& InstrumentLink::SlotOf(const InstrumentEntry& entry) {
  if (entry.kind == InterfaceKind::Gpib) {
    return m_gpibSessions.at(static_cast<std::size_t>(entry.index));
  }
  return m_usbSessions.at(static_cast<std::size_t>(entry.index));
}

void InstrumentLink::ReleaseInstruments() {
  for (std::size_t row = 0; row < m_instruments.size(); ++row) {
    ViSession& slot = SlotOf(m_instruments[row]);
    if (slot != kNoSession) {
      if (m_instruments[row].kind == InterfaceKind::Usb) {
        ViUInt32 written = 0;
        m_library.viWrite(slot, reinterpret_cast<const ViByte*>(kLocalCommand),
                          kLocalCommandBytes, &written);
      } else {
        m_library.viGpibControlREN(slot, VI_GPIB_REN_ADDRESS_GTL);
      }
      slot = kNoSession;
    }
    if (m_consoleTable != nullptr && row < ConsoleDeviceTable::kRows) {
      m_consoleTable->m_rowSessions[row] = kNoSession;
    }
  }
  m_currentSession = kNoSession;
}

void InstrumentLink::ForgetSession(ViSession session) {
  const auto found = std::find(m_openSessions.begin(), m_openSessions.end(), session);
  if (found != m_openSessions.end()) {
    m_library.viClose(session);
    m_openSessions.erase(found);
  }
}

void InstrumentLink::CloseSessions() {
  for (const ViSession session : m_openSessions) {
    m_library.viClose(session);
  }
  m_openSessions.clear();
  for (ViSession* rm : {&m_gpibRm, &m_usbRm}) {
    if (*rm != VI_NULL) {
      m_library.viClose(*rm);
      *rm = VI_NULL;
    }
  }
  m_gpibFindList = VI_NULL;
  m_gpibSessions.fill(kNoSession);
  m_usbSessions.fill(kNoSession);
  m_currentSession = kNoSession;
}

}  // namespace frontpanel
