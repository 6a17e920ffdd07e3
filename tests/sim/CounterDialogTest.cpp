// The counter as a controller sees it: scripts of (sent, reply) pairs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CounterHarness.h"

namespace sim {
namespace {

using testing::CounterHarness;

// A reply starting with '~' is a regular expression the answer must match.
struct Step {
  // Sent as one message that the harness ends with END, so a trailing line feed is optional:
  // "*IDN?\n" and "*idn?" in the scripts below get the same answer.
  std::string sent;
  // The whole answer including its line feed. Empty means that nothing may be due once the message
  // has been handled.
  std::string reply;
};

constexpr const char* kReal = "~[+-][0-9]\\.[0-9]{11}E[+-][0-9]{2}\n";

// Plays the steps in order on one counter, so settings, queued errors and event bits left by a
// step are seen by the steps after it. A mismatch is reported but does not end the script, and
// failures further down may be consequences of the first one.
void RunScript(CounterHarness& harness, const std::vector<Step>& script) {
  for (const Step& step : script) {
    // A failure below is reported at this shared loop, so the trace is what tells which step it
    // belongs to.
    SCOPED_TRACE(step.sent);
    const std::string answer = harness.Query(step.sent);
    if (!step.reply.empty() && step.reply[0] == '~') {
      // The marker is cut off before the pattern is compiled. regex_match has to cover the whole
      // answer, so a pattern must also account for the final line feed.
      EXPECT_TRUE(std::regex_match(answer, std::regex(step.reply.substr(1)))) << answer;
    } else {
      // Empty replies are compared here too: a command that unexpectedly answers fails its step.
      EXPECT_EQ(answer, step.reply);
    }
  }
}

// No set-up is sent before the first fetch?, so this pins the power-on function and the 10 MHz
// signal. The pattern fixes nine decimals and leaves two free, which allows a reading of 10 MHz to
// less than 0.01 Hz above it. Reading the event register clears it, hence 128 and then 0, and two
// queries in one message share one answer line, joined by a semicolon.
TEST(CounterDialog, IdentifiesItselfAndMeasuresOutOfTheBox) {
  CounterHarness harness;
  RunScript(harness, {
      {"*IDN?\n", "ZORVELIN,Q3850C,Q385000001,1.04\n"},
      {"*idn?", "ZORVELIN,Q3850C,Q385000001,1.04\n"},
      {"fetch?\n", "~\\+1\\.000000000[0-9]{2}E\\+07\n"},
      {"func?", "\"FREQ\"\n"},
      {"*ESR?", "+128\n"},  // power on
      {"*ESR?", "+0\n"},
      {"syst:err?", "0,\"No error\"\n"},
      {"*IDN?;*OPC?", "ZORVELIN,Q3850C,Q385000001,1.04;1\n"},
  });
}

// The answer leaves out the default channels and names the others: channel 1 gives "FREQ", channel
// 2 "FREQ 2", the ratio of 1 to 2 "FREQ:RAT" and the reversed ratio "FREQ:RAT 2,1". The last
// set-up asks for a ratio of 2 to 3, which is refused: the function stays at "VOLT:PTP 2" from the
// step before, and one error is queued.
TEST(CounterDialog, AnswersFunctionQueriesInTheFormsTheLoggerRecognises) {
  CounterHarness harness;
  RunScript(harness, {
      {"FUNC 'FREQ 1'", ""},          {"func?", "\"FREQ\"\n"},
      {"FUNC 'FREQ 2'", ""},          {"func?", "\"FREQ 2\"\n"},
      {"FUNC \"FREQ (@3)\"", ""},     {"func?", "\"FREQ 3\"\n"},
      {"CONF:FREQ:RAT (@1),(@2)", ""}, {"func?", "\"FREQ:RAT\"\n"},
      {"CONF:FREQ:RAT (@2),(@1)", ""}, {"func?", "\"FREQ:RAT 2,1\"\n"},
      {"CONF:FREQ:RAT (@1),(@3)", ""}, {"func?", "\"FREQ:RAT 1,3\"\n"},
      {"CONF:FREQ:RAT (@3),(@1)", ""}, {"func?", "\"FREQ:RAT 3,1\"\n"},
      {"CONF:PER (@2)", ""},           {"func?", "\"PER 2\"\n"},
      {"CONF:RTIM", ""},               {"func?", "\"RTIM\"\n"},
      {"CONF:FTIM", ""},               {"func?", "\"FTIM\"\n"},
      {"CONF:PWID", ""},               {"func?", "\"PWID\"\n"},
      {"CONF:NWID", ""},               {"func?", "\"NWID\"\n"},
      {"CONF:TINT", ""},               {"func?", "\"TINT\"\n"},
      {"CONF:PHAS", ""},               {"func?", "\"PHAS\"\n"},
      {"CONF:DCYC", ""},               {"func?", "\"DCYC\"\n"},
      {"CONF:TOTalize:TIMED (@1)", ""}, {"func?", "\"TOT:TIM\"\n"},
      {"CONF:VOLT:PTP (@2)", ""},      {"func?", "\"VOLT:PTP 2\"\n"},
      {"CONF:FREQ:RAT (@2),(@3)", ""}, {"func?", "\"VOLT:PTP 2\"\n"},
      {"syst:err?", "-224,\"Illegal parameter value\"\n"},
  });
}

// Every command a run set-up of the front panel can send, with the values it sends.
TEST(CounterDialog, AcceptsEveryCommandOfARunSetUp) {
  // The order matters, since all commands go to one counter. The level of -51.25 V follows INP:ATT
  // 10 because without the attenuator the range ends at 5.125 V; the step back to INP:ATT 1 must
  // then pass without an error while that level is set. The last entry gives its length, 18
  // characters plus the zero, because a string built from the bare literal would stop before the
  // zero.
  const std::vector<std::string> commands = {
      "FUNC 'FREQ 1'", "FUNC 'FREQ 2'", "FUNC 'FREQ 3'", "CONF:FREQ:RAT (@1),(@2)", "CONF:FREQ:RAT (@1),(@3)",
      "CONF:FREQ:RAT (@2),(@1)", "CONF:FREQ:RAT (@3),(@1)", "CONF:VOLT:PTP (@1)", "CONF:VOLT:MAX (@1)",
      "CONF:VOLT:MIN (@1)", "CONF:VOLT:CENT (@1)", "CONF:VOLT:PTP (@2)", "CONF:VOLT:CENT (@2)", "VOLT:MODE SLOW",
      "VOLT:MODE FAST", "CONF:PER (@1)", "CONF:PER (@2)", "CONF:PER (@3)", "CONF:RTIM", "CONF:FTIM", "CONF:PWID",
      "CONF:NWID", "CONF:TINT", "CONF:PHAS", "CONF:DCYC", "CONF:TOTalize:TIMED (@1)",
      // B: reference oscillator
      "ROSC:SOURCE:AUTO ON", "ROSC:SOURCE INT", "ROSC:SOURCE EXT",
      // C: gate and arming
      "FREQuency:ARM:STARt:SOURce IMM", "FREQuency:ARM:STOP:SOURce TIMer", "FREQuency:ARM:STOP:TIMer 1",
      "FREQuency:ARM:STOP:TIMer 0.1", "FREQuency:ARM:STARt:SOURce EXTernal", "FREQuency:ARM:STARt:SLOPe POSitive",
      "FREQuency:ARM:STARt:SLOPe NEGative", "FREQuency:ARM:STOP:SOURce IMM", "FREQuency:ARM:STOP:SOURce EXTernal",
      "FREQuency:ARM:STOP:SLOPe POSitive", "FREQuency:ARM:STOP:SLOPe NEGative", "FREQuency:ARM:STOP:TIMer 2S",
      "FREQuency:ARM:STOP:SOURce DIGits", "FREQuency:ARM:STOP:DIGits 4", "TINTerval:ARM:STARt:SOURce IMM",
      "TINTerval:ARM:STARt:SOURce EXTernal", "TINTerval:ARM:STARt:SLOPe POSitive",
      "TINTerval:ARM:STARt:SLOPe NEGative", "PHASe:ARM:STARt:SOURce IMMediate", "PHASe:ARM:STARt:SOURce EXTernal",
      "PHASe:ARM:STARt:SLOPe POSitive", "PHASe:ARM:STARt:SLOPe NEGative", "TOTalize:ARM:STOP:TIMer 1S",
      "TOTalize:ARM:STARt:SOURce IMM", "TOTalize:ARM:STARt:SOURce EXTernal", "TOTalize:ARM:STARt:SLOPe POSitive",
      "TOTalize:ARM:STARt:SLOPe NEGative", "TOTalize:ARM:STOP:SOURce EXTernal", "TOTalize:ARM:STOP:SLOPe POSitive",
      "TOTalize:ARM:STOP:SLOPe NEGative", "TOTalize:ARM:STOP:SOURce TIMer", "TOTalize:ARM:STOP:TIMer 2S",
      // D: limits
      "CALCulate2:LIMit:STATe OFF", "CALCulate2:LIMit:STATe ON", "CALCulate2:LIMit:UPPer 5000.000000 uHZ",
      "CALCulate2:LIMit:UPPer 5  HZ", "CALCulate2:LIMit:UPPer 10 KHZ", "CALCulate2:LIMit:LOWer 10 MHZ",
      "CALCulate2:LIMit:UPPer 0HZ", "CALCulate2:LIMit:UPPer 10 uS", "CALCulate2:LIMit:LOWer 3 nS",
      "CALCulate2:LIMit:UPPer 10  S", "CALCulate2:LIMit:UPPer 5 KDeg", "CALCulate2:LIMit:LOWer 5  Deg",
      "CALCulate2:LIMit:UPPer 0.5000000000000000", "CALCulate2:LIMit:LOWer 0", "INIT:AUTO OFF", "INIT:AUTO ON",
      // E: serial output
      "SYST:COMM:SER:CONT:DTR OFF", "SYST:COMM:SER:CONT:DTR LIM", "SYST:COMM:SER:SOUR USB", "SYST:COMM:SER:SOUR DB9",
      // F: scale and offset
      "CALC:MATH:STATE OFF", "CALC:MATH:STATE ON", "TRACE SCALE,2000.0000000000000000", "TRACE SCALE,0",
      "TRACE OFFSET,5000.000000 uHZ", "TRACE OFFSET,10 KHZ", "TRACE OFFSET,0HZ", "TRACE OFFSET,10 uS",
      "TRACE OFFSET,10 KDeg", "TRACE OFFSET,0.2500000000000000",
      // G: statistics
      "CALC3:AVER:STATE OFF", "CALC3:AVER:STATE ON", "CALC3:AVERAGE:TYPE Meas", "CALC3:AVERAGE:TYPE SDEV",
      "CALC3:AVERAGE:TYPE MAX", "CALC3:AVERAGE:TYPE MIN", "CALC3:AVERAGE:TYPE MEAN", "CALC3:AVERAGE:TYPE Delta",
      "CALC3:AVER:COUNT 2", "CALCulate3:LFILter:STATe OFF", "CALCulate3:LFILter:STATe ON",
      "TRIGger:COUNt:AUTO OFF", "TRIGger:COUNt:AUTO ON",
      // H: input conditioning of both channels
      "EVEN:LEV:AUTO 1", "EVEN:LEV:REL 10", "EVEN:LEV:REL 90", "EVEN:LEV:AUTO 0", "EVEN:LEV:ABS 0",
      "EVEN:LEV:ABS 5.125", "EVEN:SLOP POS", "EVEN:SLOP NEG", "EVEN:HYST:REL 0", "EVEN:HYST:REL 50",
      "EVEN:HYST:REL 100", "INP:COUP AC", "INP:COUP DC", "INP:IMP 1000000", "INP:IMP 50", "INP:ATT 10",
      "EVEN:LEV:ABS -51.25", "INP:ATT 1", "INP:FILT 1", "INP:FILT 0", "EVEN2:LEV:AUTO 1", "EVEN2:LEV:REL 50",
      "EVEN2:LEV:AUTO 0", "EVEN2:LEV:ABS -2.5", "EVEN2:SLOP NEG", "EVEN2:HYST:REL 50", "INP2:COUP DC",
      "INP2:IMP 50", "INP2:ATT 10", "INP2:FILT 1",
      // start and stop of a run, hand-back
      "INIT:CONT ON", "INIT:CONT OFF", "freq:arm:sour ext", "tint:arm:sour imm", "phas:arm:sour ext",
      "init:cont on", "init:cont off", "freq:arm:sour imm", std::string("syst:comm:rlst loc\0", 19),
  };
  // Created once, outside the loop, so each command meets the settings left by those before it.
  CounterHarness harness;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(harness.Query(command), "");
    // Asked after every command, so that an error is reported under the trace of the command that
    // caused it and does not wait in the queue for a later one.
    EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
  }
}

// Values are stored in base units whatever multiplier they came with: 5000 uHZ reads back as 5E-03
// and 10 KHZ as 1E+04. A refused value queues an error and no answer. The coupling set on channel
// 1 leaves channel 2 at AC.
TEST(CounterDialog, KeepsSettingsInTheUnitsTheyWereSentIn) {
  CounterHarness harness;
  // Within a message a header without a leading colon continues at the level of the one before:
  // after CALCulate2:LIMit:UPPer, a plain UPP? is looked up under CALCulate2:LIMit. A leading
  // colon starts again from the root, which the steps that move to another subsystem need.
  RunScript(harness, {
      {"CALCulate2:LIMit:UPPer 5000.000000 uHZ;UPP?", "+5.00000000000E-03\n"},
      {"CALCulate2:LIMit:UPPer 10 KHZ;:CALC2:LIM:UPP?", "+1.00000000000E+04\n"},
      {"CALCulate2:LIMit:UPPer 10 uS;UPP?", "+1.00000000000E-05\n"},
      {"FREQuency:ARM:STOP:TIMer 2S;TIM?", "+2.00000000000E+00\n"},
      {"FREQ:ARM:STOP:TIM 0.0001", ""},
      {"syst:err?", "-222,\"Data out of range\"\n"},
      {"FREQ:ARM:STOP:TIM? MAX", "+1.00000000000E+03\n"},
      {"freq:arm:sour ext;sour?", "EXT\n"},
      {"SENS:FREQ:ARM:STAR:SOUR IMM;:FREQ:ARM:SOUR?", "IMM\n"},
      {"INP:COUP DC;IMP 50;:INP:COUP?;IMP?", "DC;+5.00000000000E+01\n"},
      {"INP2:COUP?", "AC\n"},
      {"INP3:COUP?", ""},
      {"syst:err?", "-114,\"Header suffix out of range\"\n"},
      {"INP:IMP 75", ""},
      {"syst:err?", "-224,\"Illegal parameter value\"\n"},
      {"EVEN:LEV:ABS 6", ""},  // beyond 5.125 V without the attenuator
      {"syst:err?", "-222,\"Data out of range\"\n"},
      {"INP:ATT 10;:EVEN:LEV:ABS 6;ABS?", "+6.00000000000E+00\n"},
      {"TRACE SCALE,2000.0000000000000000;TRACE? SCALE", "+2.00000000000E+03\n"},
      {"CALC3:AVERAGE:TYPE Delta;TYPE?", "DELT\n"},
      {"CALC2:LIM:STAT ON;STAT?", "1\n"},
      {"*RST;:CALC2:LIM:STAT?;:INP:COUP?;:FREQ:ARM:STOP:TIM?", "0;AC;+1.00000000000E-01\n"},
  });
}

// An error leaves two traces that are cleared separately: its event bit goes when *ESR? is read,
// its queue entry when syst:err? fetches it. The opening *CLS removes the power-on bit, without
// which the first *ESR? would give 160 instead of 32.
TEST(CounterDialog, ReportsErrorsThroughQueueAndEventRegister) {
  CounterHarness harness;
  // The status byte of 100 adds up as follows. The stale fetch sets event bit 16, which the mask
  // 52 (32 + 16 + 4) lets through to the event summary, 32; the service mask 32 passes that on to
  // the master summary, 64; the queued error adds 4. Fetching the error and reading the register
  // brings the byte back to 0.
  RunScript(harness, {
      {"*CLS", ""},
      {"FOO:BAR 1", ""},
      {"*ESR?", "+32\n"},
      {"*ESR?", "+0\n"},
      {"syst:err?", "-113,\"Undefined header\"\n"},
      {"syst:err?", "0,\"No error\"\n"},
      {"*ESE 52;*ESE?", "+52\n"},
      {"*SRE 32;*SRE?", "+32\n"},
      {"CONF:FREQ (@1);:FETC?", ""},  // nothing measured since the set-up: stale
      {"*STB?", "+100\n"},          // error queue, event summary, master summary
      {"syst:err?;*ESR?", "-230,\"Data corrupt or stale\";+16\n"},
      {"*STB?", "+0\n"},
      {"*IDN? extra", ""},
      {"syst:err?", "-108,\"Parameter not allowed\"\n"},
      {"FREQ:ARM:SOUR", ""},
      {"syst:err?", "-109,\"Missing parameter\"\n"},
      {"FREQ:ARM:SOUR SIDEWAYS", ""},
      {"syst:err?", "-224,\"Illegal parameter value\"\n"},
      {"CALC3:DATA?", ""},
      {"syst:err?", "-221,\"Settings conflict\"\n"},
  });
}

TEST(CounterDialog, ErrorQueueOverflowKeepsTheOldestAndMarksTheLoss) {
  CounterHarness harness;
  // The count has to stay above kQueueCapacity, or the queue would not overflow and the checks
  // below would fail.
  for (int i = 0; i < 40; ++i) harness.Query("NOPE");
  // Reads one entry fewer than the capacity, because the last place holds the overflow mark
  // instead of an error.
  for (std::size_t i = 0; i + 1 < StatusModel::kQueueCapacity; ++i) {
    ASSERT_EQ(harness.Query("syst:err?"), "-113,\"Undefined header\"\n");
  }
  EXPECT_EQ(harness.Query("syst:err?"), "-350,\"Queue overflow\"\n");
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
  // A fresh error is queued first, so that the empty queue afterwards is the work of *CLS and not
  // of the reads above.
  harness.Query("NOPE");
  harness.Query("*CLS");
  EXPECT_EQ(harness.Query("syst:err?"), "0,\"No error\"\n");
}

// Each set-up is followed by INIT, because a new configuration makes the earlier reading stale and
// fetch? would then give no answer. The expected values belong together: 10 MHz on channel 1 gives
// a period of 1e-7 s, and the ratio of 10 puts channel 2 near 1 MHz.
TEST(CounterDialog, ReadingsFollowTheFunctionAndTheMath) {
  CounterHarness harness;
  // stod stops at the line feed. It throws on an empty answer, so a query that yields no reading
  // fails the test and is not taken for zero.
  const auto value = [&](const std::string& query) { return std::stod(harness.Query(query)); };
  harness.Query("CONF:PER (@1);:INIT");
  EXPECT_NEAR(value("fetch?"), 1e-7, 1e-15);
  harness.Query("CONF:FREQ:RAT (@1),(@2);:INIT");
  EXPECT_NEAR(value("fetch?"), 10.0, 1e-6);
  harness.Query("CONF:PHAS;:INIT");
  EXPECT_NEAR(value("fetch?"), 30.0, 1.0);
  harness.Query("CONF:DCYC;:INIT");
  EXPECT_NEAR(value("fetch?"), 0.5, 0.01);
  // The gate is set before INIT so that it applies to this measurement: 2 s at 10 MHz count 2e7
  // edges.
  harness.Query("CONF:TOT:TIM (@1);:TOT:ARM:STOP:TIM 2;:INIT");
  EXPECT_NEAR(value("fetch?"), 2e7, 2.0);
  harness.Query("CONF:VOLT:PTP (@2);:INIT");
  EXPECT_NEAR(value("fetch?"), 0.5, 0.01);
  EXPECT_NEAR(value("MEAS:FREQ? (@3)"), 1.5e9, 100.0);

  // One completed reading, looked at with and without the math.
  harness.Query("CONF:FREQ (@1);:INIT");
  const double reading = value("fetch?");
  // Exact comparison is right here: no new measurement has run, so both answers carry the same
  // text.
  EXPECT_EQ(value("fetch?"), reading);
  EXPECT_EQ(value("calc:data?"), reading);  // math off
  harness.Query("CALC:MATH:STATE ON;:TRACE SCALE,2;:TRACE OFFSET,1 KHZ");
  // With a reading near 1e7 the result is near 20001000, whose twelfth digit is worth 1e-4.
  // Rounding in the two answers therefore stays within the tolerance.
  EXPECT_NEAR(value("calc:data?"), reading * 2 + 1000, 1e-3);  // answers carry 12 digits

  // The statistics must be switched on before calc3:data? is asked, which is otherwise answered
  // with a settings conflict.
  harness.Query("CALC3:AVER:STATE ON;COUNT 50;TYPE SDEV");
  const double deviation = value("calc3:data?");
  // A deviation of exactly zero would mean that the readings carry no noise.
  EXPECT_GT(deviation, 0.0);
  EXPECT_LT(deviation, 1e-2);
}

TEST(CounterDialog, StopsOnALimitFailureWhenAskedTo) {
  CounterHarness harness;
  // The signal of 10 MHz lies far above the upper limit of 1 kHz, so the first reading fails.
  // INIT:AUTO is switched on before continuous measuring starts, so that this first failure
  // already stops it.
  harness.Query("CALC2:LIM:UPP 1 KHZ;LOW 0;STAT ON;:INIT:AUTO ON;:INIT:CONT ON");
  EXPECT_EQ(harness.Query("CALC2:LIM:FAIL?"), "1\n");
  EXPECT_EQ(harness.Query("INIT:CONT?"), "0\n");
  const std::string first = harness.Query("fetch?");
  EXPECT_EQ(harness.Query("fetch?"), first);  // stopped: the same reading again
  // The limits still fail, but without INIT:AUTO the failure no longer ends continuous measuring.
  harness.Query("INIT:AUTO OFF;:INIT:CONT ON");
  EXPECT_EQ(harness.Query("INIT:CONT?"), "1\n");
  // Measuring goes on, so this fetch brings a new reading whose noise differs from the first one.
  EXPECT_NE(harness.Query("fetch?"), first);
}

// Each call builds its own clock and counter, so the seed is the only thing that can differ
// between two runs.
TEST(CounterDialog, EqualSeedsGiveEqualReadings) {
  // A 1 ms gate makes the noise show in the twelve digits.
  const auto readings = [](std::uint64_t seed) {
    sys::ManualClock clock;
    Counter counter("GPIB0::22::INSTR", CounterIdentity{"X", "1"}, seed, clock);
    // Keeps the run out of a log file that the environment may have named.
    counter.SetMessageLog(nullptr);
    counter.Write("FREQ:ARM:STOP:TIM 0.001\n", false);
    std::vector<std::string> answers;
    for (int i = 0; i < 5; ++i) {
      counter.Write("fetch?\n", false);
      answers.push_back(counter.Read(64).bytes);
    }
    return answers;
  };
  const std::vector<std::string> first = readings(7);
  EXPECT_EQ(readings(7), first);
  // Guards the check above, which would also hold if the seed had no effect.
  EXPECT_NE(readings(8), first);
  // The noise must also move on within a run, not just differ between seeds.
  EXPECT_NE(first[0], first[1]);
}

}  // namespace
}  // namespace sim
