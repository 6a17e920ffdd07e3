#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace load {

// What the launcher's command line names, by the end of its text.
enum class LaunchTarget {
  WordTemplate,  // "*.dot": a document is made from the template in Word
  ExcelAddIn,    // "*.xla": the add-in is opened and installed in Excel
  Unknown,       // anything else, refused
};

// The command line as one text, the way the launcher reads it on Windows: the arguments
// after the program name joined by single spaces, with nothing removed or split. A path
// with blanks therefore works unquoted, and a path the caller quoted keeps its quotes (and
// so ends in neither ending).
std::string CommandLineText(const std::vector<std::string>& arguments);

// The arguments of a run: "--office embedded|libreoffice" as the first two chooses the
// Office back end for this run (what Q3850C_OFFICE chooses otherwise); the arguments after
// it make the command line. The option is looked for there only, so no word of a path is
// ever taken for it; a path whose first word is "--office" is given as "./--office ...".
struct LaunchArguments {
  std::optional<std::string> office;
  std::string commandLine;
};
inline constexpr std::string_view kOfficeOption = "--office";
inline constexpr std::string_view kUsage =
    "Usage: Load [--office embedded|libreoffice] PATH.xla|PATH.dot\n"
    "  The text after the option, blanks and all, is the path.\n";
// Nothing when "--office" comes without one of its two choices.
std::optional<LaunchArguments> ReadLaunchArguments(const std::vector<std::string>& arguments);

// "*.dot" is tested before "*.xla", and both compare case-sensitively: "Book.XLA" is
// refused, as is "MeterBus.xla " with a trailing blank.
LaunchTarget ClassifyCommandLine(std::string_view commandLine);

}  // namespace load
