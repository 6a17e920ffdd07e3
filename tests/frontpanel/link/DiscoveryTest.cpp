/*
 * Checks instrument discovery in InstrumentLink against a scripted VISA library: which search
 * results become sessions, list rows and console table entries, and in what order. A test scripts
 * find results and identification answers on the fake, calls DiscoverInstruments or OnRefresh,
 * then reads back the recorded list view, the link's own members and the log of library calls.
 * Scripting has to come first, because the answers are consumed while discovery runs. The
 * parameterised cases cover labels and slot numbers; the single tests cover timing, buffer limits,
 * selection, refresh, full session tables and failures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frontpanel/link/InstrumentLink.h"
#include "system/Clock.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/link/LinkTestSupport.h"
#include "visa/testing/FakeLibrary.h"

namespace frontpanel {
namespace {

using visa::testing::Call;
using visa::testing::FakeLibrary;

constexpr const char* kGpibExpression = "GPIB[0-9]*::?*INSTR";
constexpr const char* kUsbHexExpression = "USB[0-9]*::0x1FBB::0x0F0A::?*INSTR";
// The same two ids as in the hexadecimal expression, in base ten: 0x1FBB is 8123 and 0x0F0A is
// 3850. Names are matched as text, so the hexadecimal expression does not find names spelled this
// way.
constexpr const char* kUsbDecimalExpression = "USB[0-9]*::8123::3850::?*INSTR";

// Labels take the model from the second comma-separated field. The address or serial in a row
// comes from the resource name instead, so the serial passed here does not show in the expected
// rows.
std::string Identity(const std::string& serial) { return "ZORVELIN,Q3850C," + serial + ",1.02\n"; }

class DiscoveryTest : public ::testing::Test {
 protected:
  // Scripts the three searches and one identification answer per resource (none for a
  // resource mapped to nullptr: that instrument stays silent).
  void Attach(std::vector<std::string> gpib, std::vector<std::string> usbHex,
              std::vector<std::string> usbDecimal = {},
              std::map<std::string, std::string> answers = {}) {
    // An empty list is scripted as well, so a search that should find nothing still has a defined
    // result.
    m_fake.ExpectFind(kGpibExpression, gpib);
    m_fake.ExpectFind(kUsbHexExpression, usbHex);
    m_fake.ExpectFind(kUsbDecimalExpression, usbDecimal);
    for (const auto* list : {&gpib, &usbHex, &usbDecimal}) {
      for (const std::string& resource : *list) {
        const auto answer = answers.find(resource);
        if (answer == answers.end()) {
          // The default serial is the first eight characters of the resource name, for example
          // "GPIB0::5" for "GPIB0::5::INSTR". It merely has to fill the third field, since the
          // labels do not use it.
          m_fake.OnRead(m_fake.SessionFor(resource), Identity(resource.substr(0, 8)));
        } else if (!answer->second.empty()) {
          m_fake.OnRead(m_fake.SessionFor(resource), answer->second);
        }
      }
    }
  }

  std::vector<InstrumentEntry> Entries() const { return m_link.m_instruments; }

  FakeLibrary m_fake;
  sys::testing::RecordingPrompter m_prompter;
  sys::ManualClock m_clock;
  testing::RecordingListView m_list;
  ConsoleDeviceTable m_console;
  // A value no count can take, so the check for 0 in the NothingFound case proves that discovery
  // wrote to the target.
  int m_deviceCount = -7;
  // Declared last because it is built from references to the members above. Members are destroyed
  // in reverse order, so the link goes first and can still close its sessions through m_fake.
  InstrumentLink m_link{m_fake, m_prompter, m_clock, m_list};
};

struct DiscoveryCase {
  const char* name;
  std::vector<std::string> gpib;
  std::vector<std::string> usbHex;
  std::vector<std::string> usbDecimal;
  std::map<std::string, std::string> answers;  // "" = silent instrument
  std::vector<std::string> rows;
  // The kind, the slot in that kind's session table and the stored resource name. For USB names
  // found in decimal form, the stored name differs from the one found.
  std::vector<InstrumentEntry> entries;
};

class DiscoveryTableTest : public DiscoveryTest,
                           public ::testing::WithParamInterface<DiscoveryCase> {};

// Runs one discovery with a console table and a count target attached, then compares the list, the
// stored entries and the three counts. The counts must agree with each other as well as with the
// case. An empty result still leaves one placeholder row, which is why the counts are compared
// with the entries and not with the rows.
TEST_P(DiscoveryTableTest, ListsEveryInstrumentInDiscoveryOrder) {
  const DiscoveryCase& c = GetParam();
  Attach(c.gpib, c.usbHex, c.usbDecimal, c.answers);
  m_link.SetConsoleTable(&m_console);
  m_link.SetDeviceCountTarget(&m_deviceCount);

  m_link.DiscoverInstruments();

  EXPECT_EQ(m_list.rows, c.rows);
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(m_link.m_instrumentCount, static_cast<int>(c.entries.size()));
  EXPECT_EQ(m_console.m_rowCount, static_cast<int>(c.entries.size()));
  EXPECT_EQ(m_deviceCount, static_cast<int>(c.entries.size()));
  EXPECT_TRUE(m_prompter.Prompts().empty());
  if (c.entries.empty()) {
    EXPECT_FALSE(m_list.enabled);
    // With nothing found there is no row to select, so the placeholder must not leave a current
    // session behind.
    EXPECT_EQ(m_link.m_currentSession, kNoSession);
    return;
  }
  // Row 0 is selected and current; its session was opened with the name as found.
  EXPECT_TRUE(m_list.enabled);
  EXPECT_EQ(m_list.selected, 0);
  const std::vector<Call> opens = m_fake.CallsTo("viOpen");
  ASSERT_FALSE(opens.empty());
  // The session is looked up by the name passed to the first viOpen and not by the entry's text.
  // In the DecimalUsb case the entry holds the rewritten 0X1FBB form, while the session belongs to
  // the name with 8123 in it.
  EXPECT_EQ(m_link.m_currentSession, m_fake.SessionFor(opens.front().text));
  EXPECT_EQ(m_link.m_currentKind, c.entries.front().kind);
}

// GPIB slots count down and USB slots count up: three GPIB resources get 2, 1, 0 in find order,
// while two USB resources get 0, 1. A slot number therefore identifies an instrument only together
// with its kind, as in GpibBeforeUsb, where both entries have slot 0. In LabelsFromIdentification,
// an answer with a single comma gives "Unknow Model" and a silent instrument gives "Unknow
// Manufacture", yet both keep their row and session.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryTableTest,
    ::testing::Values(
        DiscoveryCase{"NothingFound", {}, {}, {}, {}, {"Device Not Found"}, {}},
        // The first GPIB resource found takes the highest slot and the first row.
        DiscoveryCase{"GpibIndexOrder",
                      {"GPIB0::5::INSTR", "GPIB0::9::INSTR"},
                      {},
                      {},
                      {},
                      {"Q3850C--GPIB--5", "Q3850C--GPIB--9"},
                      {{InterfaceKind::Gpib, 1, "GPIB0::5::INSTR"},
                       {InterfaceKind::Gpib, 0, "GPIB0::9::INSTR"}}},
        DiscoveryCase{"GpibBeforeUsb",
                      {"GPIB0::22::INSTR"},
                      {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR"},
                      {},
                      {{"USB0::0x1FBB::0x0F0A::Q385000042::INSTR", Identity("Q385000042")}},
                      {"Q3850C--GPIB--22", "Q3850C--USBTMC--Q385000042"},
                      {{InterfaceKind::Gpib, 0, "GPIB0::22::INSTR"},
                       {InterfaceKind::Usb, 0, "USB0::0x1FBB::0x0F0A::Q385000042::INSTR"}}},
        DiscoveryCase{"LabelsFromIdentification",
                      {"GPIB0::1::INSTR", "GPIB0::2::INSTR", "GPIB0::3::INSTR"},
                      {},
                      {},
                      {{"GPIB0::1::INSTR", "zorvelin,q3850c,sn,1\n"},
                       {"GPIB0::2::INSTR", "ZORVELIN,Q3850C\n"},
                       {"GPIB0::3::INSTR", ""}},
                      {"Q3850C--GPIB--1", "Unknow Model--GPIB--2", "Unknow Manufacture--GPIB--3"},
                      {{InterfaceKind::Gpib, 2, "GPIB0::1::INSTR"},
                       {InterfaceKind::Gpib, 1, "GPIB0::2::INSTR"},
                       {InterfaceKind::Gpib, 0, "GPIB0::3::INSTR"}}},
        DiscoveryCase{"SecondaryAddress",
                      {"GPIB0::22::5::INSTR"},
                      {},
                      {},
                      {},
                      {"Q3850C--GPIB--22::5"},
                      {{InterfaceKind::Gpib, 0, "GPIB0::22::5::INSTR"}}},
        // Only when nothing answers to the hexadecimal ids is the decimal form searched;
        // its names are listed in the hexadecimal form.
        DiscoveryCase{"DecimalUsb",
                      {},
                      {},
                      {"USB0::8123::3850::Q385012345::INSTR", "USB0::8123::3850::Q385012346::INSTR"},
                      {},
                      {"Q3850C--USBTMC--Q385012345", "Q3850C--USBTMC--Q385012346"},
                      {{InterfaceKind::Usb, 0, "USB0::0X1FBB::0X0F0A::Q385012345::INSTR"},
                       {InterfaceKind::Usb, 1, "USB0::0X1FBB::0X0F0A::Q385012346::INSTR"}}}),
    [](const auto& param) { return std::string(param.param.name); });

// Follows the library calls and the clock for one instrument of each kind. The manual clock makes
// the wait exact: 60 ms in total for the two instruments.
TEST_F(DiscoveryTest, IdentifiesEachInstrumentWithAQueryAWaitAndABoundedRead) {
  Attach({"GPIB0::5::INSTR"}, {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR"});
  const ViSession gpib = m_fake.SessionFor("GPIB0::5::INSTR");
  const ViSession usb = m_fake.SessionFor("USB0::0x1FBB::0x0F0A::Q385000042::INSTR");
  // Taken before discovery so that the difference below covers just the waits made during it.
  const auto start = m_clock.Now();

  m_link.DiscoverInstruments();

  EXPECT_EQ(m_fake.WrittenTo(gpib), std::vector<std::string>{"*IDN?\n"});
  EXPECT_EQ(m_fake.WrittenTo(usb), std::vector<std::string>{"*IDN?\n"});
  EXPECT_EQ(m_clock.Now() - start, std::chrono::milliseconds(60));
  for (const ViSession session : {gpib, usb}) {
    EXPECT_EQ(m_fake.AttributeOf(session, VI_ATTR_TMO_VALUE), 15000u);
  }
  // USB: a 100-byte buffer less its terminator; GPIB: the time-out again right before a
  // read of up to 64 KiB.
  std::vector<std::pair<std::string, ViUInt32>> sequence;
  // Keeps reads and time-out settings alone, with the byte count for reads and 0 for the settings,
  // so the order of the two can be compared in one list.
  for (const Call& call : m_fake.Calls()) {
    if (call.function == "viRead" || call.function == "viSetAttribute") {
      sequence.emplace_back(call.function, call.function == "viRead" ? call.count : 0u);
    }
  }
  // All three settings come before the first read, so the USB session already has its time-out
  // when the GPIB instrument is identified. The GPIB read, recognisable by its 65536 bytes,
  // precedes the USB read of 99.
  const std::vector<std::pair<std::string, ViUInt32>> expected{
      {"viSetAttribute", 0}, {"viSetAttribute", 0}, {"viSetAttribute", 0},
      {"viRead", 65536},     {"viRead", 99}};
  EXPECT_EQ(sequence, expected);
}

TEST_F(DiscoveryTest, OverlongUsbIdentificationIsCutToItsBuffer) {
  const std::string resource = "USB0::0x1FBB::0x0F0A::Q385000042::INSTR";
  // The answer is 16 + 200 = 216 bytes long. Both commas lie within the first 16, so the 99 bytes
  // that are read still yield the model.
  Attach({}, {resource}, {}, {{resource, "ZORVELIN,Q3850C," + std::string(200, 'x')}});
  m_link.DiscoverInstruments();
  EXPECT_EQ(m_list.rows, std::vector<std::string>{"Q3850C--USBTMC--Q385000042"});
  EXPECT_EQ(m_fake.CallsTo("viRead").at(0).transferred, 99u);
}

// Three GPIB and two USB instruments make five rows. The loop compares the first four console rows
// with the list, while the row count must still be five.
TEST_F(DiscoveryTest, FillsTheConsoleTableAndMeasuresTheWidestRow) {
  Attach({"GPIB0::1::INSTR", "GPIB0::12::INSTR", "GPIB0::3::INSTR"},
         {"USB0::0x1FBB::0x0F0A::Q385000041::INSTR", "USB0::0x1FBB::0x0F0A::Q385000042::INSTR"},
         {},
         {{"USB0::0x1FBB::0x0F0A::Q385000041::INSTR", Identity("a")},
          {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR", Identity("b")}});
  // Row 3 is the first USB instrument, after GPIB rows 0 to 2. The old text there must be
  // overwritten, which the check after the loop confirms.
  m_console.m_rowLabels[3] = "stale";
  m_link.SetConsoleTable(&m_console);

  m_link.DiscoverInstruments();

  ASSERT_EQ(m_list.rows.size(), 5u);
  EXPECT_EQ(m_console.m_rowCount, 5);
  for (std::size_t row = 0; row < 4; ++row) {
    const InstrumentEntry& entry = m_link.m_instruments[row];
    EXPECT_EQ(m_console.m_rowLabels[row], m_list.rows[row]);
    EXPECT_EQ(m_console.m_rowKinds[row], static_cast<std::int16_t>(entry.kind));
    // The entry's index is valid only in the table of its own kind, so the kind decides which
    // table is consulted.
    const ViSession expected = entry.kind == InterfaceKind::Gpib
                                   ? m_link.m_gpibSessions[static_cast<std::size_t>(entry.index)]
                                   : m_link.m_usbSessions[static_cast<std::size_t>(entry.index)];
    EXPECT_EQ(m_console.m_rowSessions[row], expected);
  }
  EXPECT_EQ(m_console.m_rowLabels[3], "Q3850C--USBTMC--Q385000041");
  // The USB labels have 26 characters and the longest GPIB label, "Q3850C--GPIB--12", has 16. At 7
  // units a character the extent is 182.
  EXPECT_EQ(m_list.extent, 7 * static_cast<int>(std::string("Q3850C--USBTMC--Q385000041").size()));
}

TEST_F(DiscoveryTest, SelectInstrumentFollowsTheRowAndIgnoresRowsBeyondTheList) {
  Attach({"GPIB0::5::INSTR"}, {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR"});
  m_link.DiscoverInstruments();
  const ViSession usb = m_fake.SessionFor("USB0::0x1FBB::0x0F0A::Q385000042::INSTR");

  m_link.SelectInstrument(1);
  EXPECT_EQ(m_link.m_currentSession, usb);
  EXPECT_EQ(m_link.m_currentKind, InterfaceKind::Usb);
  // Two rows exist, so 2 is the first index past the end and -1 lies before the start. Neither may
  // change the session or the kind selected by the call above.
  for (const int row : {2, -1}) {
    m_link.SelectInstrument(row);
    EXPECT_EQ(m_link.m_currentSession, usb);
    EXPECT_EQ(m_link.m_currentKind, InterfaceKind::Usb);
  }
}

TEST_F(DiscoveryTest, RefreshClosesTheOldSessionsAndListsEachInstrumentOnce) {
  Attach({"GPIB0::5::INSTR"}, {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR"});
  m_link.SetConsoleTable(&m_console);
  m_link.DiscoverInstruments();
  const ViSession gpib = m_fake.SessionFor("GPIB0::5::INSTR");
  const ViSession usb = m_fake.SessionFor("USB0::0x1FBB::0x0F0A::Q385000042::INSTR");
  std::vector<std::string> cursor;
  m_link.SetWaitCursor([&] { cursor.push_back("wait"); }, [&] { cursor.push_back("restore"); });
  m_link.SetUpdateControls([&] { cursor.push_back("update"); });
  // The first discovery has used up the earlier answers. Without new ones both instruments would
  // be silent on refresh and their rows would read "Unknow Manufacture".
  m_fake.OnRead(gpib, Identity("g"));
  m_fake.OnRead(usb, Identity("u"));

  m_link.OnRefresh();

  EXPECT_EQ(m_list.rows,
            (std::vector<std::string>{"Q3850C--GPIB--5", "Q3850C--USBTMC--Q385000042"}));
  EXPECT_EQ(m_link.m_instruments.size(), 2u);
  EXPECT_EQ(m_link.m_instrumentCount, 2);
  // The controls are updated while the wait cursor is still shown, and the cursor is restored
  // last.
  EXPECT_EQ(cursor, (std::vector<std::string>{"wait", "update", "restore"}));
  // Each old session was closed once, before the new search opened its resource manager.
  const std::vector<Call> calls = m_fake.Calls();
  // The first discovery opens two resource managers, one for each interface. The third
  // viOpenDefaultRM call in the log is therefore the first one made by the refresh, and the next
  // two searches step forward to it.
  const auto newSearch = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
    return call.function == "viOpenDefaultRM";
  });
  const auto secondSearch = std::find_if(std::next(newSearch, 1), calls.end(),
                                         [](const Call& call) {
                                           return call.function == "viOpenDefaultRM";
                                         });
  const auto refreshSearch = std::find_if(std::next(secondSearch, 1), calls.end(),
                                          [](const Call& call) {
                                            return call.function == "viOpenDefaultRM";
                                          });
  for (const ViSession session : {gpib, usb}) {
    const auto closesOf = [session](const Call& call) {
      return call.function == "viClose" && call.object == session;
    };
    // The fake gives a resource the same session value when it is opened again, so a second close
    // of that value would be counted here too.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), closesOf), 1);
    EXPECT_LT(std::find_if(calls.begin(), calls.end(), closesOf), refreshSearch);
    EXPECT_TRUE(m_fake.IsOpen(session));  // the same resource, opened again
  }
  EXPECT_EQ(m_console.m_rowKinds[0], static_cast<std::int16_t>(InterfaceKind::Gpib));
  // Two instruments fill rows 0 and 1; the row after them carries -1 as its kind.
  EXPECT_EQ(m_console.m_rowKinds[2], -1);
}

TEST_F(DiscoveryTest, ResourcesBeyondTheSessionTablesAreLeftUnopened) {
  std::vector<std::string> gpib;
  // Addresses 1 to 15 go on board 0 and 16 to 31 on board 1 as 0 to 15, which gives 31 distinct
  // names: 16 becomes "GPIB1::0::INSTR" and 31 becomes "GPIB1::15::INSTR".
  for (int address = 1; address <= 31; ++address) {
    gpib.push_back("GPIB" + std::to_string(address / 16) + "::" + std::to_string(address % 16) +
                   "::INSTR");
  }
  std::vector<std::string> usb;
  for (int serial = 0; serial < 130; ++serial) {
    // Adding 10000 keeps the serials at equal length, from Q385010000 to Q385010129.
    usb.push_back("USB0::0x1FBB::0x0F0A::Q3850" + std::to_string(10000 + serial) + "::INSTR");
  }
  Attach(gpib, usb);
  m_link.SetConsoleTable(&m_console);

  m_link.DiscoverInstruments();

  // m_gpibCount holds the number found, 31, whereas the instrument count holds those that got a
  // slot: 30 GPIB and 128 USB.
  EXPECT_EQ(m_link.m_gpibCount, 31);
  EXPECT_EQ(m_link.m_instrumentCount, 30 + 128);
  EXPECT_EQ(m_list.rows.size(), 30u + 128u);
  EXPECT_EQ(m_console.m_rowCount, 30 + 128);
  EXPECT_FALSE(m_fake.IsOpen(m_fake.SessionFor(gpib.back())));
  EXPECT_FALSE(m_fake.IsOpen(m_fake.SessionFor(usb[128])));
  EXPECT_FALSE(m_fake.IsOpen(m_fake.SessionFor(usb[129])));
  EXPECT_EQ(m_fake.CallsTo("viOpen").size(), 30u + 128u);
  // Every slot holds the session of the entry that names it.
  for (const InstrumentEntry& entry : m_link.m_instruments) {
    const ViSession slot = entry.kind == InterfaceKind::Gpib
                               ? m_link.m_gpibSessions.at(static_cast<std::size_t>(entry.index))
                               : m_link.m_usbSessions.at(static_cast<std::size_t>(entry.index));
    EXPECT_EQ(slot, m_fake.SessionFor(entry.text)) << entry.text;
  }
  // The countdown starts from the 30 usable slots and not from the 31 resources found, so the
  // first row has slot 29. Starting at 30 would index past the end of the table.
  EXPECT_EQ(m_link.m_instruments.front().index, 29);
}

// One instrument of each kind is busy. GPIB slots follow the position in the search, so the failed
// first resource leaves slot 1 empty and the second keeps slot 0. USB slots are given out on
// success, so the second USB resource moves up to slot 0.
TEST_F(DiscoveryTest, AResourceThatCannotBeOpenedGetsNoRow) {
  Attach({"GPIB0::1::INSTR", "GPIB0::2::INSTR"},
         {"USB0::0x1FBB::0x0F0A::Q385000041::INSTR", "USB0::0x1FBB::0x0F0A::Q385000042::INSTR"});
  m_fake.FailOpen("GPIB0::1::INSTR", VI_ERROR_RSRC_BUSY);
  m_fake.FailOpen("USB0::0x1FBB::0x0F0A::Q385000041::INSTR", VI_ERROR_RSRC_BUSY);

  m_link.DiscoverInstruments();

  EXPECT_EQ(m_list.rows,
            (std::vector<std::string>{"Q3850C--GPIB--2", "Q3850C--USBTMC--Q385000042"}));
  EXPECT_EQ(Entries(),
            (std::vector<InstrumentEntry>{
                {InterfaceKind::Gpib, 0, "GPIB0::2::INSTR"},
                {InterfaceKind::Usb, 0, "USB0::0x1FBB::0x0F0A::Q385000042::INSTR"}}));
  EXPECT_EQ(m_link.m_gpibSessions[1], kNoSession);
  // The current session belongs to the first instrument that opened, not to the first one found.
  EXPECT_EQ(m_link.m_currentSession, m_fake.SessionFor("GPIB0::2::INSTR"));
}

// A failed GPIB search must not stop the USB search, and a hexadecimal search without matches must
// lead on to the decimal one. No answer is scripted, so the instrument found is silent but still
// gets a row with its serial.
TEST_F(DiscoveryTest, OneInterfaceFailingLeavesTheOtherSearched) {
  m_fake.FailFind("GPIB[0-9]*::?*INSTR", VI_ERROR_SYSTEM_ERROR);
  m_fake.FailFind(kUsbHexExpression, VI_ERROR_RSRC_NFOUND);
  m_fake.ExpectFind(kUsbDecimalExpression, {"USB0::8123::3850::Q385012345::INSTR"});

  m_link.DiscoverInstruments();

  EXPECT_EQ(m_list.rows, std::vector<std::string>{"Unknow Manufacture--USBTMC--Q385012345"});
  EXPECT_EQ(m_link.m_gpibRm, VI_NULL);
  EXPECT_EQ(m_link.m_gpibCount, 0);
  // The GPIB search's resource manager and the USB find list are closed at once.
  for (const Call& call : m_fake.CallsTo("viClose")) {
    EXPECT_FALSE(m_fake.IsOpen(call.object));
    EXPECT_EQ(call.status, VI_SUCCESS);
  }
  // Just two closes: the session of the instrument found and the USB resource manager stay open
  // for later use.
  EXPECT_EQ(m_fake.CallsTo("viClose").size(), 2u);
}

// Without a resource manager the result looks like an empty search: a disabled list with the
// placeholder row. Nothing was opened, so nothing may be closed.
TEST_F(DiscoveryTest, NoResourceManagerMeansNoInstrument) {
  m_fake.FailOpenDefaultRM(VI_ERROR_SYSTEM_ERROR);
  m_link.DiscoverInstruments();
  EXPECT_EQ(m_list.rows, std::vector<std::string>{"Device Not Found"});
  EXPECT_FALSE(m_list.enabled);
  EXPECT_EQ(m_link.m_currentSession, kNoSession);
  EXPECT_TRUE(m_fake.CallsTo("viClose").empty());
}

}  // namespace
}  // namespace frontpanel
