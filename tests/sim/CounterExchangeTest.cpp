// The message exchange of a counter: answer timing, external arming, faults, device
// clear, remote state, the message log and bounded input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "CounterHarness.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::CounterHarness;

// Arms frequency measurements on an external edge and leaves one waiting, as the
// logger does before it polls "*OPC?".
void ArmExternally(CounterHarness& harness) {
  // The arming source comes first, so that the measurement started by the next line waits for an
  // edge. Switching continuous off again leaves that one pending but lets no other follow it,
  // which is why a single Trigger() completes everything.
  harness.Query("freq:arm:sour ext");
  harness.Query("init:cont on");
  harness.Query("init:cont off");
}

TEST(CounterExchange, OpcQueryWaitsForTheExternalArmingEdge) {
  CounterHarness harness;
  ArmExternally(harness);
  harness.counter.Write("*OPC?", true);
  // No due time at all, as opposed to a later one: only an edge can release the answer, so letting
  // the clock run on changes nothing.
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  harness.clock.Advance(5s);
  // A read while the query is waiting returns nothing and is not an error, as the empty queue at
  // the end confirms.
  EXPECT_EQ(harness.counter.Read(200).bytes, "");

  harness.counter.Trigger();
  ASSERT_EQ(harness.counter.NextAnswerDue(), harness.clock.Now());
  const Output output = harness.counter.Read(200);
  EXPECT_EQ(output.bytes, "1\n");
  EXPECT_TRUE(output.end);
  // The measurement is complete: a second *OPC? answers at once, and a reading is there.
  EXPECT_EQ(harness.Query("*OPC?"), "1\n");
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
}

// The delay counts from the arming, not from the query. Armed at 0 ms and asked at 100 ms, the
// answer is due at 250 ms: at 249 ms the read is still empty, and 1 ms later it succeeds.
TEST(CounterExchange, ArmingDelayReleasesOpcQueryOnTheManualClock) {
  CounterHarness harness;
  harness.counter.SetArmDelay(250ms);
  ArmExternally(harness);
  // Taken before the clock moves, since it is the reference for the due time.
  const auto armedAt = harness.clock.Now();
  harness.clock.Advance(100ms);
  harness.counter.Write("*OPC?\n", false);
  EXPECT_EQ(harness.counter.NextAnswerDue(), armedAt + 250ms);
  harness.clock.Advance(149ms);
  EXPECT_EQ(harness.counter.Read(200).bytes, "");
  harness.clock.Advance(1ms);
  EXPECT_EQ(harness.counter.Read(200).bytes, "1\n");
}

TEST(CounterExchange, RepeatedOpcPollsEndInOneAnswerAndAnInterruptedQuery) {
  // The logger polls "*OPC?" each second with a short time-out; the polls pile up
  // behind the waiting one until the edge comes.
  CounterHarness harness;
  ArmExternally(harness);
  harness.counter.Write("*OPC?", true);
  // The second poll arrives before the first has been answered. One edge then yields one answer,
  // and the other poll is accounted for by error -410.
  harness.counter.Write("*OPC?", true);
  harness.counter.Trigger();
  EXPECT_EQ(harness.ReadAnswer(), "1\n");
  // No second "1" may be left over, or the next query would read it as its own answer.
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  EXPECT_EQ(harness.Query("syst:err?"), "-410,\"Query INTERRUPTED\"\n");
  EXPECT_EQ(harness.Query("*ESR?"), "+132\n");  // query error, power on
}

TEST(CounterExchange, FetchWaitsForTheFirstArmedReadingThenRepeatsItUntilTheNext) {
  CounterHarness harness;
  // External arming is set before continuous measuring starts, so no reading exists yet and the
  // fetch below has to wait.
  harness.Query("CONF:FREQ (@1);:FREQ:ARM:STAR:SOUR EXT;:INIT:CONT ON");
  harness.counter.Write("fetch?\n", false);
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  harness.counter.Trigger();
  const std::string first = harness.ReadAnswer();
  EXPECT_EQ(first.substr(0, 4), "+1.0");
  EXPECT_EQ(harness.Query("fetch?"), first);
  harness.counter.Trigger();
  // The second edge completes another measurement, and its noise sets it apart from the first.
  EXPECT_NE(harness.Query("fetch?"), first);
  harness.Query("FREQ:ARM:STAR:SOUR IMM");  // immediate arming completes at once
  EXPECT_EQ(harness.Query("*OPC?"), "1\n");
}

