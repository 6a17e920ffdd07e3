#pragma once

#include <optional>
#include <string>
#include <vector>

#include "visa/Visa.h"

namespace scpi {

// One step of a session, in command-line order.
struct Step {
  enum class Kind { Write, Query } kind;
  std::string text;
};

struct Options {
  bool help = false;
  std::optional<std::string> listExpression;  // --list given (with or without expression)
  std::optional<std::string> resource;
  std::vector<Step> steps;
  unsigned repeat = 1;      // each query this many times
  unsigned intervalMs = 0;  // pause between repeated queries
  ViUInt32 timeoutMs = 2000;
  bool raw = false;         // send texts exactly as given
};

// What --list without an expression lists: every instrument and every socket.
inline constexpr const char* kDefaultListExpressions[] = {"?*INSTR", "TCPIP?*SOCKET"};

// nullopt with `error` set when the command line is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments,
                                    std::string& error);

const char* UsageText();

}  // namespace scpi
