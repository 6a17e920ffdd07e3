#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/HeaderPattern.h"
#include "sim/NumberFormat.h"
#include "sim/ScpiParser.h"

namespace sim {

// A stateful setting of the counter that needs no code of its own: how its command is
// spelled, where its value is kept and which values it takes. The table of these is
// the bulk of the counter's command set (arming, limits, inputs, statistics ...).
struct SettingDefinition {
  enum class Type { Flag, Choice, Number, Integer };
  std::string notation;              // header pattern, see HeaderPattern
  std::string key;                   // store key; a '#' becomes the header's suffix
  Type type = Type::Number;
  std::vector<std::string> choices;  // Choice: long forms with the short form in capitals
  double minimum = 0.0;
  double maximum = 0.0;
  double initial = 0.0;              // Flag 0/1, Number, Integer; Choice: index into choices
  Unit unit = Unit::None;
  std::vector<double> allowed;       // when not empty, the only values a Number takes
  int maxSuffix = 1;                 // highest suffix a '#' takes (input channels)
  std::string rangeScaleKey;         // bounds are multiplied by this setting's value

  std::string KeyFor(int suffix) const;
};

// "INP#:ATT" with suffix 2 -> "INP2:ATT".
std::string KeyWithSuffix(std::string_view key, int suffix);

// The table of settings, built once.
const std::vector<SettingDefinition>& SettingDefinitions();

// Values of the settings, by key. Choices are held as their short form ("EXT").
class SettingsStore {
 public:
  SettingsStore();
  void Reset();  // every setting back to its *RST value

  double Number(const std::string& key) const;
  const std::string& Text(const std::string& key) const;
  bool Flag(const std::string& key) const { return Number(key) != 0.0; }
  void SetNumber(const std::string& key, double value) { m_numbers[key] = value; }
  void SetText(const std::string& key, std::string value) { m_texts[key] = std::move(value); }

 private:
  std::map<std::string, double> m_numbers;
  std::map<std::string, std::string> m_texts;
};

// Applies "<header> <value>" to the store; returns 0 or a SCPI error number.
int ApplySetting(const SettingDefinition& definition, int suffix, const std::vector<Parameter>& parameters,
                 SettingsStore& store);
// Answers "<header>?" (or "<header>? MIN|MAX|DEF"); returns 0 or a SCPI error number.
int QuerySetting(const SettingDefinition& definition, int suffix, const std::vector<Parameter>& parameters,
                 const SettingsStore& store, std::string& answer);

// Reads a numeric parameter in the given unit: number with suffix, or MIN / MAX / DEF
// (DEF is the given initial value). Returns 0 or a SCPI error number.
int ReadNumber(const Parameter& parameter, Unit unit, double minimum, double maximum, double initial,
               double& value);
// Reads ON / OFF / a number (non-zero is on). Returns 0 or a SCPI error number.
int ReadFlag(const Parameter& parameter, bool& value);
// True when a character parameter names the choice given in manual notation
// ("EXTernal" is named by EXT and EXTERNAL).
bool NamesChoice(const std::string& word, std::string_view choice);
std::string ShortForm(std::string_view choice);

}  // namespace sim
