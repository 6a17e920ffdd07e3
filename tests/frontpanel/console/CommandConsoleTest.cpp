// The console's writes and reads against the scripted VISA library: which branch a row's
// kind takes, what goes on the wire and how answers are bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontpanel/console/CommandConsole.h"
#include "visa/testing/FakeLibrary.h"

namespace frontpanel::console {
namespace {

constexpr const char* kUsbCounter = "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR";
constexpr const char* kGpibCounter = "GPIB0::5::INSTR";

// Opens one USB and one GPIB session and enters them in the console's table by hand, so no
// discovery runs. Row 0 is USB, row 1 is GPIB, and the last two of the four rows stay empty with
// kind -1 and no session.
class CommandConsoleTest : public ::testing::Test {
 protected:
  CommandConsoleTest() {
    ViSession rm = VI_NULL;
    m_fake.viOpenDefaultRM(&rm);
    m_fake.viOpen(rm, kUsbCounter, VI_NULL, VI_NULL, &m_usb);
    m_fake.viOpen(rm, kGpibCounter, VI_NULL, VI_NULL, &m_gpib);
    ConsoleDeviceTable& table = m_console.m_table;
    table.m_rowCount = 2;
    table.m_rowLabels = {"Q3850C--USBTMC--Q3850000001", "Q3850C--GPIB--5", "", ""};
    table.m_rowKinds = {static_cast<std::int16_t>(InterfaceKind::Usb),
                        static_cast<std::int16_t>(InterfaceKind::Gpib), -1, -1};
    table.m_rowSessions = {m_usb, m_gpib, kNoSession, kNoSession};
  }

  std::size_t CallCount(const char* function) const { return m_fake.CallsTo(function).size(); }

  visa::testing::FakeLibrary m_fake;
  ViSession m_usb = VI_NULL;
  ViSession m_gpib = VI_NULL;
  // Built from m_fake, so it has to stay declared after it. The constructor body may use both
  // because members are initialised before it runs.
  CommandConsole m_console{m_fake};
};

TEST_F(CommandConsoleTest, WritesTheTextAsGivenToTheChosenRow) {
  for (const int row : {0, 1}) {
    m_console.SelectRow(row);
    const ViSession session = row == 0 ? m_usb : m_gpib;
    EXPECT_EQ(m_console.m_session, session);
    // A stale answer is planted so that the check below proves the write itself empties it.
    m_console.m_readAnswer = "old answer";

    m_console.ConsoleWrite("*IDN?\n");

    const visa::testing::Call write = m_fake.CallsTo("viWrite").back();
    EXPECT_EQ(write.object, session);
    EXPECT_EQ(write.text, "*IDN?\n");
    EXPECT_EQ(write.count, 6u);  // no terminating zero
    EXPECT_EQ(m_console.m_sentCommand, "*IDN?\n");
    EXPECT_EQ(m_console.m_readAnswer, "");
  }
  // An empty text still reaches the library: the latest write has count 0, where the one before it
  // had 6.
  m_console.ConsoleWrite("");
  EXPECT_EQ(m_fake.CallsTo("viWrite").back().count, 0u);
}

// The USB branch asks for 128 bytes and needs one place for the terminator, so 127 is the longest
// answer it shows. A read that fills the buffer, or returns anything but VI_SUCCESS, clears the
// device and yields an empty text.
TEST_F(CommandConsoleTest, UsbAnswersOfTheWholeBufferOrMoreAreClearedAndEmpty) {
  struct Case {
    const char* name;
    std::string answer;
    ViStatus status;
    std::string shown;
    bool cleared;
  };
  const std::string longest(127, 'x');
  const std::vector<Case> cases{
      {"a short answer", "+1.00000000012E+07\n", VI_SUCCESS, "+1.00000000012E+07\n", false},
      {"127 bytes fit with their terminator", longest, VI_SUCCESS, longest, false},
      {"128 bytes fill the buffer", std::string(128, 'y'), VI_SUCCESS, "", true},
      {"200 bytes end with the filled-count warning", std::string(200, 'z'), VI_SUCCESS, "", true},
      {"any warning fails, bytes or not", "1\n", VI_SUCCESS_TERM_CHAR, "", true},
      {"a time-out", "", VI_ERROR_TMO, "", true},
  };
  m_console.SelectRow(0);
  for (const Case& c : cases) {
    m_fake.OnRead(m_usb, c.answer, c.status);
    // The fake's log keeps growing over the cases, so each case compares with the count taken just
    // before its read.
    const std::size_t clears = CallCount("viClear");

    EXPECT_EQ(m_console.ConsoleRead(), c.shown) << c.name;

    const visa::testing::Call read = m_fake.CallsTo("viRead").back();
    EXPECT_EQ(read.object, m_usb) << c.name;
    EXPECT_EQ(read.count, 128u) << c.name;
    EXPECT_EQ(CallCount("viClear"), clears + (c.cleared ? 1 : 0)) << c.name;
    EXPECT_LE(m_console.m_readAnswer.size(), CommandConsole::kAnswerLimit) << c.name;
    if (c.cleared) {
      ASSERT_FALSE(m_fake.CallsTo("viClear").empty());
      EXPECT_EQ(m_fake.CallsTo("viClear").back().object, m_usb) << c.name;
    }
    while (m_fake.PendingReads(m_usb) > 0) m_console.ConsoleRead();  // the rest of a long answer
  }
}

// The GPIB branch judges a read by its bytes, not its status: eight bytes followed by a time-out
// are shown, and only a read without a byte clears the device. The whole answer is taken off the
// bus in one call, and cutting it to 127 characters happens afterwards.
TEST_F(CommandConsoleTest, GpibReadsWholeAnswersAndFailsOnlyWithoutAByte) {
  struct Case {
    const char* name;
    std::string answer;
    ViStatus status;
    std::string shown;
    bool cleared;
  };
  const std::vector<Case> cases{
      {"a short answer", "ZORVELIN,Q3850C,Q3850G000500,1.00\n", VI_SUCCESS,
       "ZORVELIN,Q3850C,Q3850G000500,1.00\n", false},
      {"a long answer is cut to the answer buffer", std::string(300, 'g'), VI_SUCCESS,
       std::string(127, 'g'), false},
      {"bytes before an error still count", "+5.0E+06", VI_ERROR_TMO, "+5.0E+06", false},
      {"a time-out without a byte", "", VI_ERROR_TMO, "", true},
  };
  m_console.SelectRow(1);
  for (const Case& c : cases) {
    m_fake.OnRead(m_gpib, c.answer, c.status);
    const std::size_t clears = CallCount("viClear");
    const std::size_t reads = CallCount("viRead");

    EXPECT_EQ(m_console.ConsoleRead(), c.shown) << c.name;
    EXPECT_EQ(m_console.m_readAnswer, c.shown) << c.name;

    // One whole read, after the time-out is set on the session.
    ASSERT_EQ(CallCount("viRead"), reads + 1) << c.name;
    const visa::testing::Call read = m_fake.CallsTo("viRead").back();
    // 0xFFFFF is 1,048,575 bytes, far above the 300 sent here, so nothing is left over for a
    // second read.
    EXPECT_EQ(read.count, 0xFFFFFu) << c.name;
    EXPECT_EQ(read.object, m_gpib) << c.name;
    // VISA counts this attribute in milliseconds, so the read may wait 15 seconds.
    EXPECT_EQ(m_fake.AttributeOf(m_gpib, VI_ATTR_TMO_VALUE), ViAttrState{15000}) << c.name;
    EXPECT_EQ(CallCount("viClear"), clears + (c.cleared ? 1 : 0)) << c.name;
  }
  // Goes through the log of all cases together. The ASSERT on i protects the look at entry i - 1,
  // which would wrap around at 0.
  const std::vector<visa::testing::Call> calls = m_fake.Calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].function == "viRead") {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(calls[i - 1].function, "viSetAttribute") << "the time-out is set before every read";
    }
  }
}

