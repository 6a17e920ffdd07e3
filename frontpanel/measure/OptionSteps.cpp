#include <array>
#include <string>

#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/measure/CNumbers.h"
#include "frontpanel/measure/SetupSteps.h"

namespace frontpanel::measure {

namespace {

using controls::MeasureFunction;
namespace ids = controls;

// One item of a unit list as the limit and offset commands spell it: the SI letter after
// the number, and whether the number is first scaled by 1000 (milli is sent as 1000 micro,
// mega offsets as 1000 kilo).
struct UnitLetter {
  const char* letter;
  bool thousandfold;
};

using UnitLetters = std::array<UnitLetter, 5>;

constexpr UnitLetters kLimitLetters{{{"u", false}, {"u", true}, {" ", false}, {"K", false}, {"M", false}}};
constexpr UnitLetters kTimeLimitLetters{{{"p", false}, {"n", false}, {"u", false}, {"m", false}, {" ", false}}};
constexpr UnitLetters kOffsetLetters{{{"u", false}, {"u", true}, {" ", false}, {"K", false}, {"K", true}}};
// A unit list without a selection stands for the plain unit.
constexpr UnitLetter kPlainUnit{" ", false};

bool IsTimeFunction(MeasureFunction function) {
  return function == MeasureFunction::Period || function == MeasureFunction::Edge ||
         function == MeasureFunction::Width || function == MeasureFunction::Interval;
}

// The edit's number with its unit letter, "10 K" or "5000.000000 u". A zero (or text that
// is no number) is sent as a plain "0", and the edit box shows that 0.
std::string NumberWithUnit(SetupWriter& writer, int editId, int unitId, const UnitLetters& letters) {
  const double value = writer.Value(editId);
  if (value == 0.0) {
    writer.SetText(editId, "0");
    return "0";
  }
  const int item = writer.Item(unitId);
  const UnitLetter unit =
      item >= 0 && static_cast<std::size_t>(item) < letters.size() ? letters[static_cast<std::size_t>(item)] : kPlainUnit;
  const std::string number = unit.thousandfold ? FormatFixed(value * 1000.0, 6) : writer.Text(editId);
  return number + " " + unit.letter;
}

// Duty cycle limits and offsets are plain numbers: the unit letter of the text is folded
// into the value.
std::string PlainNumber(const std::string& withUnit, double editValue) {
  if (editValue == 0.0) {
    return "0";
  }
  const double number = ParseAtof(withUnit.substr(0, withUnit.find(' ')));
  double value = editValue;
  if (withUnit.find('u', 1) != std::string::npos) {
    value = number * 0.000001;
  } else if (withUnit.find('K') != std::string::npos) {
    value = number * 1000.0;
  } else if (withUnit.find('M') != std::string::npos) {
    value = number * 1000000.0;
  }
  return FormatFixed(value, 16);
}

// The unit the counter expects after a limit or offset of the function.
const char* UnitSuffix(MeasureFunction function) {
  if (function == MeasureFunction::Freq || function == MeasureFunction::Ratio) {
    return "HZ";
  }
  if (function == MeasureFunction::Phase) {
    return "Deg";
  }
  return IsTimeFunction(function) ? "S" : "";
}

}  // namespace

void AddLimitCommands(SetupWriter& writer) {
  if (!writer.IsChecked(ids::IDC_UPPER)) {
    writer.Send("CALCulate2:LIMit:STATe OFF");
    return;
  }
  writer.Send("CALCulate2:LIMit:STATe ON");
  const MeasureFunction function = writer.Function();
  const UnitLetters& letters = IsTimeFunction(function) ? kTimeLimitLetters : kLimitLetters;
  const std::string upper = NumberWithUnit(writer, ids::IDC_UPPER_LIMIT, ids::IDC_UPPER_UNIT, letters);
  const std::string lower = NumberWithUnit(writer, ids::IDC_LOWER_LIMIT, ids::IDC_LOWER_UNIT, letters);
  if (function == MeasureFunction::Duty) {
    writer.Send("CALCulate2:LIMit:UPPer " + PlainNumber(upper, writer.Value(ids::IDC_UPPER_LIMIT)));
    writer.Send("CALCulate2:LIMit:LOWer " + PlainNumber(lower, writer.Value(ids::IDC_LOWER_LIMIT)));
  } else {
    writer.Send("CALCulate2:LIMit:UPPer " + upper + UnitSuffix(function));
    writer.Send("CALCulate2:LIMit:LOWer " + lower + UnitSuffix(function));
  }
  writer.Send(writer.Item(ids::IDC_ON_FAIL) == 0 ? "INIT:AUTO OFF" : "INIT:AUTO ON");
}

void AddSerialCommands(SetupWriter& writer) {
  // The panel offers no serial output of limit results, so it is switched off on every run.
  writer.Send("SYST:COMM:SER:CONT:DTR OFF");
}

void AddScaleCommands(SetupWriter& writer) {
  if (!writer.IsChecked(ids::IDC_SCALE)) {
    writer.Result().mathOn = false;
    writer.Send("CALC:MATH:STATE OFF");
    return;
  }
  writer.Result().mathOn = true;
  writer.Send("CALC:MATH:STATE ON");

  constexpr std::array<double, 5> kFactorUnits{0.000001, 0.001, 1.0, 1000.0, 1000000.0};
  const double factor = writer.Value(ids::IDC_SCALE_FACTOR);
  std::string factorText = "0";
  if (factor == 0.0) {
    writer.SetText(ids::IDC_SCALE_FACTOR, "0");
  } else {
    const int item = writer.Item(ids::IDC_SCALE_UNIT);
    const double unit =
        item >= 0 && static_cast<std::size_t>(item) < kFactorUnits.size() ? kFactorUnits[static_cast<std::size_t>(item)] : 1.0;
    factorText = FormatFixed(factor * unit, 16);
  }
  writer.Send("TRACE SCALE," + factorText);

  const MeasureFunction function = writer.Function();
  const std::string offset = NumberWithUnit(writer, ids::IDC_OFFSET, ids::IDC_OFFSET_UNIT, kOffsetLetters);
  if (function == MeasureFunction::Duty) {
    writer.Send("TRACE OFFSET," + PlainNumber(offset, writer.Value(ids::IDC_OFFSET)));
  } else {
    writer.Send("TRACE OFFSET," + offset + UnitSuffix(function));
  }
}

void AddStatisticsCommands(SetupWriter& writer) {
  if (!writer.IsChecked(ids::IDC_STATS)) {
    writer.Result().statsOn = false;
    writer.Send("CALC3:AVER:STATE OFF");
    return;
  }
  writer.Result().statsOn = true;
  writer.Send("CALC3:AVER:STATE ON");
  constexpr std::array<const char*, 5> kTypes{"CALC3:AVERAGE:TYPE Meas", "CALC3:AVERAGE:TYPE SDEV",
                                              "CALC3:AVERAGE:TYPE MAX", "CALC3:AVERAGE:TYPE MIN",
                                              "CALC3:AVERAGE:TYPE MEAN"};
  const int type = writer.Item(ids::IDC_STATS_SHOW);
  writer.Send(type >= 0 && static_cast<std::size_t>(type) < kTypes.size() ? kTypes[static_cast<std::size_t>(type)]
                                                                           : "CALC3:AVERAGE:TYPE Delta");
  // Statistics need two readings at least.
  if (writer.IntValue(ids::IDC_STATS_COUNT) < 2) {
    writer.SetText(ids::IDC_STATS_COUNT, "2");
  }
  writer.Send("CALC3:AVER:COUNT " + writer.Text(ids::IDC_STATS_COUNT));
  writer.Send(writer.Item(ids::IDC_STATS_USE) == 0 ? "CALCulate3:LFILter:STATe OFF" : "CALCulate3:LFILter:STATe ON");
  writer.Send(writer.Item(ids::IDC_STATS_SINGLE) == 0 ? "TRIGger:COUNt:AUTO OFF" : "TRIGger:COUNt:AUTO ON");
}

}  // namespace frontpanel::measure