// Unlike "*OPC?", the command form neither answers nor holds up later messages: *ESR? is answered
// while the measurement is still pending. The *CLS removes the power-on bit, which would otherwise
// turn the first +0 into +128.
TEST(CounterExchange, OpcCommandSetsItsEventBitWhenTheMeasurementCompletes) {
  CounterHarness harness;
  harness.Query("*CLS");
  ArmExternally(harness);
  harness.Query("*OPC");
  EXPECT_EQ(harness.Query("*ESR?"), "+0\n");
  harness.counter.Trigger();
  EXPECT_EQ(harness.Query("*ESR?"), "+1\n");
  harness.Query("*OPC");  // nothing pending: at once
  // The read before has cleared the bit, so this 1 comes from the second *OPC.
  EXPECT_EQ(harness.Query("*ESR?"), "+1\n");
}

TEST(CounterExchange, WaiHoldsTheRestOfTheMessage) {
  CounterHarness harness;
  ArmExternally(harness);
  // The identification needs no measurement, so only *WAI can be holding it back.
  harness.counter.Write("*WAI;*IDN?\n", false);
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  harness.counter.Trigger();
  EXPECT_EQ(harness.ReadAnswer(), "ZORVELIN,Q3850C,Q385000001,1.04\n");
}

TEST(CounterExchange, AnswerIsReadInPiecesWithEndOnTheLastByte) {
  CounterHarness harness;
  harness.counter.Write("*IDN?\n", false);
  // The answer has 32 bytes. Ten are taken here, so END must stay off until the other 22 are read.
  const Output head = harness.counter.Read(10);
  EXPECT_EQ(head.bytes, "ZORVELIN,Q");
  EXPECT_FALSE(head.end);
  const Output tail = harness.counter.Read(100);
  EXPECT_EQ(tail.bytes, "3850C,Q385000001,1.04\n");
  EXPECT_TRUE(tail.end);
}

TEST(CounterExchange, ReadingWithNothingAskedIsAnUnterminatedQuery) {
  CounterHarness harness;
  // Asks for nothing, so the reads that follow have no answer to fetch.
  harness.Query("*CLS");
  EXPECT_EQ(harness.counter.Read(64).bytes, "");
  EXPECT_EQ(harness.counter.Read(64).bytes, "");  // noted once per message
  EXPECT_EQ(harness.Query("syst:err?"), "-420,\"Query UNTERMINATED\"\n");
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
}

TEST(CounterExchange, DeviceClearDropsPendingInputAndOutput) {
  CounterHarness harness;
  // One complete query with its answer ready, and the start of another that still lacks its end.
  // The clear has to drop both.
  harness.counter.Write("*IDN?\n*ID", false);
  harness.counter.DeviceClear();
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  EXPECT_EQ(harness.Query("N?"), "");  // the half message was dropped, not continued
  EXPECT_EQ(harness.Query("syst:err?"), "-113,\"Undefined header\"\n");
}

