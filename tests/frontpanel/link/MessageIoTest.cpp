/*
 * Checks the exchange of messages with instruments that have already been discovered: sending
 * commands, reading answers, reporting failed reads, and handing the instruments back before
 * closing. The fixture's constructor runs a full discovery over one GPIB and one USB instrument,
 * so a test starts with two open sessions and a call log that already has entries. Tests therefore
 * record the log's size first and inspect what was added. The recording prompter and the stop
 * counter show what a failure causes outside the library.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontpanel/link/InstrumentLink.h"
#include "system/Clock.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/link/LinkTestSupport.h"
#include "visa/StatusText.h"
#include "visa/testing/FakeLibrary.h"

namespace frontpanel {
namespace {

using visa::testing::Call;
using visa::testing::FakeLibrary;

constexpr const char* kGpibResource = "GPIB0::22::INSTR";
constexpr const char* kUsbResource = "USB0::0x1FBB::0x0F0A::Q385000042::INSTR";

// Gives the description of a status as a string, for comparison with a prompt's text. The buffer
// starts zero-filled, so it reads as an empty string if nothing is written to it.
std::string DescriptionOf(ViStatus status) {
  std::array<ViChar, VI_FIND_BUFLEN> text{};
  visa::WriteStatusDesc(status, text.data());
  return text.data();
}

// One GPIB and one USB counter, found and identified; row 0 (GPIB) is current.
class MessageIoTest : public ::testing::Test {
 protected:
  // The answers must be queued before DiscoverInstruments, which consumes them and leaves no
  // pending read for the tests. No decimal USB search is scripted, because the hexadecimal one
  // finds an instrument.
  MessageIoTest() {
    m_fake.ExpectFind("GPIB[0-9]*::?*INSTR", {kGpibResource});
    m_fake.ExpectFind("USB[0-9]*::0x1FBB::0x0F0A::?*INSTR", {kUsbResource});
    m_fake.OnRead(m_gpib, "ZORVELIN,Q3850C,G1,1.02\n");
    m_fake.OnRead(m_usb, "ZORVELIN,Q3850C,Q385000042,1.02\n");
    m_link.SetConsoleTable(&m_console);
    m_link.SetStopAcquisition([this] { ++m_stops; });
    m_link.DiscoverInstruments();
  }

  // Depends on GPIB instruments being listed before USB ones, which makes GPIB row 0 and USB row
  // 1.
  void Use(InterfaceKind kind) { m_link.SelectInstrument(kind == InterfaceKind::Gpib ? 0 : 1); }
  ViSession SessionOf(InterfaceKind kind) const {
    return kind == InterfaceKind::Gpib ? m_gpib : m_usb;
  }
  // Counts from the start of the fixture, so the calls made by discovery are included.
  std::size_t CallCount(const char* function) const { return m_fake.CallsTo(function).size(); }

  FakeLibrary m_fake;
  // Initialised from m_fake, which must therefore be declared before it.
  const ViSession m_gpib = m_fake.SessionFor(kGpibResource);
  const ViSession m_usb = m_fake.SessionFor(kUsbResource);
  sys::testing::RecordingPrompter m_prompter;
  sys::ManualClock m_clock;
  testing::RecordingListView m_list;
  ConsoleDeviceTable m_console;
  int m_stops = 0;
  // Declared last, so it is destroyed while the library and the other objects it refers to still
  // exist.
  InstrumentLink m_link{m_fake, m_prompter, m_clock, m_list};
};

TEST_F(MessageIoTest, WriteCommandSendsTheTextAsItIsOnBothKinds) {
  for (const InterfaceKind kind : {InterfaceKind::Gpib, InterfaceKind::Usb}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Use(kind);
    // A leftover answer, to show that writing a command clears it.
    m_link.m_lastAnswer = "old";
    const std::size_t before = CallCount("viWrite");

    m_link.WriteCommand("fetch?\n");
    m_link.WriteCommand("INIT:CONT OFF");
    m_link.WriteCommand("");

    const std::vector<Call> writes = m_fake.CallsTo("viWrite");
    ASSERT_EQ(writes.size(), before + 3);
    EXPECT_EQ(writes[before].text, "fetch?\n");
    EXPECT_EQ(writes[before].count, 7u);
    EXPECT_EQ(writes[before + 1].text, "INIT:CONT OFF");
    EXPECT_EQ(writes[before + 2].count, 0u);  // an empty command is a write of no bytes
    for (std::size_t i = before; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].object, SessionOf(kind));
    }
    // The last command sent was the empty one, and it replaces the stored text like any other.
    EXPECT_EQ(m_link.m_lastCommand, "");
    EXPECT_EQ(m_link.m_lastAnswer, "");
  }
  // A failing write is left for the next read to find.
  m_fake.OnWrite(m_usb, VI_ERROR_IO, 0u);
  m_link.WriteCommand("fetch?\n");
  EXPECT_TRUE(m_prompter.Prompts().empty());
}

struct ReadCase {
  const char* name;
  InterfaceKind kind;
  std::string bytes;
  ViStatus status;
  std::string answer;
  // The status reported when the read counts as failed; VI_SUCCESS when it does not.
  ViStatus reported;
};

class ReadAnswerTest : public MessageIoTest, public ::testing::WithParamInterface<ReadCase> {};

// Reads once on the chosen interface and checks the answer, then the side effects. A read that
// counts as failed leads to one error prompt, one viClear on that session and one call to stop the
// acquisition; any other read leads to none of these.
TEST_P(ReadAnswerTest, JudgesFailureByInterface) {
  const ReadCase& c = GetParam();
  Use(c.kind);
  const ViSession session = SessionOf(c.kind);
  // A time-out is produced by queuing nothing, since the fake answers a read without a scripted
  // result with VI_ERROR_TMO.
  if (c.status != VI_ERROR_TMO) {
    m_fake.OnRead(session, c.bytes, c.status);
  }

  const std::string answer = m_link.ReadAnswer();

  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(m_link.m_lastAnswer, c.answer);
  // The session stays open and selected whatever happened.
  EXPECT_EQ(m_link.m_currentSession, session);
  EXPECT_TRUE(m_fake.IsOpen(session));
  // Nothing of a long answer is left behind for the next read.
  EXPECT_EQ(m_fake.PendingReads(session), c.kind == InterfaceKind::Usb && c.bytes.size() > 63
                                              ? 1u
                                              : 0u);
  if (c.reported == VI_SUCCESS) {
    EXPECT_TRUE(m_prompter.Prompts().empty());
    EXPECT_EQ(CallCount("viClear"), 0u);
    EXPECT_EQ(m_stops, 0);
    return;
  }
  // Asserted rather than expected, because the next line takes the first element.
  ASSERT_EQ(m_prompter.Prompts().size(), 1u);
  const sys::Prompt& prompt = m_prompter.Prompts().front();
  EXPECT_EQ(prompt.text, DescriptionOf(c.reported));
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_EQ(prompt.buttons, sys::Buttons::Ok);
  const std::vector<Call> clears = m_fake.CallsTo("viClear");
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears.front().object, session);
  EXPECT_EQ(m_stops, 1);
}

// The same outcome is judged differently by interface. A USB read with 9 bytes and
// VI_SUCCESS_TERM_CHAR returns its text but is reported, while a GPIB read with 9 bytes and
// VI_ERROR_IO is not. GPIB reads ask for far more than 63 bytes, so an answer of 300 is received
// in full and then cut, without the filled-count warning that a 64-byte USB answer gets.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAnswerTest,
    ::testing::Values(
        ReadCase{"UsbReading", InterfaceKind::Usb, "+1.00000000012E+07\n", VI_SUCCESS,
                 "+1.00000000012E+07\n", VI_SUCCESS},
        // USB fails on any status but success, even with the bytes in hand.
        ReadCase{"UsbWarningWithBytes", InterfaceKind::Usb, "+1.0E+07\n", VI_SUCCESS_TERM_CHAR,
                 "+1.0E+07\n", VI_SUCCESS_TERM_CHAR},
        // 64 bytes do not fit the answer buffer with its terminator: the read stops at 63
        // with the filled-count warning.
        ReadCase{"UsbOverlong", InterfaceKind::Usb, std::string(64, '7'), VI_SUCCESS,
                 std::string(63, '7'), VI_SUCCESS_MAX_CNT},
        ReadCase{"UsbTimeout", InterfaceKind::Usb, "", VI_ERROR_TMO, "", VI_ERROR_TMO},
        ReadCase{"GpibReading", InterfaceKind::Gpib, "+2.5E-03\n", VI_SUCCESS, "+2.5E-03\n",
                 VI_SUCCESS},
        // GPIB fails only when nothing arrived.
        ReadCase{"GpibErrorWithBytes", InterfaceKind::Gpib, "+2.5E-03\n", VI_ERROR_IO,
                 "+2.5E-03\n", VI_SUCCESS},
        ReadCase{"GpibOverlongIsCut", InterfaceKind::Gpib, std::string(300, '9'), VI_SUCCESS,
                 std::string(63, '9'), VI_SUCCESS},
        ReadCase{"GpibTimeout", InterfaceKind::Gpib, "", VI_ERROR_TMO, "", VI_ERROR_TMO},
        ReadCase{"GpibNothingWithError", InterfaceKind::Gpib, "", VI_ERROR_CONN_LOST, "",
                 VI_ERROR_CONN_LOST}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MessageIoTest, GpibReadSetsTheTimeOutBeforeEveryRead) {
  Use(InterfaceKind::Gpib);
  m_fake.OnRead(m_gpib, "1\n");
  m_fake.OnRead(m_gpib, "2\n");
  // Leaves out the calls made by discovery, which also set the time-out.
  const std::size_t before = m_fake.Calls().size();

  EXPECT_EQ(m_link.ReadAnswer(), "1\n");
  EXPECT_EQ(m_link.ReadAnswer(), "2\n");

  const std::vector<Call> all = m_fake.Calls();
  std::vector<std::string> sequence;
  for (std::size_t i = before; i < all.size(); ++i) {
    EXPECT_EQ(all[i].object, m_gpib);
    // Joins the function name with the figure that matters for it: the requested byte count for a
    // read, the attribute value for a setting.
    sequence.push_back(all[i].function + " " +
                       std::to_string(all[i].function == "viRead" ? all[i].count
                                                                  : all[i].value));
  }
  // Two calls for each read and no others. The count of 1048575 is one byte less than 1 MiB.
  EXPECT_EQ(sequence, (std::vector<std::string>{"viSetAttribute 15000", "viRead 1048575",
                                                "viSetAttribute 15000", "viRead 1048575"}));
}

// Covers both stages of shutting down. ReleaseInstruments returns the instruments to local control
// and forgets the sessions without closing them; CloseSessions then closes them. The USB
// instrument is selected first to show that the order follows the list and not the selection.
TEST_F(MessageIoTest, ClosingHandsEveryCounterBackInListOrderThenClosesEverything) {
  Use(InterfaceKind::Usb);
  const std::size_t before = m_fake.Calls().size();

  m_link.ReleaseInstruments();

  const std::vector<Call> all = m_fake.Calls();
  // One call for each instrument and nothing else, so no viClose can hide in this stage.
  ASSERT_EQ(all.size(), before + 2);
  EXPECT_EQ(all[before].function, "viGpibControlREN");
  EXPECT_EQ(all[before].object, m_gpib);
  EXPECT_EQ(all[before].value, VI_GPIB_REN_ADDRESS_GTL);
  EXPECT_EQ(all[before + 1].function, "viWrite");
  EXPECT_EQ(all[before + 1].object, m_usb);
  // The command has 18 characters, and the nineteenth byte is its terminating zero, which is sent
  // as well. The expected string needs an explicit length, or it would stop before that zero.
  EXPECT_EQ(all[before + 1].count, 19u);
  EXPECT_EQ(all[before + 1].text, std::string("syst:comm:rlst loc\0", 19));
  EXPECT_EQ(m_link.m_currentSession, kNoSession);
  EXPECT_EQ(m_link.m_gpibSessions[0], kNoSession);
  EXPECT_EQ(m_link.m_usbSessions[0], kNoSession);
  EXPECT_EQ(m_console.m_rowSessions[0], kNoSession);
  EXPECT_EQ(m_console.m_rowSessions[1], kNoSession);
  // The hand-back leaves the sessions open ...
  EXPECT_TRUE(m_fake.IsOpen(m_gpib));
  EXPECT_TRUE(m_fake.IsOpen(m_usb));
  // Copied now because CloseSessions resets the member to VI_NULL.
  const ViSession gpibRm = m_link.m_gpibRm;

  // ... and the end of the panel closes them, then the resource managers.
  m_link.CloseSessions();
  // The session slots were cleared above, yet both sessions must still end up closed.
  for (const ViObject object : {m_gpib, m_usb, gpibRm}) {
    EXPECT_FALSE(m_fake.IsOpen(object));
  }
  std::vector<ViObject> closed;
  for (const Call& call : m_fake.CallsTo("viClose")) {
    // VISA error codes are negative, so this accepts success and warnings but rejects a close that
    // failed.
    EXPECT_GE(call.status, VI_SUCCESS) << call.object;
    closed.push_back(call.object);
  }
  ASSERT_GE(closed.size(), 4u);  // USB find list, two sessions, two managers
  EXPECT_EQ(m_link.m_gpibRm, VI_NULL);

  // Closing twice (and the destructor after it) touches nothing more.
  const std::size_t closes = closed.size();
  m_link.CloseSessions();
  EXPECT_EQ(m_fake.CallsTo("viClose").size(), closes);
}

// No identification answers are queued, so both instruments stay silent. Their sessions are opened
// all the same and have to be released.
TEST(InstrumentLinkLifetime, DestructorClosesWhatTheLinkOpened) {
  FakeLibrary fake;
  fake.ExpectFind("GPIB[0-9]*::?*INSTR", {kGpibResource});
  fake.ExpectFind("USB[0-9]*::0x1FBB::0x0F0A::?*INSTR", {kUsbResource});
  sys::testing::RecordingPrompter prompter;
  sys::ManualClock clock;
  testing::RecordingListView list;
  {
    // The inner scope ends the link's life before the fake's, so the fake can be asked afterwards
    // what was closed.
    InstrumentLink link(fake, prompter, clock, list);
    link.DiscoverInstruments();
    // Shows that a session was open beforehand; otherwise the checks after the scope would also
    // pass if discovery had opened nothing.
    EXPECT_TRUE(fake.IsOpen(fake.SessionFor(kUsbResource)));
  }
  EXPECT_FALSE(fake.IsOpen(fake.SessionFor(kGpibResource)));
  EXPECT_FALSE(fake.IsOpen(fake.SessionFor(kUsbResource)));
  for (const Call& call : fake.CallsTo("viClose")) {
    EXPECT_GE(call.status, VI_SUCCESS) << call.object;
  }
}

}  // namespace
}  // namespace frontpanel
