#include "ScpiOptions.h"

#include <charconv>

namespace scpi {
namespace {

std::optional<unsigned long> ParseCount(const std::string& text, unsigned long max) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

const char* UsageText() {
  return "Usage: q3850c-scpi [options]\n"
         "Talk SCPI to an instrument through the suite's VISA layer.\n"
         "\n"
         "  -l, --list [EXPR]      list the resources matching a VISA find expression\n"
         "                         (default: \"?*INSTR\" and \"TCPIP?*SOCKET\")\n"
         "  -r, --resource NAME    the instrument to talk to (default: the first one listed)\n"
         "  -w, --write TEXT       send a command\n"
         "  -q, --query TEXT       send a query and print its answer\n"
         "  -n, --repeat N         send each query N times (default 1)\n"
         "  -i, --interval MS      pause MS milliseconds between repeated queries\n"
         "  -t, --timeout MS       I/O time-out in milliseconds (default 2000)\n"
         "      --raw              send texts as given; by default a line feed is appended\n"
         "  -h, --help             show this text\n"
         "\n"
         "Writes and queries run in the order given, e.g.\n"
         "  q3850c-scpi -r GPIB0::5::INSTR -w \"conf:freq\" -q \"read?\" -n 10 -i 500\n"
         "\n"
         "Exit status: 0 done, 1 instrument or VISA error, 2 bad command line,\n"
         "3 no instrument found, 4 VISA library cannot be loaded.\n"
         "Environment: Q3850C_VISA_LIBRARY, Q3850C_SIM_RESOURCES, Q3850C_SOCKET_RESOURCES.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments,
                                    std::string& error) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    auto value = [&]() -> std::optional<std::string> {
      if (!hasValue) {
        error = "option " + argument + " needs a value";
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "-l" || argument == "--list") {
      // The expression is optional: take the next argument unless it is an option.
      if (hasValue && !arguments[i + 1].starts_with("-")) {
        options.listExpression = arguments[++i];
      } else {
        options.listExpression = "";
      }
    } else if (argument == "-r" || argument == "--resource") {
      options.resource = value();
      if (!options.resource) return std::nullopt;
    } else if (argument == "-w" || argument == "--write" || argument == "-q" ||
               argument == "--query") {
      const auto text = value();
      if (!text) return std::nullopt;
      const bool query = argument == "-q" || argument == "--query";
      options.steps.push_back(Step{query ? Step::Kind::Query : Step::Kind::Write, *text});
    } else if (argument == "-n" || argument == "--repeat" || argument == "-i" ||
               argument == "--interval" || argument == "-t" || argument == "--timeout") {
      const auto text = value();
      if (!text) return std::nullopt;
      const auto number = ParseCount(*text, 0xFFFFFFFFul);
      if (!number) {
        error = "option " + argument + " needs a number, not \"" + *text + "\"";
        return std::nullopt;
      }
      if (argument == "-n" || argument == "--repeat") {
        options.repeat = static_cast<unsigned>(*number);
      } else if (argument == "-i" || argument == "--interval") {
        options.intervalMs = static_cast<unsigned>(*number);
      } else {
        options.timeoutMs = static_cast<ViUInt32>(*number);
      }
    } else if (argument == "--raw") {
      options.raw = true;
    } else {
      error = "unknown argument \"" + argument + "\"";
      return std::nullopt;
    }
  }
  if (!options.help && !options.listExpression && options.steps.empty()) {
    error = "nothing to do: give --list, --write or --query";
    return std::nullopt;
  }
  return options;
}

}  // namespace scpi