// The faults are tried one after the other on the same counter. Each is put back before the next,
// so that its effect does not reach the parts after it.
TEST(CounterExchange, FaultsShapeTheAnswers) {
  CounterHarness harness;
  Faults& faults = harness.counter.faults();

  faults.answerLength = 100;
  harness.counter.Write("fetch?\n", false);
  const Output first = harness.counter.Read(64);
  EXPECT_EQ(first.bytes.size(), 64u);
  EXPECT_FALSE(first.end);
  const Output rest = harness.counter.Read(64);
  // The 100 bytes split into 64 and 36, with the line feed and END still on the very last one.
  EXPECT_EQ(rest.bytes.size(), 36u);
  EXPECT_TRUE(rest.end);
  EXPECT_EQ(rest.bytes.back(), '\n');
  faults.answerLength.reset();

  faults.answerDelay = 300ms;
  harness.counter.Write("*IDN?\n", false);
  EXPECT_EQ(harness.counter.NextAnswerDue(), harness.clock.Now() + 300ms);
  // Reading too early returns nothing and leaves the answer in place for the read after the delay.
  EXPECT_EQ(harness.counter.Read(64).bytes, "");
  harness.clock.Advance(300ms);
  EXPECT_EQ(harness.ReadAnswer(), "ZORVELIN,Q3850C,Q385000001,1.04\n");
  faults.answerDelay = 0ms;

  faults.garbage = true;
  const std::string garbage = harness.Query("*IDN?");
  ASSERT_EQ(garbage.size(), 32u);
  // The last byte is left out of the check. The cast is needed because char may be signed, and
  // bytes from 0x80 up would then compare as negative.
  for (std::size_t i = 0; i + 1 < garbage.size(); ++i) EXPECT_GE(static_cast<unsigned char>(garbage[i]), 0x80);
  faults.garbage = false;

  faults.noAnswer = true;
  harness.counter.Write("*IDN?\n", false);
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  EXPECT_EQ(harness.counter.Read(64).bytes, "");
  faults.noAnswer = false;
  // Covers the whole test: neither the early read nor the one without an answer may have queued an
  // error.
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
}

TEST(CounterExchange, DroppedConnectionIgnoresEverythingUntilReset) {
  CounterHarness harness;
  harness.counter.Write("*IDN?\n", false);
  harness.counter.faults().dropConnection = true;
  // Setting the fault does nothing yet; the next Write carries it out and clears the flag, so the
  // connection is dropped once and stays usable after the reset.
  EXPECT_FALSE(harness.counter.ConnectionDropped());
  harness.counter.Write("*IDN?\n", false);
  EXPECT_TRUE(harness.counter.ConnectionDropped());
  EXPECT_FALSE(harness.counter.faults().dropConnection);
  // The answer to the first query, which was ready before the drop, is gone as well.
  EXPECT_EQ(harness.counter.NextAnswerDue(), std::nullopt);
  harness.counter.Write("*IDN?\n", false);
  EXPECT_EQ(harness.counter.Read(64).bytes, "");

  harness.counter.ResetConnection();
  EXPECT_EQ(harness.Query("*IDN?"), "ZORVELIN,Q3850C,Q385000001,1.04\n");
}

// Each message puts the counter into remote, and the hand-back is the one that leaves it local.
// The state is therefore checked before the error query, which switches back to remote.
TEST(CounterExchange, RemoteUntilHandedBack) {
  CounterHarness harness;
  EXPECT_FALSE(harness.counter.IsRemote());
  harness.Query("*CLS");
  EXPECT_TRUE(harness.counter.IsRemote());
  // As the front panel sends it: 19 bytes with the C string's zero, ended by END.
  harness.counter.Write(std::string_view("syst:comm:rlst loc\0", 19), true);
  EXPECT_FALSE(harness.counter.IsRemote());
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
  EXPECT_TRUE(harness.counter.IsRemote());
  harness.counter.GoToLocal();
  EXPECT_FALSE(harness.counter.IsRemote());
}

