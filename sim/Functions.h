#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ScpiParser.h"

namespace sim {

enum class Function {
  Frequency, Ratio, Period, RiseTime, FallTime, PositiveWidth, NegativeWidth, Interval, Phase, Duty,
  Totalize, VoltPeakToPeak, VoltMaximum, VoltMinimum, VoltCenter
};

// What the counter measures and on which inputs. second is 0 for one-input functions.
struct Configuration {
  Function function = Function::Frequency;
  int first = 1;
  int second = 0;
};

struct FunctionInfo {
  Function function;
  const char* notation;   // the function's name in manual notation, as in CONF:<name>
  const char* answer;     // the name "FUNC?" answers with
  const char* armFamily;  // settings key prefix of its arming ("FREQ"), empty when not armed
  std::vector<std::pair<int, int>> inputs;  // accepted input choices, the first is the default
};

const std::vector<FunctionInfo>& Functions();
const FunctionInfo& InfoFor(Function function);

// The configuration a CONFigure or MEASure command asks for: channel lists such as
// "(@1),(@2)" or "(@2,1)" choose the inputs; numbers (expected value, resolution) are
// accepted and not used. Returns 0 or a SCPI error number.
int ConfigurationFromParameters(Function function, const std::vector<Parameter>& parameters,
                                Configuration& result);

// "FUNC 'FREQ 2'", "FUNC 'FREQ:RAT (@2),(@1)'". Returns 0 or a SCPI error number.
int ConfigurationFromFunctionText(std::string_view text, Configuration& result);

// What "FUNC?" answers, without the quotes. The input is named only when it differs
// from the function's default: "FREQ", "FREQ 2", "FREQ:RAT", "FREQ:RAT 2,1", "PHAS".
std::string FunctionAnswer(const Configuration& configuration);

}  // namespace sim
