#include "sim/Settings.h"

#include <cmath>

#include "sim/StatusModel.h"

namespace sim {
namespace {

SettingDefinition Flag(std::string notation, std::string key, bool initial) {
  SettingDefinition definition;
  definition.notation = std::move(notation);
  definition.key = std::move(key);
  definition.type = SettingDefinition::Type::Flag;
  definition.initial = initial ? 1.0 : 0.0;
  return definition;
}

SettingDefinition Choice(std::string notation, std::string key, std::vector<std::string> choices, int initial) {
  SettingDefinition definition;
  definition.notation = std::move(notation);
  definition.key = std::move(key);
  definition.type = SettingDefinition::Type::Choice;
  definition.choices = std::move(choices);
  definition.initial = initial;
  return definition;
}

SettingDefinition Number(std::string notation, std::string key, double minimum, double maximum, double initial,
                   Unit unit) {
  SettingDefinition definition;
  definition.notation = std::move(notation);
  definition.key = std::move(key);
  definition.type = SettingDefinition::Type::Number;
  definition.minimum = minimum;
  definition.maximum = maximum;
  definition.initial = initial;
  definition.unit = unit;
  return definition;
}

SettingDefinition Integer(std::string notation, std::string key, double minimum, double maximum, double initial) {
  SettingDefinition definition = Number(std::move(notation), std::move(key), minimum, maximum, initial, Unit::None);
  definition.type = SettingDefinition::Type::Integer;
  return definition;
}

SettingDefinition PerInput(SettingDefinition definition) {
  definition.maxSuffix = 2;
  return definition;
}

std::vector<SettingDefinition> BuildDefinitions() {
  std::vector<SettingDefinition> definitions;
  // Arming of the four measurement families. The gate of a frequency run defaults to a
  // 0.1 s timer, that of a totalize run to 1 s; the others run as fast as they can.
  struct Family { const char* name; const char* key; int stopSource; double gate; };
  for (const Family& family : {Family{"FREQuency", "FREQ", 2, 0.1}, Family{"TINTerval", "TINT", 0, 0.1},
                               Family{"PHASe", "PHAS", 0, 0.1}, Family{"TOTalize", "TOT", 2, 1.0}}) {
    const std::string prefix = std::string("[SENSe:]") + family.name + ":ARM";
    const std::string key = std::string(family.key) + ":ARM";
    definitions.push_back(Choice(prefix + "[:STARt]:SOURce", key + ":STAR:SOUR", {"IMMediate", "EXTernal"}, 0));
    definitions.push_back(Choice(prefix + "[:STARt]:SLOPe", key + ":STAR:SLOP", {"POSitive", "NEGative"}, 0));
    definitions.push_back(Choice(prefix + ":STOP:SOURce", key + ":STOP:SOUR",
                           {"IMMediate", "EXTernal", "TIMer", "DIGits"}, family.stopSource));
    definitions.push_back(Choice(prefix + ":STOP:SLOPe", key + ":STOP:SLOP", {"POSitive", "NEGative"}, 0));
    definitions.push_back(Number(prefix + ":STOP:TIMer", key + ":STOP:TIM", 1e-3, 1000.0, family.gate, Unit::Second));
    definitions.push_back(Integer(prefix + ":STOP:DIGits", key + ":STOP:DIG", 3, 9, 4));
  }
  definitions.push_back(Choice("[SENSe:]ROSCillator:SOURce", "ROSC:SOUR", {"INTernal", "EXTernal"}, 0));
  definitions.push_back(Flag("[SENSe:]ROSCillator:SOURce:AUTO", "ROSC:SOUR:AUTO", true));
  definitions.push_back(Choice("[SENSe:]VOLTage:MODE", "VOLT:MODE", {"SLOW", "FAST"}, 0));

  definitions.push_back(Flag("CALCulate2:LIMit:STATe", "CALC2:LIM:STAT", false));
  definitions.push_back(Number("CALCulate2:LIMit:UPPer[:DATA]", "CALC2:LIM:UPP", -1e15, 1e15, 0.0, Unit::None));
  definitions.push_back(Number("CALCulate2:LIMit:LOWer[:DATA]", "CALC2:LIM:LOW", -1e15, 1e15, 0.0, Unit::None));
  definitions.push_back(Flag("INITiate:AUTO", "INIT:AUTO", false));
  definitions.push_back(Flag("CALCulate[1]:MATH:STATe", "CALC:MATH:STAT", false));

  definitions.push_back(Flag("CALCulate3:AVERage[:STATe]", "CALC3:AVER:STAT", false));
  definitions.push_back(Choice("CALCulate3:AVERage:TYPE", "CALC3:AVER:TYPE",
                         {"MEASurement", "SDEViation", "MAXimum", "MINimum", "MEAN", "DELTa"}, 4));
  definitions.push_back(Integer("CALCulate3:AVERage:COUNt", "CALC3:AVER:COUN", 2, 1000000, 100));
  definitions.push_back(Flag("CALCulate3:LFILter[:STATe]", "CALC3:LFIL:STAT", false));
  definitions.push_back(Flag("TRIGger:COUNt:AUTO", "TRIG:COUN:AUTO", false));

  definitions.push_back(Choice("SYSTem:COMMunicate:SERial:CONTrol:DTR", "SYST:COMM:SER:CONT:DTR",
                         {"ON", "OFF", "LIMit"}, 1));
  definitions.push_back(Choice("SYSTem:COMMunicate:SERial:SOURce", "SYST:COMM:SER:SOUR", {"USB", "DB9"}, 0));

  definitions.push_back(PerInput(Flag("[SENSe:]EVENt#:LEVel[:ABSolute]:AUTO", "EVEN#:LEV:AUTO", true)));
  definitions.push_back(PerInput(Integer("[SENSe:]EVENt#:LEVel:RELative", "EVEN#:LEV:REL", 10, 90, 50)));
  SettingDefinition level = PerInput(Number("[SENSe:]EVENt#:LEVel[:ABSolute]", "EVEN#:LEV:ABS", -5.125, 5.125, 0.0,
                                      Unit::Volt));
  level.rangeScaleKey = "INP#:ATT";  // the x10 attenuator widens the level range tenfold
  definitions.push_back(std::move(level));
  definitions.push_back(PerInput(Choice("[SENSe:]EVENt#:SLOPe", "EVEN#:SLOP", {"POSitive", "NEGative"}, 0)));
  definitions.push_back(PerInput(Integer("[SENSe:]EVENt#:HYSTeresis:RELative", "EVEN#:HYST:REL", 0, 100, 0)));
  definitions.push_back(PerInput(Choice("INPut#:COUPling", "INP#:COUP", {"AC", "DC"}, 0)));
  SettingDefinition impedance = PerInput(Number("INPut#:IMPedance", "INP#:IMP", 50.0, 1e6, 1e6, Unit::Ohm));
  impedance.allowed = {50.0, 1e6};
  definitions.push_back(std::move(impedance));
  SettingDefinition attenuation = PerInput(Number("INPut#:ATTenuation", "INP#:ATT", 1.0, 10.0, 1.0, Unit::None));
  attenuation.allowed = {1.0, 10.0};
  definitions.push_back(std::move(attenuation));
  definitions.push_back(PerInput(Flag("INPut#:FILTer[:LPASs][:STATe]", "INP#:FILT", false)));
  return definitions;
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

std::string SettingDefinition::KeyFor(int suffix) const { return KeyWithSuffix(key, suffix); }

const std::vector<SettingDefinition>& SettingDefinitions() {
  static const std::vector<SettingDefinition> kDefinitions = BuildDefinitions();
  return kDefinitions;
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
  for (const SettingDefinition& definition : SettingDefinitions()) {
    for (int suffix = 1; suffix <= definition.maxSuffix; ++suffix) {
      if (definition.type == SettingDefinition::Type::Choice) {
        m_texts[definition.KeyFor(suffix)] = ShortForm(definition.choices[static_cast<std::size_t>(definition.initial)]);
      } else {
        m_numbers[definition.KeyFor(suffix)] = definition.initial;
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

int ApplySetting(const SettingDefinition& definition, int suffix, const std::vector<Parameter>& parameters,
                 SettingsStore& store) {
  if (parameters.empty()) return error::kMissingParameter;
  if (parameters.size() > 1) return error::kParameterNotAllowed;
  const Parameter& parameter = parameters.front();
  const std::string key = definition.KeyFor(suffix);
  switch (definition.type) {
    case SettingDefinition::Type::Flag: {
      bool on = false;
      if (int err = ReadFlag(parameter, on)) return err;
      store.SetNumber(key, on ? 1.0 : 0.0);
      return 0;
    }
    case SettingDefinition::Type::Choice: {
      if (parameter.kind != Parameter::Kind::Character) return error::kDataType;
      for (const std::string& choice : definition.choices) {
        if (NamesChoice(parameter.text, choice)) {
          store.SetText(key, ShortForm(choice));
          return 0;
        }
      }
      return error::kIllegalParameterValue;
    }
    case SettingDefinition::Type::Number:
    case SettingDefinition::Type::Integer: {
      const double scale = definition.rangeScaleKey.empty() ? 1.0 : store.Number(KeyWithSuffix(definition.rangeScaleKey, suffix));
      const double minimum = definition.minimum * scale;
      const double maximum = definition.maximum * scale;
      double value = 0.0;
      if (int err = ReadNumber(parameter, definition.unit, minimum, maximum, definition.initial, value)) return err;
      if (definition.type == SettingDefinition::Type::Integer) value = std::round(value);
      if (!definition.allowed.empty()) {
        bool found = false;
        for (double allowed : definition.allowed) found = found || std::fabs(value - allowed) <= 1e-9 * allowed;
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

int QuerySetting(const SettingDefinition& definition, int suffix, const std::vector<Parameter>& parameters,
                 const SettingsStore& store, std::string& answer) {
  const bool numeric = definition.type == SettingDefinition::Type::Number || definition.type == SettingDefinition::Type::Integer;
  double value = store.Number(definition.KeyFor(suffix));
  if (!parameters.empty()) {
    // "<header>? MIN" and the like tell the bounds without changing anything.
    if (!numeric || parameters.size() > 1 || parameters.front().kind != Parameter::Kind::Character) {
      return error::kParameterNotAllowed;
    }
    if (int err = ReadNumber(parameters.front(), definition.unit, definition.minimum, definition.maximum, definition.initial, value)) {
      return err;
    }
  }
  switch (definition.type) {
    case SettingDefinition::Type::Flag: answer = FormatFlag(value != 0.0); break;
    case SettingDefinition::Type::Choice: answer = store.Text(definition.KeyFor(suffix)); break;
    case SettingDefinition::Type::Number: answer = FormatReal(value); break;
    case SettingDefinition::Type::Integer: answer = FormatInteger(std::llround(value)); break;
  }
  return 0;
}

}  // namespace sim
