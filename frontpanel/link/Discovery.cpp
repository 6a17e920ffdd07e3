// Discovery and identification of the counters: the searches that fill the session
// tables, the identification of each instrument and the device list built from it.

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <vector>

#include "frontpanel/link/AnswerText.h"
#include "frontpanel/link/InstrumentLabel.h"
#include "frontpanel/link/InstrumentLink.h"

namespace frontpanel {

namespace {

constexpr const char* kGpibExpression = "GPIB[0-9]*::?*INSTR";
constexpr const char* kUsbHexExpression = "USB[0-9]*::0x1FBB::0x0F0A::?*INSTR";
constexpr const char* kUsbDecimalExpression = "USB[0-9]*::8123::3850::?*INSTR";

constexpr char kIdentifyQuery[] = "*IDN?\n";
// The counter needs a moment between the query and the read of its identification.
constexpr std::chrono::milliseconds kIdentifyWait{30};
// Identification buffers: USB reads fit a 100-byte buffer with its terminating zero; GPIB
// reads take up to 64 KiB so that no rest of the answer stays queued in the instrument.
constexpr std::size_t kUsbIdentifyBuffer = 100;
constexpr std::size_t kGpibIdentifyBuffer = 65536;

}  // namespace

ViSession InstrumentLink::OpenInstrument(ViSession rm, const char* resource) {
  ViSession session = VI_NULL;
  // A resource that cannot be opened (busy, gone since the search) gets no row: a row would
  // send the user's commands to a handle the library never gave out.
  if (m_library.viOpen(rm, resource, VI_NULL, VI_NULL, &session) < VI_SUCCESS) {
    return kNoSession;
  }
  m_openSessions.push_back(session);
  m_library.viSetAttribute(session, VI_ATTR_TMO_VALUE, static_cast<ViAttrState>(m_ioTimeoutMs));
  return session;
}

int InstrumentLink::FindGpibInstruments() {
  if (m_gpibRm != VI_NULL) {
    m_library.viClose(m_gpibRm);
  }
  m_gpibRm = VI_NULL;
  m_gpibFindList = VI_NULL;
  m_gpibCount = 0;

  ViSession rm = VI_NULL;
  if (m_library.viOpenDefaultRM(&rm) < VI_SUCCESS) {
    return 0;
  }
  m_gpibRm = rm;
  std::array<ViChar, VI_FIND_BUFLEN> resource{};
  ViUInt32 count = 0;
  if (m_library.viFindRsrc(m_gpibRm, kGpibExpression, &m_gpibFindList, &count,
                           resource.data()) < VI_SUCCESS) {
    m_library.viClose(m_gpibRm);
    m_gpibRm = VI_NULL;
    m_gpibFindList = VI_NULL;
    return 0;
  }
  m_gpibCount = static_cast<std::int32_t>(count);

  // The first resource found takes the highest slot. Beyond the table's 30 slots the
  // remaining resources are left unopened.
  const ViUInt32 taken = std::min<ViUInt32>(count, kGpibSlots);
  int added = 0;
  for (ViUInt32 i = 0; i < taken; ++i) {
    resource.back() = '\0';
    const auto index = static_cast<std::int32_t>(taken - 1 - i);
    const ViSession session = OpenInstrument(m_gpibRm, resource.data());
    if (session != kNoSession) {
      m_gpibSessions[static_cast<std::size_t>(index)] = session;
      m_instruments.push_back(InstrumentEntry{InterfaceKind::Gpib, index, resource.data()});
      ++added;
    }
    if (i + 1 < taken && m_library.viFindNext(m_gpibFindList, resource.data()) < VI_SUCCESS) {
      break;
    }
  }
  return added;
}

int InstrumentLink::FindUsbInstruments() {
  if (m_usbRm != VI_NULL) {
    m_library.viClose(m_usbRm);
    m_usbRm = VI_NULL;
  }
  ViSession rm = VI_NULL;
  if (m_library.viOpenDefaultRM(&rm) < VI_SUCCESS) {
    return 0;
  }
  std::array<ViChar, VI_FIND_BUFLEN> resource{};
  ViFindList list = VI_NULL;
  ViUInt32 count = 0;
  if (m_library.viFindRsrc(rm, kUsbHexExpression, &list, &count, resource.data()) <
          VI_SUCCESS &&
      m_library.viFindRsrc(rm, kUsbDecimalExpression, &list, &count, resource.data()) <
          VI_SUCCESS) {
    m_library.viClose(rm);
    return 0;
  }
  m_usbRm = rm;

  // Beyond the table's 128 slots the remaining resources are left unopened.
  const ViUInt32 taken = std::min<ViUInt32>(count, kUsbSlots);
  int added = 0;
  for (ViUInt32 i = 0; i < taken; ++i) {
    resource.back() = '\0';
    const ViSession session = OpenInstrument(m_usbRm, resource.data());
    if (session != kNoSession) {
      m_usbSessions[static_cast<std::size_t>(added)] = session;
      // The session is opened with the name as found; the list keeps the hexadecimal form.
      std::string text = HexFormOfDecimalUsbResource(resource.data()).value_or(resource.data());
      m_instruments.push_back(InstrumentEntry{InterfaceKind::Usb, added, std::move(text)});
      ++added;
    }
    if (i + 1 < taken && m_library.viFindNext(list, resource.data()) < VI_SUCCESS) {
      break;
    }
  }
  m_library.viClose(list);
  return added;
}

std::string InstrumentLink::Identify(const InstrumentEntry& entry, bool* ok) {
  const ViSession session = SlotOf(entry);
  ViUInt32 written = 0;
  m_library.viWrite(session, reinterpret_cast<const ViByte*>(kIdentifyQuery),
                    sizeof kIdentifyQuery - 1, &written);
  m_clock.SleepFor(kIdentifyWait);

  // The read status is not examined: a silent instrument gives an empty answer and keeps
  // its row.
  ViUInt32 returned = 0;
  if (entry.kind == InterfaceKind::Usb) {
    std::array<ViByte, kUsbIdentifyBuffer> buffer{};
    m_library.viRead(session, buffer.data(), kUsbIdentifyBuffer - 1, &returned);
    return AnswerText(buffer.data(), returned, kUsbIdentifyBuffer - 1);
  }
  std::vector<ViByte> buffer;
  try {
    buffer.assign(kGpibIdentifyBuffer, 0);
  } catch (const std::bad_alloc&) {
    *ok = false;
    return {};
  }
  m_library.viSetAttribute(session, VI_ATTR_TMO_VALUE, static_cast<ViAttrState>(m_ioTimeoutMs));
  m_library.viRead(session, buffer.data(), kGpibIdentifyBuffer, &returned);
  return AnswerText(buffer.data(), returned, kGpibIdentifyBuffer - 1);
}

void InstrumentLink::DiscoverInstruments() {
  m_instrumentCount = 0;
  // GPIB first: its instruments take the first rows.
  const int gpibFound = FindGpibInstruments();
  m_instrumentCount = gpibFound + FindUsbInstruments();
  if (m_consoleTable != nullptr) {
    m_consoleTable->m_rowCount = m_instrumentCount;
  }
  if (m_deviceCountTarget != nullptr) {
    *m_deviceCountTarget = m_instrumentCount;
  }

  if (m_instrumentCount < 1) {
    m_currentSession = kNoSession;
    m_deviceList.EnableList(false);
    m_deviceList.AddRow("Device Not Found");
  } else {
    std::vector<std::string> labels;
    for (std::size_t row = 0; row < m_instruments.size(); ++row) {
      const InstrumentEntry& entry = m_instruments[row];
      bool ok = true;
      const std::string answer = Identify(entry, &ok);
      if (!ok) {
        // Every instrument keeps its row, so that row n still names entry n; without its
        // identification it is labelled like a silent instrument.
        ShowError("Insufficient memory available(viRead).");
      }
      labels.push_back(BuildInstrumentLabel(answer, entry.text));
      m_deviceList.AddRow(labels.back());
      if (m_consoleTable != nullptr && row < ConsoleDeviceTable::kRows) {
        m_consoleTable->m_rowSessions[row] = SlotOf(entry);
        m_consoleTable->m_rowKinds[row] = static_cast<std::int16_t>(entry.kind);
      }
    }
    m_deviceList.EnableList(true);
    m_deviceList.SelectRow(0);
    SelectInstrument(0);

    if (m_consoleTable != nullptr) {
      m_consoleTable->m_rowLabels.fill({});
      for (std::size_t row = 0; row < labels.size() && row < ConsoleDeviceTable::kRows; ++row) {
        m_consoleTable->m_rowLabels[row] = labels[row];
      }
    }
    int widest = 0;
    for (const std::string& label : labels) {
      widest = std::max(widest, m_deviceList.TextWidth(label));
    }
    m_deviceList.SetHorizontalExtent(widest);
  }
  if (m_updateControls) {
    m_updateControls();
  }
}

void InstrumentLink::SelectInstrument(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_instruments.size()) {
    return;
  }
  const InstrumentEntry& entry = m_instruments[static_cast<std::size_t>(row)];
  m_currentSession = SlotOf(entry);
  m_currentKind = entry.kind;
}

void InstrumentLink::OnRefresh() {
  if (m_showWaitCursor) {
    m_showWaitCursor();
  }
  m_deviceList.ClearRows();
  for (const InstrumentEntry& entry : m_instruments) {
    ViSession& slot = SlotOf(entry);
    ForgetSession(slot);
    slot = kNoSession;
  }
  m_instruments.clear();
  if (m_consoleTable != nullptr) {
    m_consoleTable->m_rowKinds.fill(-1);
  }
  DiscoverInstruments();
  if (m_restoreCursor) {
    m_restoreCursor();
  }
}

}  // namespace frontpanel
