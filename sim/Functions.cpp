#include "sim/Functions.h"

#include <algorithm>

#include "sim/HeaderPattern.h"
#include "sim/StatusModel.h"

namespace sim {
namespace {

int CheckInputs(Function function, const std::vector<int>& channels, Configuration& result) {
  const FunctionInfo& info = InfoFor(function);
  std::pair<int, int> wanted = info.inputs.front();
  if (!channels.empty()) {
    if (channels.size() > 2) return error::kIllegalParameterValue;
    const bool pair = info.inputs.front().second != 0;
    if (!pair && channels.size() != 1) return error::kIllegalParameterValue;
    wanted = {channels[0], pair ? (channels.size() == 2 ? channels[1] : info.inputs.front().second) : 0};
  }
  if (std::find(info.inputs.begin(), info.inputs.end(), wanted) == info.inputs.end()) {
    return error::kIllegalParameterValue;
  }
  result = Configuration{function, wanted.first, wanted.second};
  return 0;
}

}  // namespace

const std::vector<FunctionInfo>& Functions() {
  static const std::vector<FunctionInfo> kFunctions{
      {Function::Frequency, "FREQuency", "FREQ", "FREQ", {{1, 0}, {2, 0}, {3, 0}}},
      {Function::Ratio, "FREQuency:RATio", "FREQ:RAT", "FREQ", {{1, 2}, {1, 3}, {2, 1}, {3, 1}}},
      {Function::Period, "PERiod", "PER", "FREQ", {{1, 0}, {2, 0}, {3, 0}}},
      {Function::RiseTime, "RTIMe", "RTIM", "TINT", {{1, 0}}},
      {Function::FallTime, "FTIMe", "FTIM", "TINT", {{1, 0}}},
      {Function::PositiveWidth, "PWIDth", "PWID", "TINT", {{1, 0}}},
      {Function::NegativeWidth, "NWIDth", "NWID", "TINT", {{1, 0}}},
      {Function::Interval, "TINTerval", "TINT", "TINT", {{1, 2}}},
      {Function::Phase, "PHASe", "PHAS", "PHAS", {{1, 2}}},
      {Function::Duty, "DCYCle", "DCYC", "TINT", {{1, 0}}},
      {Function::Totalize, "TOTalize:TIMed", "TOT:TIM", "TOT", {{1, 0}}},
      {Function::VoltPeakToPeak, "VOLTage:PTPeak", "VOLT:PTP", "", {{1, 0}, {2, 0}}},
      {Function::VoltMaximum, "VOLTage:MAXimum", "VOLT:MAX", "", {{1, 0}, {2, 0}}},
      {Function::VoltMinimum, "VOLTage:MINimum", "VOLT:MIN", "", {{1, 0}, {2, 0}}},
      {Function::VoltCenter, "VOLTage:CENTer", "VOLT:CENT", "", {{1, 0}, {2, 0}}},
  };
  return kFunctions;
}

const FunctionInfo& InfoFor(Function function) {
  for (const FunctionInfo& info : Functions()) {
    if (info.function == function) return info;
  }
  return Functions().front();
}

int ConfigurationFromParameters(Function function, const std::vector<Parameter>& parameters,
                                Configuration& result) {
  std::vector<int> channels;
  for (const Parameter& parameter : parameters) {
    if (parameter.kind == Parameter::Kind::ChannelList) {
      channels.insert(channels.end(), parameter.channels.begin(), parameter.channels.end());
    } else if (parameter.kind != Parameter::Kind::Number && parameter.text != "DEF" && parameter.text != "MIN" &&
               parameter.text != "MAX") {
      return error::kDataType;
    }
  }
  return CheckInputs(function, channels, result);
}

int ConfigurationFromFunctionText(std::string_view text, Configuration& result) {
  const auto nameEnd = text.find_first_of(" \t");
  const auto path = ParseMnemonicPath(text.substr(0, nameEnd));
  if (!path) return error::kIllegalParameterValue;
  std::vector<int> channels;
  if (nameEnd != std::string_view::npos) {
    // The inputs follow as "2", "2,1" or "(@2),(@1)": every run of digits is one input.
    int current = -1;
    for (char c : text.substr(nameEnd)) {
      if (c >= '0' && c <= '9') {
        current = std::min((current < 0 ? 0 : current * 10) + (c - '0'), 9999);
      } else {
        if (current >= 0) channels.push_back(current);
        current = -1;
        if (c != ' ' && c != '\t' && c != ',' && c != '(' && c != ')' && c != '@') {
          return error::kIllegalParameterValue;
        }
      }
      if (channels.size() > 2) return error::kIllegalParameterValue;
    }
    if (current >= 0) channels.push_back(current);
  }
  for (const FunctionInfo& info : Functions()) {
    if (HeaderPattern(info.notation).Match(*path)) return CheckInputs(info.function, channels, result);
  }
  return error::kIllegalParameterValue;
}

std::string FunctionAnswer(const Configuration& configuration) {
  const FunctionInfo& info = InfoFor(configuration.function);
  std::string answer = info.answer;
  const std::pair<int, int> inputs{configuration.first, configuration.second};
  if (inputs != info.inputs.front()) {
    answer += ' ' + std::to_string(configuration.first);
    if (configuration.second != 0) answer += ',' + std::to_string(configuration.second);
  }
  return answer;
}

}  // namespace sim