TEST(CounterExchange, HostileInputGivesErrorsAndLeavesTheCounterWorking) {
  CounterHarness harness;
  harness.Query("*CLS");
  // Megabytes without a line feed, in pieces, then the end of the message.
  const std::string chunk(1 << 20, 'A');
  for (int i = 0; i < 5; ++i) harness.counter.Write(chunk, false);
  // The line feed ends a message of a little over 5 MiB, which is reported as one overrun.
  harness.counter.Write("?\n", false);
  EXPECT_EQ(harness.Query("syst:err?"), "-363,\"Input buffer overrun\"\n");

  const std::vector<std::string> hostile = {
      std::string(10000, '('), "X (@" + std::string(10000, '1'), std::string("\x01\x02\xfe\xff", 4),
      "*IDN?" + std::string(5000, ';'), std::string(3000, ':') + "IDN?", "FUNC '" + std::string(60000, 'x'),
      "FUNC 'FREQ " + std::string(1000, '9') + "'", "TRACE SCALE," + std::string(2000, '9'),
      std::string(65000, '?')};
  // The answers are ignored on purpose: all that counts is that every call returns and that the
  // counter still identifies itself at the end.
  for (const std::string& message : hostile) harness.Query(message);
  // Many queries in one message give one bounded answer.
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "*IDN?;";
  const std::string answer = harness.Query(many);
  // Unbounded, 3000 identifications of 32 bytes each would come to 96000. The extra byte allows
  // for the line feed.
  EXPECT_LE(answer.size(), Counter::kMaxAnswerBytes + 1);
  EXPECT_EQ(answer.back(), '\n');
  harness.Query("*CLS");
  EXPECT_EQ(harness.Query("*IDN?"), "ZORVELIN,Q3850C,Q385000001,1.04\n");
}

// Keeps each message in memory as resource name, tab and escaped text, the layout that the log
// file test expects on disk.
class RecordingLog final : public MessageLog {
 public:
  void Record(std::string_view resourceName, std::string_view message) override {
    lines.emplace_back(std::string(resourceName) + "\t" + EscapeForLog(message));
  }
  std::vector<std::string> lines;
};

TEST(CounterExchange, EveryReceivedMessageGoesToTheLog) {
  CounterHarness harness;
  auto log = std::make_shared<RecordingLog>();
  harness.counter.SetMessageLog(log);
  // One write holding two messages gives two lines, both without their line feeds.
  harness.counter.Write("*IDN?\nfetch?\n", false);
  harness.counter.Write(std::string_view("syst:comm:rlst loc\0", 19), true);
  harness.counter.Write("a\rb\\c", true);
  const std::string resource = testing::kUsbResource;
  // A zero byte, a carriage return and a backslash appear escaped, so a message always takes up
  // one line. The last message is no valid command and is logged all the same.
  EXPECT_EQ(log->lines, (std::vector<std::string>{resource + "\t*IDN?", resource + "\tfetch?",
                                                   resource + "\tsyst:comm:rlst loc\\x00",
                                                   resource + "\ta\\rb\\\\c"}));
}

TEST(CounterExchange, LogFileComesFromTheEnvironment) {
  // Unique per process: other builds may run the same test on this machine at once.
  const std::string path = ::testing::TempDir() + "sim_message_log_" + std::to_string(::getpid()) + ".txt";
  // A file left by an earlier process with the same number would otherwise add its lines to the
  // text compared below.
  std::remove(path.c_str());
  ::setenv("Q3850C_SIM_LOG", path.c_str(), 1);
  sys::ManualClock clock;
  // The variable is read when a counter is constructed: it is unset again before the first
  // message, yet the lines still reach the file. Both counters share that file and must add to it
  // without overwriting each other.
  Counter first("GPIB0::22::INSTR", CounterIdentity{"A", "1"}, 1, clock);
  Counter second("USB0::0x1FBB::0x0F0A::Q385000002::INSTR", CounterIdentity{"B", "1"}, 2, clock);
  ::unsetenv("Q3850C_SIM_LOG");
  first.Write("*IDN?\n", false);
  second.Write("fetch?\n", false);
  first.Write("two\nlines", true);
  // Read while both counters are still alive, so a line has to be in the file by the time Write
  // returns.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(),
            "GPIB0::22::INSTR\t*IDN?\n"
            "USB0::0x1FBB::0x0F0A::Q385000002::INSTR\tfetch?\n"
            "GPIB0::22::INSTR\ttwo\n"
            "GPIB0::22::INSTR\tlines\n");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace sim
