/*
 * Builds the function, reference and gate parts of a counter set-up from the state of the panel's
 * controls, passing each command to the SetupWriter. The function and gate steps both branch on
 * the writer's Function(), and drop-list items pick the command within a branch. Some steps also
 * write back to the panel: times and digit counts that are too small are replaced before they are
 * sent, the gate-time and stop-time boxes are kept equal, and Volt and Total clear options they
 * cannot use. AddFunctionCommands also tells its caller whether frequency or period is set to the
 * third channel.
 */
#include <array>
#include <string>

#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/measure/SetupSteps.h"

namespace frontpanel::measure {

namespace {

using controls::MeasureFunction;
namespace ids = controls;

// The command of a drop list's selection, or nothing when the selection has none.
template <std::size_t N>
void SendItem(SetupWriter& writer, int id, const std::array<const char*, N>& commands) {
  // The item is checked for being negative before the cast, since -1 as a size_t would be a huge
  // index.
  const int item = writer.Item(id);
  if (item >= 0 && static_cast<std::size_t>(item) < N) {
    writer.Send(commands[static_cast<std::size_t>(item)]);
  }
}

// Times below 0.1 s (and text that is no number) are not accepted by the counter's gate;
// the edit box then shows the 1 s that is sent instead.
std::string CorrectedTime(SetupWriter& writer, int id) {
  // Written as a negated >= so that a NaN is replaced as well. "0.1" stays as typed, while "0.05"
  // becomes "1". The returned text has no unit; a caller whose command needs one appends "S".
  if (!(writer.Value(id) >= 0.1)) {
    writer.SetText(id, "1");
  }
  return writer.Text(id);
}

// The result is true only for a frequency on item 2, the third channel. A ratio gives false even
// for the pairs that include channel 3.
bool AddFreqOrRatio(SetupWriter& writer) {
  if (writer.IsChecked(ids::IDC_FREQ)) {
    // The size is spelled out because a template argument cannot be deduced from a braced list; it
    // must match the number of items in the drop list.
    SendItem<3>(writer, ids::IDC_FREQ_CHANNEL, {"FUNC 'FREQ 1'", "FUNC 'FREQ 2'", "FUNC 'FREQ 3'"});
    return writer.Item(ids::IDC_FREQ_CHANNEL) == 2;
  }
  if (writer.IsChecked(ids::IDC_RATIO)) {
    SendItem<4>(writer, ids::IDC_RATIO_CHANNELS,
                {"CONF:FREQ:RAT (@1),(@2)", "CONF:FREQ:RAT (@1),(@3)", "CONF:FREQ:RAT (@2),(@1)",
                 "CONF:FREQ:RAT (@3),(@1)"});
  }
  return false;
}

void AddVolt(SetupWriter& writer) {
  // The channel picks the table and the show list picks the row, so channel item 1 with show item
  // 2 sends "CONF:VOLT:MIN (@2)". The mode command follows whatever the channel is.
  const int channel = writer.Item(ids::IDC_VOLT_CHANNEL);
  if (channel == 0) {
    SendItem<4>(writer, ids::IDC_VOLT_SHOW,
                {"CONF:VOLT:PTP (@1)", "CONF:VOLT:MAX (@1)", "CONF:VOLT:MIN (@1)", "CONF:VOLT:CENT (@1)"});
  } else if (channel == 1) {
    SendItem<4>(writer, ids::IDC_VOLT_SHOW,
                {"CONF:VOLT:PTP (@2)", "CONF:VOLT:MAX (@2)", "CONF:VOLT:MIN (@2)", "CONF:VOLT:CENT (@2)"});
  }
  writer.Send(writer.Item(ids::IDC_VOLT_MODE) == 0 ? "VOLT:MODE SLOW" : "VOLT:MODE FAST");
}

// True only for a period on item 2, the third channel. The buttons are tested in turn, so at most
// one function is configured.
bool AddTimeFunction(SetupWriter& writer) {
  if (writer.IsChecked(ids::IDC_PERIOD)) {
    SendItem<3>(writer, ids::IDC_PERIOD_CHANNEL, {"CONF:PER (@1)", "CONF:PER (@2)", "CONF:PER (@3)"});
    return writer.Item(ids::IDC_PERIOD_CHANNEL) == 2;
  }
  if (writer.IsChecked(ids::IDC_EDGE)) {
    SendItem<2>(writer, ids::IDC_EDGE_SLOPE, {"CONF:RTIM", "CONF:FTIM"});
  } else if (writer.IsChecked(ids::IDC_WIDTH)) {
    SendItem<2>(writer, ids::IDC_WIDTH_POLARITY, {"CONF:PWID", "CONF:NWID"});
  } else if (writer.IsChecked(ids::IDC_INTERVAL)) {
    writer.Send("CONF:TINT");
  }
  return false;
}

// Volt and Total support neither limits, scale and offset nor statistics: their option
// boxes are cleared so the panel does not claim options the run does not have.
void ClearUnsupportedOptions(SetupWriter& writer) {
  writer.ClearCheck(ids::IDC_UPPER);
  writer.ClearCheck(ids::IDC_SCALE);
  writer.ClearCheck(ids::IDC_STATS);
  // The result flags are dropped together with the boxes so that both tell the same story about
  // the run.
  writer.Result().mathOn = false;
  writer.Result().statsOn = false;
}

// How an externally started measurement ends, as the stop drop list chooses it.
enum class ExternalStop { Immediate, Positive, Negative, Timer };

// External arming of the frequency or the totalize subsystem: start on the chosen slope,
// stop as the item of `stopCombo` says (an item past `stops` adds no stop command).
template <std::size_t N>
void AddExternalArming(SetupWriter& writer, const std::string& subsystem, int stopCombo,
                       const std::array<ExternalStop, N>& stops) {
  const std::string arm = subsystem + ":ARM:";
  writer.Send(arm + "STARt:SOURce EXTernal");
  writer.Send(arm + (writer.Item(ids::IDC_START_SLOPE) == 0 ? "STARt:SLOPe POSitive" : "STARt:SLOPe NEGative"));
  const int item = writer.Item(stopCombo);
  // The start commands have already gone out here; only the stop part is left out.
  if (item < 0 || static_cast<std::size_t>(item) >= N) return;
  // The two stop lists number their items differently, so the item is looked up in the caller's
  // table: item 0 is Immediate for the frequency list but Positive for the totalize list.
  switch (stops[static_cast<std::size_t>(item)]) {
    case ExternalStop::Immediate:
      writer.Send(arm + "STOP:SOURce IMM");
      break;
    case ExternalStop::Positive:
      writer.Send(arm + "STOP:SOURce EXTernal");
      writer.Send(arm + "STOP:SLOPe POSitive");
      break;
    case ExternalStop::Negative:
      writer.Send(arm + "STOP:SOURce EXTernal");
      writer.Send(arm + "STOP:SLOPe NEGative");
      break;
    case ExternalStop::Timer: {
      // The stop time doubles as the gate time the panel shows.
      const std::string stopTime = CorrectedTime(writer, ids::IDC_STOP_TIME);
      writer.Send(arm + "STOP:SOURce TIMer");
      writer.Send(arm + "STOP:TIMer " + stopTime + "S");
      // A stop time of "0.05" is corrected to "1", sent as "STOP:TIMer 1S" and copied here, so the
      // gate box shows the time in force.
      writer.SetText(ids::IDC_GATE_TIME, stopTime);
      break;
    }
  }
}

// Gate items are 0 for a timed gate, 1 for external arming, 2 for immediate start and stop, and 3
// for a number of digits. With no selection nothing is sent.
void AddFrequencyGate(SetupWriter& writer) {
  switch (writer.Item(ids::IDC_GATE)) {
    case 0: {
      const std::string gateTime = CorrectedTime(writer, ids::IDC_GATE_TIME);
      writer.Send("FREQuency:ARM:STARt:SOURce IMM");
      writer.Send("FREQuency:ARM:STOP:SOURce TIMer");
      writer.Send("FREQuency:ARM:STOP:TIMer " + gateTime);
      // The mirror of the copy in AddExternalArming: here the gate time is the source and the
      // stop-time box follows.
      writer.SetText(ids::IDC_STOP_TIME, gateTime);
      break;
    }
    case 1: {
      constexpr std::array<ExternalStop, 4> kStops{ExternalStop::Immediate, ExternalStop::Positive,
                                                   ExternalStop::Negative, ExternalStop::Timer};
      AddExternalArming(writer, "FREQuency", ids::IDC_STOP_SOURCE, kStops);
      break;
    }
    case 2:
      writer.Send("FREQuency:ARM:STARt:SOURce IMM");
      writer.Send("FREQuency:ARM:STOP:SOURce IMM");
      break;
    case 3:
      // The digits gate takes three digits at least.
      if (writer.IntValue(ids::IDC_GATE_DIGITS) < 3) {
        writer.SetText(ids::IDC_GATE_DIGITS, "3");
      }
      writer.Send("FREQuency:ARM:STOP:SOURce DIGits");
      // The text is read after the correction above, so an entry of "2" goes out as "DIGits 3".
      writer.Send("FREQuency:ARM:STOP:DIGits " + writer.Text(ids::IDC_GATE_DIGITS));
      break;
    default:
      break;
  }
}

// `immediate` is the subsystem's own spelling of the immediate source. Arm item 0 selects it and
// needs no slope; any other item arms externally and adds the slope, as in "PHASe:ARM:STARt:SLOPe
// NEGative".
void AddTimeIntervalArming(SetupWriter& writer, const char* subsystem, const char* immediate) {
  const std::string prefix = std::string(subsystem) + ":ARM:STARt:";
  if (writer.Item(ids::IDC_ARM) == 0) {
    writer.Send(prefix + "SOURce " + immediate);
    return;
  }
  writer.Send(prefix + "SOURce EXTernal");
  writer.Send(prefix + (writer.Item(ids::IDC_ARM_SLOPE) == 0 ? "SLOPe POSitive" : "SLOPe NEGative"));
}

void AddTotalGate(SetupWriter& writer) {
  switch (writer.Item(ids::IDC_TOTAL_GATE)) {
    case 0: {
      const std::string gateTime = CorrectedTime(writer, ids::IDC_GATE_TIME);
      writer.Send("TOTalize:ARM:STOP:TIMer " + gateTime + "S");
      writer.SetText(ids::IDC_STOP_TIME, gateTime);
      break;
    }
    case 1:
      writer.Send("TOTalize:ARM:STARt:SOURce IMM");
      break;
    case 2: {
      // This list has no immediate stop, so its items start at the positive slope and the timer is
      // item 2, not 3 as in the frequency gate.
      constexpr std::array<ExternalStop, 3> kStops{ExternalStop::Positive, ExternalStop::Negative,
                                                   ExternalStop::Timer};
      AddExternalArming(writer, "TOTalize", ids::IDC_TOTAL_STOP_SOURCE, kStops);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Function() picks the branch, but the buttons' check state decides whether a command is sent:
// apart from Volt, a function whose button is not checked sends nothing.
bool AddFunctionCommands(SetupWriter& writer) {
  switch (writer.Function()) {
    case MeasureFunction::Freq:
    case MeasureFunction::Ratio:
      return AddFreqOrRatio(writer);
    case MeasureFunction::Volt:
      AddVolt(writer);
      ClearUnsupportedOptions(writer);
      return false;
    case MeasureFunction::Period:
    case MeasureFunction::Edge:
    case MeasureFunction::Width:
    case MeasureFunction::Interval:
      return AddTimeFunction(writer);
    case MeasureFunction::Phase:
      if (writer.IsChecked(ids::IDC_PHASE)) {
        writer.Send("CONF:PHAS");
      }
      return false;
    case MeasureFunction::Duty:
      if (writer.IsChecked(ids::IDC_DUTY)) {
        writer.Send("CONF:DCYC");
      }
      return false;
    case MeasureFunction::Total:
      if (writer.IsChecked(ids::IDC_TOTAL)) {
        writer.Send("CONF:TOTalize:TIMED (@1)");
        ClearUnsupportedOptions(writer);
      }
      return false;
  }
  // Reached only when the function value matches none of the enumerators.
  return false;
}

void AddReferenceCommands(SetupWriter& writer) {
  if (writer.IsChecked(ids::IDC_TIMEBASE)) {
    SendItem<3>(writer, ids::IDC_TIMEBASE_SOURCE,
                {"ROSC:SOURCE:AUTO ON", "ROSC:SOURCE INT", "ROSC:SOURCE EXT"});
  }
}

void AddGateCommands(SetupWriter& writer) {
  switch (writer.Function()) {
    case MeasureFunction::Freq:
    // Ratio and period share the frequency subsystem's gate, so their arming commands also begin
    // with "FREQuency:ARM:".
    case MeasureFunction::Ratio:
    case MeasureFunction::Period:
      AddFrequencyGate(writer);
      break;
    case MeasureFunction::Edge:
    case MeasureFunction::Width:
    // Duty is armed through the time-interval subsystem, like edge and width.
    case MeasureFunction::Duty:
      AddTimeIntervalArming(writer, "TINTerval", "IMM");
      break;
    case MeasureFunction::Phase:
      AddTimeIntervalArming(writer, "PHASe", "IMMediate");
      break;
    case MeasureFunction::Total:
      AddTotalGate(writer);
      break;
    case MeasureFunction::Volt:
    case MeasureFunction::Interval:
      // Peak voltage and time interval arm themselves.
      break;
  }
}

}  // namespace frontpanel::measure
