#pragma once

#include <string>
#include <vector>

namespace jettest {

struct ToolResult {
  int exitCode = -1;  // -1 when the program could not be run or was killed
  std::string output;  // standard output
};

// Runs a program with a fixed argument vector (no shell), standard error discarded.
ToolResult RunTool(const std::vector<std::string>& argv);

// True when `program` is found on PATH.
bool HaveTool(const std::string& program);

}  // namespace jettest
