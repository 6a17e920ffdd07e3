#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/link/LinkTypes.h"
#include "system/Clock.h"
#include "system/Prompter.h"
#include "visa/Library.h"

namespace frontpanel {

// The front panel's connection to its counters: one VISA session per instrument found,
// the current instrument that commands and queries go to, discovery and identification,
// and the hand-back to local control at the end. Single-threaded: every call blocks for at
// most the I/O time-out, as the panel's handlers expect.
//
// The panel owns one for its life:
//   InstrumentLink link(library, prompter, clock, deviceList);
//   link.SetConsoleTable(&consoleDlg.Table());      // when the console exists
//   link.SetDeviceCountTarget(&settingDlg.m_deviceCount);
//   link.SetStopAcquisition([&] { StopRun(); });
//   link.DiscoverInstruments();
//   ... link.WriteCommand("fetch?\n"); link.ReadAnswer(); ...
//   link.ReleaseInstruments();                       // window destroyed
//   link.CloseSessions();
class InstrumentLink {
 public:
  static constexpr int kGpibSlots = 30;
  static constexpr int kUsbSlots = 128;
  static constexpr std::int32_t kDefaultIoTimeoutMs = 15000;
  // A USB answer keeps at most this many characters: the 64-byte answer buffer less its
  // terminating zero.
  static constexpr std::size_t kAnswerLimit = 63;

  InstrumentLink(visa::Library& library, sys::Prompter& prompter, sys::Clock& clock,
                 DeviceListView& deviceList);
  ~InstrumentLink();
  InstrumentLink(const InstrumentLink&) = delete;
  InstrumentLink& operator=(const InstrumentLink&) = delete;

  // --- seams the panel wires; each may stay unset ---
  void SetConsoleTable(ConsoleDeviceTable* table) { m_consoleTable = table; }
  void SetDeviceCountTarget(int* deviceCount) { m_deviceCountTarget = deviceCount; }
  // The acquisition's stop sequence, run after a failed read (before the message shows).
  void SetStopAcquisition(std::function<void()> stop) { m_stopAcquisition = std::move(stop); }
  // Wait cursor around Refresh: `show` before the work, `restore` after it.
  void SetWaitCursor(std::function<void()> show, std::function<void()> restore);
  // Transfers the dialog's data to its controls at the end of a discovery.
  void SetUpdateControls(std::function<void()> update) { m_updateControls = std::move(update); }
  // Caption of the messages about instrument I/O and memory.
  void SetMessageCaption(std::string caption) { m_caption = std::move(caption); }

  // --- message I/O on the current instrument ---
  void WriteCommand(const std::string& command);
  std::string ReadAnswer();
  void WriteGpib(const std::string& command);
  // The answer of a GPIB read, or "" when nothing arrived (the failure is then reported).
  std::string ReadGpib();

  // --- discovery ---
  // Runs once at panel initialisation; OnRefresh runs it again after closing the sessions
  // of the previous discovery.
  void DiscoverInstruments();
  int FindGpibInstruments();
  int FindUsbInstruments();
  void SelectInstrument(int row);
  void OnRefresh();

  // --- end of the panel ---
  // Hands every instrument back to local control; the sessions stay open.
  void ReleaseInstruments();
  // Closes every session, find list and resource manager this link opened. Idempotent;
  // also run by the destructor.
  void CloseSessions();

  // --- link state, read by the panel and its dialogs ---
  std::int32_t m_ioTimeoutMs = kDefaultIoTimeoutMs;
  std::array<ViSession, kGpibSlots> m_gpibSessions;  // kNoSession where empty
  ViSession m_gpibRm = VI_NULL;
  ViFindList m_gpibFindList = VI_NULL;
  std::int32_t m_gpibCount = 0;
  ViSession m_currentSession = kNoSession;
  std::array<ViSession, kUsbSlots> m_usbSessions;  // kNoSession where empty
  std::vector<InstrumentEntry> m_instruments;
  std::int32_t m_instrumentCount = 0;
  InterfaceKind m_currentKind = InterfaceKind::Usb;
  std::string m_lastCommand;
  std::string m_lastAnswer;

 private:
  ViSession& SlotOf(const InstrumentEntry& entry);
  ViSession OpenInstrument(ViSession rm, const char* resource);
  std::string Identify(const InstrumentEntry& entry, bool* ok);
  void ReportReadFailure(ViStatus status);
  void ShowError(const std::string& text);
  void ForgetSession(ViSession session);

  visa::Library& m_library;
  sys::Prompter& m_prompter;
  sys::Clock& m_clock;
  DeviceListView& m_deviceList;
  ConsoleDeviceTable* m_consoleTable = nullptr;
  int* m_deviceCountTarget = nullptr;
  std::function<void()> m_stopAcquisition;
  std::function<void()> m_showWaitCursor;
  std::function<void()> m_restoreCursor;
  std::function<void()> m_updateControls;
  std::string m_caption = "Q3850C_AP";
  // The USB search's resource manager, kept until the next USB search or the end.
  ViSession m_usbRm = VI_NULL;
  // Every instrument session opened and not yet closed, so the end of the panel can close
  // them after the hand-back has cleared the tables.
  std::vector<ViSession> m_openSessions;
};

}  // namespace frontpanel
