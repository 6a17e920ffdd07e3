/*
 * Checks that BuildRunSetup turns a snapshot of the panel into the exact command sequence for the
 * counter, plus the corrections the panel must show. Small builders produce the settings, tables
 * pair them with the complete expected result, and one parameterised test compares it part by
 * part. The usual sequence is function, gate or arming, options, channel 1, channel 2; voltage and
 * totalize leave the options out. A second table covers trigger levels out of range, which cut the
 * sequence short. The last tests cover controls that have no entry or no selection.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "RunSettingsBuilder.h"
#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/measure/RunSetup.h"

namespace frontpanel::measure {
namespace {

using namespace controls;
using fixtures::RunSettingsBuilder;
using Commands = std::vector<std::string>;
using Edits = std::vector<std::pair<int, std::string>>;

// Appends the parts in the order given. The order counts, because the result is compared with the
// built commands element by element.
Commands Join(std::initializer_list<Commands> parts) {
  Commands all;
  for (const Commands& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The seconds are passed as text because a valid entry goes out as typed: "2.5" ends the last
// command with "TIMer 2.5". There is no trailing S here, unlike the stop timer under external
// arming ("TIMer 2S") and the totalize timer ("TIMer 0.5S").
Commands TimeGate(const std::string& seconds) {
  return {"FREQuency:ARM:STARt:SOURce IMM", "FREQuency:ARM:STOP:SOURce TIMer", "FREQuency:ARM:STOP:TIMer " + seconds};
}

// Sent when limits, scaling and statistics are all unchecked. The options are switched off
// explicitly rather than left out, so settings from an earlier run do not linger in the counter.
// The DTR command stands between the limit and the math commands.
const Commands kOptionsOff{"CALCulate2:LIMit:STATe OFF", "SYST:COMM:SER:CONT:DTR OFF", "CALC:MATH:STATE OFF",
                           "CALC3:AVER:STATE OFF"};
// Channel 1 at the panel's opening values: automatic level at 50 percent, positive slope,
// sensitivity item 0, AC coupling, 1000000 impedance, and neither attenuator nor filter. Cases
// that change one row have to spell out the whole list, since the rows are sent in this fixed
// order.
const Commands kChannel1{"EVEN:LEV:AUTO 1", "EVEN:LEV:REL 50", "EVEN:SLOP POS", "EVEN:HYST:REL 0",
                         "INP:COUP AC",     "INP:IMP 1000000", "INP:ATT 1",     "INP:FILT 0"};
// The same rows for channel 2, told apart by the suffix in EVEN2 and INP2.
const Commands kChannel2{"EVEN2:LEV:AUTO 1", "EVEN2:LEV:REL 50", "EVEN2:SLOP POS", "EVEN2:HYST:REL 0",
                         "INP2:COUP AC",     "INP2:IMP 1000000", "INP2:ATT 1",     "INP2:FILT 0"};
// The edit a valid gate time of 0.1 causes: it is copied to the stop time box. It is listed
// although that box already reads "0.1", so edits are not limited to texts that differ.
const Edits kGateCopied{{IDC_STOP_TIME, "0.1"}};
// Voltage and totalize runs clear these three boxes, whether or not they were checked:
// VoltCentreOnChannel1 checks none of them and still expects the full list.
const std::vector<int> kUnsupportedOptions{IDC_UPPER, IDC_SCALE, IDC_STATS};

// A panel state and everything BuildRunSetup should return for it. The trailing members have
// defaults, so a case that clears no box and uses neither scaling nor statistics can stop after
// its edits.
struct SetupCase {
  std::string name;
  RunSettings settings;
  Commands commands;
  Edits edits;
  std::vector<int> cleared = {};
  // Both flags follow what is really sent, not the boxes: a voltage case with IDC_SCALE checked
  // still expects mathOn to be false, because no math command goes out.
  bool mathOn = false;
  bool statsOn = false;
};

// Lets GoogleTest print the case name when a case fails instead of dumping the bytes of the
// struct.
void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

// Needs no further calls: the opening state already has the frequency button checked and channel 1
// enabled.
RunSettingsBuilder Freq() { return RunSettingsBuilder(MeasureFunction::Freq); }
// Ratio uses two inputs, so both channels are enabled. The chained calls return a reference to the
// temporary builder; std::move lets the returned object take over its contents instead of copying
// them, and returning by value keeps the result alive after the temporary is gone.
RunSettingsBuilder Ratio() {
  return std::move(RunSettingsBuilder(MeasureFunction::Ratio).Check(IDC_RATIO, {IDC_FREQ}).Channels(true, true));
}
RunSettingsBuilder Period() { return RunSettingsBuilder(MeasureFunction::Period); }
RunSettingsBuilder Phase() { return std::move(RunSettingsBuilder(MeasureFunction::Phase).Channels(true, true)); }
// The channel 1 slope is disabled here, so cases built on this expect kChannel1WithoutSlope rather
// than kChannel1.
RunSettingsBuilder Duty() {
  return std::move(RunSettingsBuilder(MeasureFunction::Duty).Check(IDC_DUTY, {IDC_PHASE}).Disable({IDC_CH1_SLOPE}));
}
// The totalize button takes over from IDC_PHASE, which the opening state leaves checked, just as
// for duty.
RunSettingsBuilder Total() { return std::move(RunSettingsBuilder(MeasureFunction::Total).Check(IDC_TOTAL, {IDC_PHASE})); }

// A disabled control contributes no command at all, so the slope row disappears and the other
// seven close up without changing their order.
const Commands kChannel1WithoutSlope{"EVEN:LEV:AUTO 1", "EVEN:LEV:REL 50", "EVEN:HYST:REL 0", "INP:COUP AC",
                                     "INP:IMP 1000000", "INP:ATT 1",       "INP:FILT 0"};

// Covers gate and arming for frequency, ratio, period, interval, edge, width and phase. A time
// below 0.1, or one that is no number, is replaced by one second: "0.05" sends TIMer 1, and "1" is
// written to the gate box and then to the stop box. With external arming stopped by time the copy
// runs the other way, from the stop time to the gate time. A digits gate below 3 is raised to 3
// and written back to its own box.
std::vector<SetupCase> GateCases() {
  // IDC_GATE items are 0 for time, 1 for external arming, 2 for automatic and 3 for digits.
  // IDC_STOP_SOURCE 0 stops at once, 2 on a negative slope and 3 after a time. Measuring frequency
  // or period on channel 3 sends no channel rows although channel 1 is enabled, whereas a ratio of
  // 1 to 3 still sends both channels. Interval has no arming commands, and edge, width and duty
  // use the TINTerval ones. In the edge case channel 2 keeps just its level controls, so two rows
  // remain of it.
  return {
      {"FreqAtStart", Freq().Build(), Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff, kChannel1}), kGateCopied},
      {"FreqOnChannel3HasNoChannelCommands", Freq().Select(IDC_FREQ_CHANNEL, 2).Build(),
       Join({{"FUNC 'FREQ 3'"}, TimeGate("0.1"), kOptionsOff}), kGateCopied},
      {"FreqOnChannel2", Freq().Select(IDC_FREQ_CHANNEL, 1).Channels(false, true).Build(),
       Join({{"FUNC 'FREQ 2'"}, TimeGate("0.1"), kOptionsOff, kChannel2}), kGateCopied},
      {"PeriodOnChannel3HasNoChannelCommands", Period().Select(IDC_PERIOD_CHANNEL, 2).Build(),
       Join({{"CONF:PER (@3)"}, TimeGate("0.1"), kOptionsOff}), kGateCopied},
      {"GateBelowATenthSendsOneSecond", Freq().Type(IDC_GATE_TIME, "0.05").Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("1"), kOptionsOff, kChannel1}),
       {{IDC_GATE_TIME, "1"}, {IDC_STOP_TIME, "1"}}},
      {"GateThatIsNoNumberSendsOneSecond", Freq().Type(IDC_GATE_TIME, "fast").Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("1"), kOptionsOff, kChannel1}),
       {{IDC_GATE_TIME, "1"}, {IDC_STOP_TIME, "1"}}},
      {"GateAsTyped", Freq().Type(IDC_GATE_TIME, "2.5").Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("2.5"), kOptionsOff, kChannel1}), {{IDC_STOP_TIME, "2.5"}}},
      {"ExtArmingWithStopTime",
       Freq().Select(IDC_GATE, 1).Select(IDC_START_SLOPE, 1).Select(IDC_STOP_SOURCE, 3).Type(IDC_STOP_TIME, "2").Build(),
       Join({{"FUNC 'FREQ 1'", "FREQuency:ARM:STARt:SOURce EXTernal", "FREQuency:ARM:STARt:SLOPe NEGative",
              "FREQuency:ARM:STOP:SOURce TIMer", "FREQuency:ARM:STOP:TIMer 2S"},
             kOptionsOff, kChannel1}),
       {{IDC_GATE_TIME, "2"}}},
      {"ExtArmingWithShortStopTime",
       Freq().Select(IDC_GATE, 1).Select(IDC_STOP_SOURCE, 3).Type(IDC_STOP_TIME, "0.01").Build(),
       Join({{"FUNC 'FREQ 1'", "FREQuency:ARM:STARt:SOURce EXTernal", "FREQuency:ARM:STARt:SLOPe POSitive",
              "FREQuency:ARM:STOP:SOURce TIMer", "FREQuency:ARM:STOP:TIMer 1S"},
             kOptionsOff, kChannel1}),
       {{IDC_STOP_TIME, "1"}, {IDC_GATE_TIME, "1"}}},
      {"ExtArmingWithStopSlope", Period().Select(IDC_GATE, 1).Select(IDC_STOP_SOURCE, 2).Build(),
       Join({{"CONF:PER (@1)", "FREQuency:ARM:STARt:SOURce EXTernal", "FREQuency:ARM:STARt:SLOPe POSitive",
              "FREQuency:ARM:STOP:SOURce EXTernal", "FREQuency:ARM:STOP:SLOPe NEGative"},
             kOptionsOff, kChannel1}),
       {}},
      {"RatioWithExtArmingStoppedAutomatically",
       Ratio().Select(IDC_RATIO_CHANNELS, 2).Select(IDC_GATE, 1).Select(IDC_STOP_SOURCE, 0).Build(),
       Join({{"CONF:FREQ:RAT (@2),(@1)", "FREQuency:ARM:STARt:SOURce EXTernal", "FREQuency:ARM:STARt:SLOPe POSitive",
              "FREQuency:ARM:STOP:SOURce IMM"},
             kOptionsOff, kChannel1, kChannel2}),
       {}},
      {"RatioOneToThreeConditionsBothChannels", Ratio().Select(IDC_RATIO_CHANNELS, 1).Select(IDC_GATE, 2).Build(),
       Join({{"CONF:FREQ:RAT (@1),(@3)", "FREQuency:ARM:STARt:SOURce IMM", "FREQuency:ARM:STOP:SOURce IMM"},
             kOptionsOff, kChannel1, kChannel2}),
       {}},
      {"DigitsGate", Freq().Select(IDC_GATE, 3).Build(),
       Join({{"FUNC 'FREQ 1'", "FREQuency:ARM:STOP:SOURce DIGits", "FREQuency:ARM:STOP:DIGits 4"}, kOptionsOff,
             kChannel1}),
       {}},
      {"DigitsGateBelowThreeSendsThree", Freq().Select(IDC_GATE, 3).Type(IDC_GATE_DIGITS, "2").Build(),
       Join({{"FUNC 'FREQ 1'", "FREQuency:ARM:STOP:SOURce DIGits", "FREQuency:ARM:STOP:DIGits 3"}, kOptionsOff,
             kChannel1}),
       {{IDC_GATE_DIGITS, "3"}}},
      {"ReferenceOscillator", Freq().Check(IDC_TIMEBASE).Select(IDC_TIMEBASE_SOURCE, 2).Build(),
       Join({{"FUNC 'FREQ 1'", "ROSC:SOURCE EXT"}, TimeGate("0.1"), kOptionsOff, kChannel1}), kGateCopied},
      {"IntervalSendsNoArming",
       RunSettingsBuilder(MeasureFunction::Interval).Check(IDC_INTERVAL, {IDC_PERIOD}).Channels(true, true).Build(),
       Join({{"CONF:TINT"}, kOptionsOff, kChannel1, kChannel2}), {}},
      {"EdgeFallConditionsOnlyEnabledInputs",
       RunSettingsBuilder(MeasureFunction::Edge)
           .Check(IDC_EDGE, {IDC_PERIOD})
           .Select(IDC_EDGE_SLOPE, 1)
           .Select(IDC_CH1_PERCENT, 8, "90")
           .Select(IDC_CH2_PERCENT, 0, "10")
           .Channels(true, true)
           .Disable({IDC_CH1_SLOPE, IDC_CH2_SLOPE, IDC_CH2_SENS, IDC_CH2_COUPLING, IDC_CH2_IMPEDANCE, IDC_CH2_ATTEN,
                     IDC_CH2_FILTER})
           .Build(),
       Join({{"CONF:FTIM", "TINTerval:ARM:STARt:SOURce IMM"}, kOptionsOff,
             {"EVEN:LEV:AUTO 1", "EVEN:LEV:REL 90", "EVEN:HYST:REL 0", "INP:COUP AC", "INP:IMP 1000000", "INP:ATT 1",
              "INP:FILT 0", "EVEN2:LEV:AUTO 1", "EVEN2:LEV:REL 10"}}),
       {}},
      {"WidthWithExternalArming",
       RunSettingsBuilder(MeasureFunction::Width)
           .Check(IDC_WIDTH, {IDC_PERIOD})
           .Select(IDC_WIDTH_POLARITY, 1)
           .Select(IDC_ARM, 1)
           .Select(IDC_ARM_SLOPE, 1)
           .Disable({IDC_CH1_SLOPE, IDC_CH2_SLOPE})
           .Build(),
       Join({{"CONF:NWID", "TINTerval:ARM:STARt:SOURce EXTernal", "TINTerval:ARM:STARt:SLOPe NEGative"}, kOptionsOff,
             kChannel1WithoutSlope}),
       {}},
      {"PhaseArmedAutomatically", Phase().Build(),
       Join({{"CONF:PHAS", "PHASe:ARM:STARt:SOURce IMMediate"}, kOptionsOff, kChannel1, kChannel2}), {}},
      {"PhaseWithExternalArming", Phase().Select(IDC_ARM, 1).Build(),
       Join({{"CONF:PHAS", "PHASe:ARM:STARt:SOURce EXTernal", "PHASe:ARM:STARt:SLOPe POSitive"}, kOptionsOff,
             kChannel1, kChannel2}),
       {}},
  };
}

// These two functions go straight from their own commands to the channel rows, without the option
// commands and not even their OFF forms. That is why a checked scale or limit box must be cleared
// on the panel: otherwise it would show an option that is not in force.
std::vector<SetupCase> VoltAndTotalCases() {
  // For voltage, show item 1 is MAX and 3 is CENT; with item -1 the CONF line is dropped but the
  // mode is still sent. Totalize has lists of its own: gate items 0, 1 and 2 mean timed, automatic
  // and external, and stop items 0, 1 and 2 mean rising slope, falling slope and time. Time is
  // therefore item 2 here but item 3 in IDC_STOP_SOURCE. The one-second replacement applies here
  // too: a gate of "0" sends TIMer 1S.
  return {
      {"VoltWithScaleCheckedClearsItAndSendsNoMath",
       RunSettingsBuilder(MeasureFunction::Volt)
           .Check(IDC_SCALE)
           .Check(IDC_UPPER)
           .Select(IDC_VOLT_CHANNEL, 1)
           .Select(IDC_VOLT_SHOW, 1)
           .Select(IDC_VOLT_MODE, 1)
           .Channels(false, true)
           .Build(),
       Join({{"CONF:VOLT:MAX (@2)", "VOLT:MODE FAST"}, kChannel2}), {}, kUnsupportedOptions},
      {"VoltWithoutShowSelectionStillSetsTheMode",
       RunSettingsBuilder(MeasureFunction::Volt).Select(IDC_VOLT_SHOW, -1).Build(),
       Join({{"VOLT:MODE SLOW"}, kChannel1}), {}, kUnsupportedOptions},
      {"VoltCentreOnChannel1", RunSettingsBuilder(MeasureFunction::Volt).Select(IDC_VOLT_SHOW, 3).Build(),
       Join({{"CONF:VOLT:CENT (@1)", "VOLT:MODE SLOW"}, kChannel1}), {}, kUnsupportedOptions},
      {"TotalTimedGate", Total().Check(IDC_SCALE).Type(IDC_GATE_TIME, "0.5").Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STOP:TIMer 0.5S"}, kChannel1}), {{IDC_STOP_TIME, "0.5"}},
       kUnsupportedOptions},
      {"TotalShortGateSendsOneSecond", Total().Type(IDC_GATE_TIME, "0").Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STOP:TIMer 1S"}, kChannel1}),
       {{IDC_GATE_TIME, "1"}, {IDC_STOP_TIME, "1"}}, kUnsupportedOptions},
      {"TotalAutoGate", Total().Select(IDC_TOTAL_GATE, 1).Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STARt:SOURce IMM"}, kChannel1}), {}, kUnsupportedOptions},
      {"TotalExternalArmingStoppedBySlope",
       Total().Select(IDC_TOTAL_GATE, 2).Select(IDC_START_SLOPE, 1).Select(IDC_TOTAL_STOP_SOURCE, 1).Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STARt:SOURce EXTernal", "TOTalize:ARM:STARt:SLOPe NEGative",
              "TOTalize:ARM:STOP:SOURce EXTernal", "TOTalize:ARM:STOP:SLOPe NEGative"},
             kChannel1}),
       {}, kUnsupportedOptions},
      {"TotalExternalArmingStoppedByTime",
       Total().Select(IDC_TOTAL_GATE, 2).Select(IDC_TOTAL_STOP_SOURCE, 2).Type(IDC_STOP_TIME, "3").Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STARt:SOURce EXTernal", "TOTalize:ARM:STARt:SLOPe POSitive",
              "TOTalize:ARM:STOP:SOURce TIMer", "TOTalize:ARM:STOP:TIMer 3S"},
             kChannel1}),
       {{IDC_GATE_TIME, "3"}}, kUnsupportedOptions},
      {"TotalExternalArmingStoppedByRisingSlope", Total().Select(IDC_TOTAL_GATE, 2).Build(),
       Join({{"CONF:TOTalize:TIMED (@1)", "TOTalize:ARM:STARt:SOURce EXTernal", "TOTalize:ARM:STARt:SLOPe POSitive",
              "TOTalize:ARM:STOP:SOURce EXTernal", "TOTalize:ARM:STOP:SLOPe POSitive"},
             kChannel1}),
       {}, kUnsupportedOptions},
  };
}

// Frames the option commands with what a frequency run on channel 1 sends before and after them,
// so a case shows just the part it is about.
Commands FreqWith(const Commands& options) {
  return Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), options, kChannel1});
}

// Units decide how a number is written. A limit of 5 in milli goes out as 5000.000000 uHZ, because
// milli is converted to micro; plain, kilo, mega and micro limits keep the typed text and get a
// suffix. Duty has no unit, so its values are multiplied out with 16 decimals: 5 milli becomes
// 0.0050000000000000. An empty limit or offset, or a scale factor that is no number, is sent as 0
// and written back to its box.
std::vector<SetupCase> OptionCases() {
  // What follows the limit commands when limits are the one option in use.
  const Commands optionsTail{"SYST:COMM:SER:CONT:DTR OFF", "CALC:MATH:STATE OFF", "CALC3:AVER:STATE OFF"};
  // What comes before the math commands when scaling is in use. Both lists contain the DTR
  // command, so joining them directly would send it twice.
  const Commands limitsOff{"CALCulate2:LIMit:STATe OFF", "SYST:COMM:SER:CONT:DTR OFF"};
  // A frequency limit has unit items 0 to 4 for micro, milli, plain, kilo and mega, but a period
  // limit reads 1 as nanoseconds and 2 as microseconds. An offset of 3 mega for a period is sent
  // as 3000.000000 KS. A statistics count of 1 is raised to 2 and written back. Item 1 of
  // IDC_ON_FAIL turns INIT:AUTO on. Edits appear in the order the set-up reaches the boxes, so the
  // stop time precedes the limit, offset or count.
  return {
      {"LimitsInMilliAndPlainHertz",
       Freq().Check(IDC_UPPER).Type(IDC_UPPER_LIMIT, "5").Select(IDC_UPPER_UNIT, 1).Type(IDC_LOWER_LIMIT, "5").Build(),
       FreqWith(Join({{"CALCulate2:LIMit:STATe ON", "CALCulate2:LIMit:UPPer 5000.000000 uHZ",
                       "CALCulate2:LIMit:LOWer 5  HZ", "INIT:AUTO OFF"},
                      optionsTail})),
       kGateCopied},
      {"LimitsInKiloAndEmptyLowerStopOnFail",
       Freq().Check(IDC_UPPER).Type(IDC_UPPER_LIMIT, "10").Select(IDC_UPPER_UNIT, 3).Select(IDC_ON_FAIL, 1).Build(),
       FreqWith(Join({{"CALCulate2:LIMit:STATe ON", "CALCulate2:LIMit:UPPer 10 KHZ", "CALCulate2:LIMit:LOWer 0HZ",
                       "INIT:AUTO ON"},
                      optionsTail})),
       {{IDC_STOP_TIME, "0.1"}, {IDC_LOWER_LIMIT, "0"}}},
      {"RatioLimitsInMegaAndMicro",
       Ratio()
           .Check(IDC_UPPER)
           .Type(IDC_UPPER_LIMIT, "2")
           .Select(IDC_UPPER_UNIT, 4)
           .Type(IDC_LOWER_LIMIT, "7")
           .Select(IDC_LOWER_UNIT, 0)
           .Build(),
       Join({{"CONF:FREQ:RAT (@1),(@2)"}, TimeGate("0.1"),
             {"CALCulate2:LIMit:STATe ON", "CALCulate2:LIMit:UPPer 2 MHZ", "CALCulate2:LIMit:LOWer 7 uHZ",
              "INIT:AUTO OFF"},
             optionsTail, kChannel1, kChannel2}),
       kGateCopied},
      {"PeriodLimitsInMicroAndNanoseconds",
       Period()
           .Check(IDC_UPPER)
           .Type(IDC_UPPER_LIMIT, "10")
           .Select(IDC_UPPER_UNIT, 2)
           .Type(IDC_LOWER_LIMIT, "1.5")
           .Select(IDC_LOWER_UNIT, 1)
           .Build(),
       Join({{"CONF:PER (@1)"}, TimeGate("0.1"),
             {"CALCulate2:LIMit:STATe ON", "CALCulate2:LIMit:UPPer 10 uS", "CALCulate2:LIMit:LOWer 1.5 nS",
              "INIT:AUTO OFF"},
             optionsTail, kChannel1}),
       kGateCopied},
      {"PhaseLimitsInDegrees", Phase().Check(IDC_UPPER).Type(IDC_UPPER_LIMIT, "90").Type(IDC_LOWER_LIMIT, "-90").Build(),
       Join({{"CONF:PHAS", "PHASe:ARM:STARt:SOURce IMMediate", "CALCulate2:LIMit:STATe ON",
              "CALCulate2:LIMit:UPPer 90  Deg", "CALCulate2:LIMit:LOWer -90  Deg", "INIT:AUTO OFF"},
             optionsTail, kChannel1, kChannel2}),
       {}},
      {"DutyLimitsArePlainNumbers",
       Duty().Check(IDC_UPPER).Type(IDC_UPPER_LIMIT, "50").Type(IDC_LOWER_LIMIT, "5").Select(IDC_LOWER_UNIT, 1).Build(),
       Join({{"CONF:DCYC", "TINTerval:ARM:STARt:SOURce IMM", "CALCulate2:LIMit:STATe ON",
              "CALCulate2:LIMit:UPPer 50.0000000000000000", "CALCulate2:LIMit:LOWer 0.0050000000000000",
              "INIT:AUTO OFF"},
             optionsTail, kChannel1WithoutSlope}),
       {}},
      {"DutyLimitsInMegaMicroAndZero",
       Duty().Check(IDC_UPPER).Type(IDC_UPPER_LIMIT, "1").Select(IDC_UPPER_UNIT, 4).Type(IDC_LOWER_LIMIT, "0").Build(),
       Join({{"CONF:DCYC", "TINTerval:ARM:STARt:SOURce IMM", "CALCulate2:LIMit:STATe ON",
              "CALCulate2:LIMit:UPPer 1000000.0000000000000000", "CALCulate2:LIMit:LOWer 0", "INIT:AUTO OFF"},
             optionsTail, kChannel1WithoutSlope}),
       {{IDC_LOWER_LIMIT, "0"}}},
      {"DutyLimitsInKiloAndMicro",
       Duty()
           .Check(IDC_UPPER)
           .Type(IDC_UPPER_LIMIT, "2")
           .Select(IDC_UPPER_UNIT, 3)
           .Type(IDC_LOWER_LIMIT, "3")
           .Select(IDC_LOWER_UNIT, 0)
           .Build(),
       Join({{"CONF:DCYC", "TINTerval:ARM:STARt:SOURce IMM", "CALCulate2:LIMit:STATe ON",
              "CALCulate2:LIMit:UPPer 2000.0000000000000000", "CALCulate2:LIMit:LOWer 0.0000030000000000",
              "INIT:AUTO OFF"},
             optionsTail, kChannel1WithoutSlope}),
       {}},
      {"ScaleInKiloWithEmptyOffset",
       Freq().Check(IDC_SCALE).Type(IDC_SCALE_FACTOR, "2").Select(IDC_SCALE_UNIT, 3).Build(),
       FreqWith(Join({limitsOff,
                      {"CALC:MATH:STATE ON", "TRACE SCALE,2000.0000000000000000", "TRACE OFFSET,0HZ",
                       "CALC3:AVER:STATE OFF"}})),
       {{IDC_STOP_TIME, "0.1"}, {IDC_OFFSET, "0"}}, {}, true},
      {"PeriodScaleInMicroWithOffsetInMega",
       Period()
           .Check(IDC_SCALE)
           .Type(IDC_SCALE_FACTOR, "5")
           .Select(IDC_SCALE_UNIT, 0)
           .Type(IDC_OFFSET, "3")
           .Select(IDC_OFFSET_UNIT, 4)
           .Build(),
       Join({{"CONF:PER (@1)"}, TimeGate("0.1"), limitsOff,
             {"CALC:MATH:STATE ON", "TRACE SCALE,0.0000050000000000", "TRACE OFFSET,3000.000000 KS",
              "CALC3:AVER:STATE OFF"},
             kChannel1}),
       kGateCopied, {}, true},
      {"PhaseZeroScaleWithOffsetInMilli",
       Phase().Check(IDC_SCALE).Type(IDC_SCALE_FACTOR, "zero").Type(IDC_OFFSET, "2").Select(IDC_OFFSET_UNIT, 1).Build(),
       Join({{"CONF:PHAS", "PHASe:ARM:STARt:SOURce IMMediate"}, limitsOff,
             {"CALC:MATH:STATE ON", "TRACE SCALE,0", "TRACE OFFSET,2000.000000 uDeg", "CALC3:AVER:STATE OFF"},
             kChannel1, kChannel2}),
       {{IDC_SCALE_FACTOR, "0"}}, {}, true},
      {"DutyOffsetIsAPlainNumber", Duty().Check(IDC_SCALE).Type(IDC_OFFSET, "4").Select(IDC_OFFSET_UNIT, 3).Build(),
       Join({{"CONF:DCYC", "TINTerval:ARM:STARt:SOURce IMM"}, limitsOff,
             {"CALC:MATH:STATE ON", "TRACE SCALE,1.0000000000000000", "TRACE OFFSET,4000.0000000000000000",
              "CALC3:AVER:STATE OFF"},
             kChannel1WithoutSlope}),
       {}, {}, true},
      {"StatisticsOfStandardDeviationWithinLimits",
       Freq()
           .Check(IDC_STATS)
           .Select(IDC_STATS_SHOW, 1)
           .Type(IDC_STATS_COUNT, "1")
           .Select(IDC_STATS_USE, 1)
           .Select(IDC_STATS_SINGLE, 1)
           .Build(),
       FreqWith({"CALCulate2:LIMit:STATe OFF", "SYST:COMM:SER:CONT:DTR OFF", "CALC:MATH:STATE OFF",
                 "CALC3:AVER:STATE ON", "CALC3:AVERAGE:TYPE SDEV", "CALC3:AVER:COUNT 2",
                 "CALCulate3:LFILter:STATe ON", "TRIGger:COUNt:AUTO ON"}),
       {{IDC_STOP_TIME, "0.1"}, {IDC_STATS_COUNT, "2"}}, {}, false, true},
      {"StatisticsOfDeltaOverAll", Freq().Check(IDC_STATS).Select(IDC_STATS_SHOW, 5).Build(),
       FreqWith({"CALCulate2:LIMit:STATe OFF", "SYST:COMM:SER:CONT:DTR OFF", "CALC:MATH:STATE OFF",
                 "CALC3:AVER:STATE ON", "CALC3:AVERAGE:TYPE Delta", "CALC3:AVER:COUNT 100",
                 "CALCulate3:LFILter:STATe OFF", "TRIGger:COUNt:AUTO OFF"}),
       kGateCopied, {}, false, true},
  };
}

// Covers the channel rows. Sensitivity items 0, 1 and 2 send 0, 50 and 100. Level mode 1 switches
// the automatic level off and sends the typed voltage as an absolute level instead of the
// percentage. The attenuator sends 10 and widens the permitted level, so 6 is accepted with it,
// while LevelCases shows 6 refused without it.
std::vector<SetupCase> ChannelCases() {
  // The bound itself is allowed, as -5.125 shows. A disabled level mode skips the range check
  // along with both level commands, so "99" does no harm there. An empty level becomes 0 and is
  // written back after the stop time. With both channels off the sequence ends after the options.
  return {
      {"ChannelTwoConditioning",
       Ratio()
           .Select(IDC_CH1_SENS, 1)
           .Select(IDC_CH2_LEVEL_MODE, 1)
           .Type(IDC_CH2_LEVEL, "-2.5")
           .Select(IDC_CH2_SLOPE, 1)
           .Select(IDC_CH2_SENS, 2)
           .Select(IDC_CH2_COUPLING, 1)
           .Select(IDC_CH2_IMPEDANCE, 1)
           .Check(IDC_CH2_ATTEN)
           .Check(IDC_CH2_FILTER)
           .Build(),
       Join({{"CONF:FREQ:RAT (@1),(@2)"}, TimeGate("0.1"), kOptionsOff,
             {"EVEN:LEV:AUTO 1", "EVEN:LEV:REL 50", "EVEN:SLOP POS", "EVEN:HYST:REL 50", "INP:COUP AC",
              "INP:IMP 1000000", "INP:ATT 1", "INP:FILT 0", "EVEN2:LEV:AUTO 0", "EVEN2:LEV:ABS -2.5",
              "EVEN2:SLOP NEG", "EVEN2:HYST:REL 100", "INP2:COUP DC", "INP2:IMP 50", "INP2:ATT 10", "INP2:FILT 1"}}),
       kGateCopied},
      {"AbsoluteLevelWithAttenuator",
       Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "6").Check(IDC_CH1_ATTEN).Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff,
             {"EVEN:LEV:AUTO 0", "EVEN:LEV:ABS 6", "EVEN:SLOP POS", "EVEN:HYST:REL 0", "INP:COUP AC",
              "INP:IMP 1000000", "INP:ATT 10", "INP:FILT 0"}}),
       kGateCopied},
      {"AbsoluteLevelOnTheLowerBound", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "-5.125").Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff,
             {"EVEN:LEV:AUTO 0", "EVEN:LEV:ABS -5.125", "EVEN:SLOP POS", "EVEN:HYST:REL 0", "INP:COUP AC",
              "INP:IMP 1000000", "INP:ATT 1", "INP:FILT 0"}}),
       kGateCopied},
      {"EmptyAbsoluteLevelIsZero", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff,
             {"EVEN:LEV:AUTO 0", "EVEN:LEV:ABS 0", "EVEN:SLOP POS", "EVEN:HYST:REL 0", "INP:COUP AC",
              "INP:IMP 1000000", "INP:ATT 1", "INP:FILT 0"}}),
       {{IDC_STOP_TIME, "0.1"}, {IDC_CH1_LEVEL, "0"}}},
      {"DisabledLevelModeSendsNoLevel", Freq().Disable({IDC_CH1_LEVEL_MODE}).Type(IDC_CH1_LEVEL, "99").Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff,
             {"EVEN:SLOP POS", "EVEN:HYST:REL 0", "INP:COUP AC", "INP:IMP 1000000", "INP:ATT 1", "INP:FILT 0"}}),
       kGateCopied},
      {"DisabledChannelsSendNothing", Freq().Channels(false, false).Build(),
       Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff}), kGateCopied},
  };
}

class RunSetupTest : public ::testing::TestWithParam<SetupCase> {};

// Vector equality checks order and count too, so an extra, missing or moved command fails the
// case. The flags, edits and cleared boxes are compared for cases that do not mention them as
// well, which catches unwanted side effects.
TEST_P(RunSetupTest, SendsTheSetUpAndCorrectsThePanel) {
  const SetupCase& c = GetParam();
  const RunSetup setup = BuildRunSetup(c.settings);
  EXPECT_EQ(setup.commands, c.commands);
  EXPECT_EQ(setup.editTexts, c.edits);
  EXPECT_EQ(setup.clearedChecks, c.cleared);
  EXPECT_EQ(setup.mathOn, c.mathOn);
  EXPECT_EQ(setup.statsOn, c.statsOn);
  // An empty failure means the sequence ran to its end; the tables used here hold no level outside
  // its range.
  EXPECT_FALSE(setup.levelFailure.has_value());
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within an instantiation, so a new case must be named accordingly.
std::string CaseName(const ::testing::TestParamInfo<SetupCase>& info) { return info.param.name; }

// The table name becomes the prefix, as in
// Gates/RunSetupTest.SendsTheSetUpAndCorrectsThePanel/FreqAtStart, so one group can be selected
// with a test filter.
INSTANTIATE_TEST_SUITE_P(Gates, RunSetupTest, ::testing::ValuesIn(GateCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(VoltAndTotal, RunSetupTest, ::testing::ValuesIn(VoltAndTotalCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Options, RunSetupTest, ::testing::ValuesIn(OptionCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Channels, RunSetupTest, ::testing::ValuesIn(ChannelCases()), CaseName);

// A level out of range ends the set-up where the check fails: what went before stays sent,
// nothing after it is.
struct LevelCase {
  std::string name;
  RunSettings settings;
  // 768 goes with the range of 5.125 without the attenuator, 769 with the range of 51.25 when it
  // is on.
  int key;
  Commands commands;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

// Compared character by character with the text returned, so wording and punctuation have to match
// the implementation.
const std::string kLevelText = "Over-range! Please re-enter a Level's value between 5.125 to (-5.125).";
const std::string kAttenuatedLevelText = "Over-range! Please re-enter a Level's value between 51.25 to (-51.25).";

// Values just past the bounds pin the limits: 5.126 fails without the attenuator, and 51.3 and
// -51.26 fail with it. The attenuator box alone picks the message: -60 lies outside both ranges
// but still reports the narrower one.
std::vector<LevelCase> LevelCases() {
  // Stops before the first channel row: the level is checked before EVEN:LEV:AUTO is added, so a
  // failing channel leaves none of its own rows behind.
  const Commands freqBeforeChannels = Join({{"FUNC 'FREQ 1'"}, TimeGate("0.1"), kOptionsOff});
  const Commands ratioBeforeChannels = Join({{"CONF:FREQ:RAT (@1),(@2)"}, TimeGate("0.1"), kOptionsOff});
  // The text "nan" must be refused as well. Comparisons with NaN are false, so a check that just
  // asks whether the value is above or below the bounds would let it through. When channel 2
  // fails, the rows of channel 1 are already complete and stay in the list; when channel 1 fails,
  // channel 2 is not reached.
  return {
      {"SixVoltsWithoutAttenuator", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "6").Build(), 768,
       freqBeforeChannels},
      {"JustAboveTheBound", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "5.126").Build(), 768,
       freqBeforeChannels},
      {"FarBelowWithoutAttenuator", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "-60").Build(), 768,
       freqBeforeChannels},
      {"NotANumberWithoutAttenuator", Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "nan").Build(), 768,
       freqBeforeChannels},
      {"AboveTheAttenuatedBound",
       Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "51.3").Check(IDC_CH1_ATTEN).Build(), 769,
       freqBeforeChannels},
      {"BelowTheAttenuatedBound",
       Freq().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "-52").Check(IDC_CH1_ATTEN).Build(), 769,
       freqBeforeChannels},
      {"FailingChannel1SendsNothingOfChannel2", Ratio().Select(IDC_CH1_LEVEL_MODE, 1).Type(IDC_CH1_LEVEL, "6").Build(),
       768, ratioBeforeChannels},
      {"FailingChannel2AfterChannel1",
       Ratio().Select(IDC_CH2_LEVEL_MODE, 1).Type(IDC_CH2_LEVEL, "-51.26").Check(IDC_CH2_ATTEN).Build(), 769,
       Join({ratioBeforeChannels, kChannel1})},
  };
}

class LevelRangeTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelRangeTest, StopsWithTheRangeMessage) {
  const LevelCase& c = GetParam();
  const RunSetup setup = BuildRunSetup(c.settings);
  // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(setup.levelFailure.has_value());
  EXPECT_EQ(setup.levelFailure->key, c.key);
  EXPECT_EQ(setup.levelFailure->text, c.key == 768 ? kLevelText : kAttenuatedLevelText);
  // The commands gathered before the failure are still returned, and nothing may follow them.
  EXPECT_EQ(setup.commands, c.commands);
}

std::string LevelCaseName(const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Levels, LevelRangeTest, ::testing::ValuesIn(LevelCases()), LevelCaseName);

// Looking up a control without an entry gives defaults rather than failing. Item -1 means no
// selection and differs from item 0, the first entry of a list. Enabled defaults to true, so a
// missing control is not mistaken for one that is greyed out and sends nothing.
TEST(RunSettingsTest, AMissingControlReadsAsUntouched) {
  RunSettings settings;
  settings.controls[IDC_GATE].item = 2;
  EXPECT_EQ(settings.Control(IDC_GATE).item, 2);
  const ControlState& missing = settings.Control(IDC_UPPER);
  EXPECT_FALSE(missing.checked);
  EXPECT_EQ(missing.item, -1);
  EXPECT_TRUE(missing.text.empty());
  EXPECT_TRUE(missing.enabled);
}

// Uses bare RunSettings instead of the builder, so no list has a selection and both channels count
// as enabled; the builder would have switched channel 2 off. With item -1 the level mode matches
// neither choice and sends nothing, while slope, coupling, impedance and sensitivity end on their
// last alternative: NEG, DC, 50 and 100.
TEST(RunSetupTest, NothingSelectedSendsOnlyTheFixedCommands) {
  RunSettings settings;
  settings.function = MeasureFunction::Freq;
  const RunSetup setup = BuildRunSetup(settings);
  // No button checked, no gate, no modes: only the commands that depend on no selection,
  // and the channel rows that fall back to their "other" item.
  EXPECT_EQ(setup.commands,
            Join({kOptionsOff, {"EVEN:SLOP NEG", "EVEN:HYST:REL 100", "INP:COUP DC", "INP:IMP 50", "INP:ATT 1",
                                "INP:FILT 0", "EVEN2:SLOP NEG", "EVEN2:HYST:REL 100", "INP2:COUP DC", "INP2:IMP 50",
                                "INP2:ATT 1", "INP2:FILT 0"}}));
}

}  // namespace
}  // namespace frontpanel::measure
