#include "sim/Settings.h"

#include <cmath>

#include "sim/StatusModel.h"

namespace sim {
namespace {

SettingSpec Flag(std::string notation, std::string key, bool initial) {
  SettingSpec spec;
  spec.notation = std::move(notation);
  spec.key = std::move(key);
  spec.type = SettingSpec::Type::Flag;
  spec.initial = initial ? 1.0 : 0.0;
  return spec;
}

SettingSpec Choice(std::string notation, std::string key, std::vector<std::string> choices, int initial) {
  SettingSpec spec;
  spec.notation = std::move(notation);
  spec.key = std::move(key);
  spec.type = SettingSpec::Type::Choice;
  spec.choices = std::move(choices);
  spec.initial = initial;
  return spec;
}

SettingSpec Number(std::string notation, std::string key, double minimum, double maximum, double initial,
                   Unit unit) {
  SettingSpec spec;
  spec.notation = std::move(notation);
  spec.key = std::move(key);
  spec.type = SettingSpec::Type::Number;
  spec.minimum = minimum;
  spec.maximum = maximum;
  spec.initial = initial;
  spec.unit = unit;
  return spec;
}

SettingSpec Integer(std::string notation, std::string key, double minimum, double maximum, double initial) {
  SettingSpec spec = Number(std::move(notation), std::move(key), minimum, maximum, initial, Unit::None);
  spec.type = SettingSpec::Type::Integer;
  return spec;
}

SettingSpec PerInput(SettingSpec spec) {
  spec.maxSuffix = 2;
  return spec;
}

std::vector<SettingSpec> BuildSpecs() {
  std::vector<SettingSpec> specs;
  // Arming of the four measurement families. The gate of a frequency run defaults to a
  // 0.1 s timer, that of a totalize run to 1 s; the others run as fast as they can.
  struct Family { const char* name; const char* key; int stopSource; double gate; };
  for (const Family& family : {Family{"FREQuency", "FREQ", 2, 0.1}, Family{"TINTerval", "TINT", 0, 0.1},
                               Family{"PHASe", "PHAS", 0, 0.1}, Family{"TOTalize", "TOT", 2, 1.0}}) {
    const std::string prefix = std::string("[SENSe:]") + family.name + ":ARM";
    const std::string key = std::string(family.key) + ":ARM";
    specs.push_back(Choice(prefix + "[:STARt]:SOURce", key + ":STAR:SOUR", {"IMMediate", "EXTernal"}, 0));
    specs.push_back(Choice(prefix + "[:STARt]:SLOPe", key + ":STAR:SLOP", {"POSitive", "NEGative"}, 0));
    specs.push_back(Choice(prefix + ":STOP:SOURce", key + ":STOP:SOUR",
                           {"IMMediate", "EXTernal", "TIMer", "DIGits"}, family.stopSource));
    specs.push_back(Choice(prefix + ":STOP:SLOPe", key + ":STOP:SLOP", {"POSitive", "NEGative"}, 0));
    specs.push_back(Number(prefix + ":STOP:TIMer", key + ":STOP:TIM", 1e-3, 1000.0, family.gate, Unit::Second));
    specs.push_back(Integer(prefix + ":STOP:DIGits", key + ":STOP:DIG", 3, 9, 4));
  }
  specs.push_back(Choice("[SENSe:]ROSCillator:SOURce", "ROSC:SOUR", {"INTernal", "EXTernal"}, 0));
  specs.push_back(Flag("[SENSe:]ROSCillator:SOURce:AUTO", "ROSC:SOUR:AUTO", true));
  specs.push_back(Choice("[SENSe:]VOLTage:MODE", "VOLT:MODE", {"SLOW", "FAST"}, 0));

  specs.push_back(Flag("CALCulate2:LIMit:STATe", "CALC2:LIM:STAT", false));
  specs.push_back(Number("CALCulate2:LIMit:UPPer[:DATA]", "CALC2:LIM:UPP", -1e15, 1e15, 0.0, Unit::None));
  specs.push_back(Number("CALCulate2:LIMit:LOWer[:DATA]", "CALC2:LIM:LOW", -1e15, 1e15, 0.0, Unit::None));
  specs.push_back(Flag("INITiate:AUTO", "INIT:AUTO", false));
  specs.push_back(Flag("CALCulate[1]:MATH:STATe", "CALC:MATH:STAT", false));

  specs.push_back(Flag("CALCulate3:AVERage[:STATe]", "CALC3:AVER:STAT", false));
  specs.push_back(Choice("CALCulate3:AVERage:TYPE", "CALC3:AVER:TYPE",
                         {"MEASurement", "SDEViation", "MAXimum", "MINimum", "MEAN", "DELTa"}, 4));
  specs.push_back(Integer("CALCulate3:AVERage:COUNt", "CALC3:AVER:COUN", 2, 1000000, 100));
  specs.push_back(Flag("CALCulate3:LFILter[:STATe]", "CALC3:LFIL:STAT", false));
  specs.push_back(Flag("TRIGger:COUNt:AUTO", "TRIG:COUN:AUTO", false));

  specs.push_back(Choice("SYSTem:COMMunicate:SERial:CONTrol:DTR", "SYST:COMM:SER:CONT:DTR",
                         {"ON", "OFF", "LIMit"}, 1));
  specs.push_back(Choice("SYSTem:COMMunicate:SERial:SOURce", "SYST:COMM:SER:SOUR", {"USB", "DB9"}, 0));

  specs.push_back(PerInput(Flag("[SENSe:]EVENt#:LEVel[:ABSolute]:AUTO", "EVEN#:LEV:AUTO", true)));
  specs.push_back(PerInput(Integer("[SENSe:]EVENt#:LEVel:RELative", "EVEN#:LEV:REL", 10, 90, 50)));
  SettingSpec level = PerInput(Number("[SENSe:]EVENt#:LEVel[:ABSolute]", "EVEN#:LEV:ABS", -5.125, 5.125, 0.0,
                                      Unit::Volt));
  level.rangeScaleKey = "INP#:ATT";  // the x10 attenuator widens the level range tenfold
  specs.push_back(std::move(level));
  specs.push_back(PerInput(Choice("[SENSe:]EVENt#:SLOPe", "EVEN#:SLOP", {"POSitive", "NEGative"}, 0)));
  specs.push_back(PerInput(Integer("[SENSe:]EVENt#:HYSTeresis:RELative", "EVEN#:HYST:REL", 0, 100, 0)));
  specs.push_back(PerInput(Choice("INPut#:COUPling", "INP#:COUP", {"AC", "DC"}, 0)));
  SettingSpec impedance = PerInput(Number("INPut#:IMPedance", "INP#:IMP", 50.0, 1e6, 1e6, Unit::Ohm));
  impedance.allowed = {50.0, 1e6};
  specs.push_back(std::move(impedance));
  SettingSpec attenuation = PerInput(Number("INPut#:ATTenuation", "INP#:ATT", 1.0, 10.0, 1.0, Unit::None));
  attenuation.allowed = {1.0, 10.0};
  specs.push_back(std::move(attenuation));
  specs.push_back(PerInput(Flag("INPut#:FILTer[:LPASs][:STATe]", "INP#:FILT", false)));
  return specs;
}

bool IsKeyword(const Parameter& parameter, std::string_view choice) {
  return parameter.kind == Parameter::Kind::Character && NamesChoice(parameter.text, choice);
}

}  // namespace

std::string KeyWithSuffix(std::string_view key, int suffix) {
  std::string result(key);
  if (const auto pos = result.find('#'); pos != std::string::npos) result.replace(pos, 1, std::to_string(suffix));
  return result;
}

std::string SettingSpec::KeyFor(int suffix) const { return KeyWithSuffix(key, suffix); }

const std::vector<SettingSpec>& SettingSpecs() {
  static const std::vector<SettingSpec> kSpecs = BuildSpecs();
  return kSpecs;
}

std::string ShortForm(std::string_view choice) {
  std::string result;
  for (char c : choice) {
    if (!(c >= 'a' && c <= 'z')) result.push_back(c);
  }
  return result;
}

bool NamesChoice(const std::string& word, std::string_view choice) {
  std::string longForm;
  for (char c : choice) longForm.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  return word == longForm || word == ShortForm(choice);
}

SettingsStore::SettingsStore() { Reset(); }

void SettingsStore::Reset() {
  m_numbers.clear();
  m_texts.clear();
  for (const SettingSpec& spec : SettingSpecs()) {
    for (int suffix = 1; suffix <= spec.maxSuffix; ++suffix) {
      if (spec.type == SettingSpec::Type::Choice) {
        m_texts[spec.KeyFor(suffix)] = ShortForm(spec.choices[static_cast<std::size_t>(spec.initial)]);
      } else {
        m_numbers[spec.KeyFor(suffix)] = spec.initial;
      }
    }
  }
}

double SettingsStore::Number(const std::string& key) const {
  const auto it = m_numbers.find(key);
  return it == m_numbers.end() ? 0.0 : it->second;
}

const std::string& SettingsStore::Text(const std::string& key) const {
  static const std::string kEmpty;
  const auto it = m_texts.find(key);
  return it == m_texts.end() ? kEmpty : it->second;
}

int ReadNumber(const Parameter& parameter, Unit unit, double minimum, double maximum, double initial,
               double& value) {
  if (IsKeyword(parameter, "MINimum")) {
    value = minimum;
    return 0;
  }
  if (IsKeyword(parameter, "MAXimum")) {
    value = maximum;
    return 0;
  }
  if (IsKeyword(parameter, "DEFault")) {
    value = initial;
    return 0;
  }
  if (parameter.kind != Parameter::Kind::Number) return error::kDataType;
  const auto factor = SuffixMultiplier(parameter.suffix, unit);
  if (!factor) return error::kInvalidSuffix;
  value = parameter.number * *factor;
  return 0;
}

int ReadFlag(const Parameter& parameter, bool& value) {
  if (IsKeyword(parameter, "ON")) {
    value = true;
  } else if (IsKeyword(parameter, "OFF")) {
    value = false;
  } else if (parameter.kind == Parameter::Kind::Number && parameter.suffix.empty()) {
    value = std::lround(parameter.number) != 0;
  } else {
    return parameter.kind == Parameter::Kind::Character ? error::kIllegalParameterValue : error::kDataType;
  }
  return 0;
}

int ApplySetting(const SettingSpec& spec, int suffix, const std::vector<Parameter>& parameters,
                 SettingsStore& store) {
  if (parameters.empty()) return error::kMissingParameter;
  if (parameters.size() > 1) return error::kParameterNotAllowed;
  const Parameter& parameter = parameters.front();
  const std::string key = spec.KeyFor(suffix);
  switch (spec.type) {
    case SettingSpec::Type::Flag: {
      bool on = false;
      if (int err = ReadFlag(parameter, on)) return err;
      store.SetNumber(key, on ? 1.0 : 0.0);
      return 0;
    }
    case SettingSpec::Type::Choice: {
      if (parameter.kind != Parameter::Kind::Character) return error::kDataType;
      for (const std::string& choice : spec.choices) {
        if (NamesChoice(parameter.text, choice)) {
          store.SetText(key, ShortForm(choice));
          return 0;
        }
      }
      return error::kIllegalParameterValue;
    }
    case SettingSpec::Type::Number:
    case SettingSpec::Type::Integer: {
      const double scale = spec.rangeScaleKey.empty() ? 1.0 : store.Number(KeyWithSuffix(spec.rangeScaleKey, suffix));
      const double minimum = spec.minimum * scale;
      const double maximum = spec.maximum * scale;
      double value = 0.0;
      if (int err = ReadNumber(parameter, spec.unit, minimum, maximum, spec.initial, value)) return err;
      if (spec.type == SettingSpec::Type::Integer) value = std::round(value);
      if (!spec.allowed.empty()) {
        bool found = false;
        for (double allowed : spec.allowed) found = found || std::fabs(value - allowed) <= 1e-9 * allowed;
        if (!found) return error::kIllegalParameterValue;
      } else if (value < minimum || value > maximum) {
        return error::kDataOutOfRange;
      }
      store.SetNumber(key, value);
      return 0;
    }
  }
  return error::kCommand;
}

int QuerySetting(const SettingSpec& spec, int suffix, const std::vector<Parameter>& parameters,
                 const SettingsStore& store, std::string& answer) {
  const bool numeric = spec.type == SettingSpec::Type::Number || spec.type == SettingSpec::Type::Integer;
  double value = store.Number(spec.KeyFor(suffix));
  if (!parameters.empty()) {
    // "<header>? MIN" and the like tell the bounds without changing anything.
    if (!numeric || parameters.size() > 1 || parameters.front().kind != Parameter::Kind::Character) {
      return error::kParameterNotAllowed;
    }
    if (int err = ReadNumber(parameters.front(), spec.unit, spec.minimum, spec.maximum, spec.initial, value)) {
      return err;
    }
  }
  switch (spec.type) {
    case SettingSpec::Type::Flag: answer = FormatFlag(value != 0.0); break;
    case SettingSpec::Type::Choice: answer = store.Text(spec.KeyFor(suffix)); break;
    case SettingSpec::Type::Number: answer = FormatReal(value); break;
    case SettingSpec::Type::Integer: answer = FormatInteger(std::llround(value)); break;
  }
  return 0;
}

}  // namespace sim
