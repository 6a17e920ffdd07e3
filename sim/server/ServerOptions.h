#pragma once

#include <string>
#include <vector>

#include "sim/server/SimServer.h"

namespace sim {

struct CommandLine {
  ServerOptions options;
  bool help = false;
  std::string error;  // not empty when the arguments were not understood
};

// Reads the arguments of q3850c-sim (without the program name).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string UsageText();

}  // namespace sim