// Nothing may reach the library unless the chosen row is inside the table and its kind is USB or
// GPIB. The first two cases spoil the kind of row 0. The last two leave row 0 a valid USB row and
// spoil the choice instead: -1 lies before the table, and 4 is one past its last index, 3.
TEST_F(CommandConsoleTest, ARowOfAnotherKindSendsAndReadsNothing) {
  struct Case {
    const char* name;
    std::int16_t kind;
    int row;
  };
  const std::vector<Case> cases{
      {"a row emptied by Refresh", -1, 0},
      {"a kind that is neither USB nor GPIB", 3, 0},
      {"no row chosen", static_cast<std::int16_t>(InterfaceKind::Usb), -1},
      {"a row beyond the table", static_cast<std::int16_t>(InterfaceKind::Usb), 4},
  };
  for (const Case& c : cases) {
    m_console.m_table.m_rowKinds[0] = c.kind;
    m_console.SelectRow(c.row);
    // With an answer waiting, a read that slipped through would show up as text as well as in the
    // call count.
    m_fake.OnRead(m_usb, "pending\n");
    const std::size_t calls = m_fake.Calls().size();
    m_console.m_readAnswer = "old answer";

    m_console.ConsoleWrite("*IDN?\n");
    EXPECT_EQ(m_console.ConsoleRead(), "") << c.name;

    // The count covers every function, so a clear or a time-out setting would fail the test just
    // as a read would.
    EXPECT_EQ(m_fake.Calls().size(), calls) << c.name;
    EXPECT_EQ(m_console.m_readAnswer, "") << c.name;
    // The command is recorded even though it was not sent.
    EXPECT_EQ(m_console.m_sentCommand, "*IDN?\n") << c.name;
  }
}

// The kind changes after the row was selected, while the session stays the USB one. The read count
// of 0xFFFFF instead of 128 shows that the GPIB branch was taken, so SelectRow does not fix the
// branch in advance.
TEST_F(CommandConsoleTest, TheKindIsReadAtTheTimeOfTheCall) {
  m_console.SelectRow(0);
  m_console.m_table.m_rowKinds[0] = static_cast<std::int16_t>(InterfaceKind::Gpib);
  m_fake.OnRead(m_usb, "answer\n");

  EXPECT_EQ(m_console.ConsoleRead(), "answer\n");
  EXPECT_EQ(m_fake.CallsTo("viRead").back().count, 0xFFFFFu);
}

}  // namespace
}  // namespace frontpanel::console
