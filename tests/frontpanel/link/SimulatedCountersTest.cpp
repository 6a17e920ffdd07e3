// Discovery and I/O through the built-in VISA library against simulated counters, the way
// the panel runs without hardware.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontpanel/link/InstrumentLink.h"
#include "system/Clock.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/link/LinkTestSupport.h"
#include "visa/BuiltinLibrary.h"
#include "visa/Configuration.h"

namespace frontpanel {
namespace {

// Puts the instrument link on top of a simulated VISA library, so discovery, selection, queries
// and closing run end to end, with the prompts and list rows recorded for inspection.
class SimulatedCountersTest : public ::testing::Test {
 protected:
  SimulatedCountersTest() : m_library(visa::MakeBackends(Configuration(), m_clock)) {}

  // One counter of each kind, named here rather than taken from the environment.
  static visa::LibraryConfiguration Configuration() {
    visa::LibraryConfiguration configuration;
    configuration.simulatedResources = {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR",
                                        "GPIB0::7::INSTR"};
    return configuration;
  }

  // Members are built in this order: the library's backends take m_clock, and m_link takes the
  // library, prompter, clock and list, so m_link must stay last.
  sys::ManualClock m_clock;
  visa::BuiltinLibrary m_library;
  sys::testing::RecordingPrompter m_prompter;
  testing::RecordingListView m_list;
  InstrumentLink m_link{m_library, m_prompter, m_clock, m_list};
};

TEST_F(SimulatedCountersTest, FindsListsAndLabelsBothCounters) {
  ConsoleDeviceTable console;
  m_link.SetConsoleTable(&console);

  m_link.DiscoverInstruments();

  // The GPIB row comes first although Configuration names the USB resource first. Row 0 is
  // therefore the GPIB counter and row 1 the USB one, which the other test relies on.
  EXPECT_EQ(m_list.rows, (std::vector<std::string>{"Q3850C--GPIB--7",
                                                   "Q3850C--USBTMC--Q385000042"}));
  EXPECT_TRUE(m_list.enabled);
  EXPECT_EQ(m_link.m_instrumentCount, 2);
  EXPECT_EQ(console.m_rowLabels[1], "Q3850C--USBTMC--Q385000042");
  EXPECT_TRUE(m_prompter.Prompts().empty());

  // Both sessions carry the panel's time-out and answer queries.
  for (const int row : {0, 1}) {
    m_link.SelectInstrument(row);
    ViUInt32 timeout = 0;
    ASSERT_EQ(m_library.viGetAttribute(m_link.m_currentSession, VI_ATTR_TMO_VALUE, &timeout),
              VI_SUCCESS);
    EXPECT_EQ(timeout, 15000u);
    m_link.WriteCommand("*IDN?\n");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(m_link.ReadAnswer().rfind("ZORVELIN,Q3850C,", 0), 0u) << m_link.m_lastAnswer;
  }
  EXPECT_TRUE(m_prompter.Prompts().empty());

  m_link.ReleaseInstruments();
  m_link.CloseSessions();
  EXPECT_TRUE(m_prompter.Prompts().empty());
}

TEST_F(SimulatedCountersTest, AQueryWithoutAnswerIsReportedAndTheCounterStaysUsable) {
  m_link.DiscoverInstruments();
  m_link.SelectInstrument(1);  // USB
  int stops = 0;
  m_link.SetStopAcquisition([&] { ++stops; });

  // With no answer to fetch, the read yields an empty string, raises one prompt and calls the stop
  // callback once.
  m_link.WriteCommand("INIT:CONT OFF");  // a command without an answer
  EXPECT_EQ(m_link.ReadAnswer(), "");
  ASSERT_EQ(m_prompter.Prompts().size(), 1u);
  EXPECT_EQ(m_prompter.Prompts().front().caption, "Q3850C_AP");
  EXPECT_EQ(stops, 1);

  m_link.WriteCommand("*IDN?\n");
  // The serial number shows that the reply comes from the USB counter.
  EXPECT_EQ(m_link.ReadAnswer().rfind("ZORVELIN,Q3850C,Q385000042,", 0), 0u);
}

}  // namespace
}  // namespace frontpanel
