#include "tools/load/LaunchCommand.h"

namespace load {

std::string CommandLineText(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) text += ' ';
    text += argument;
  }
  return text;
}

std::optional<LaunchArguments> ReadLaunchArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != kOfficeOption) return LaunchArguments{{}, CommandLineText(arguments)};
  if (arguments.size() < 2 || (arguments[1] != "embedded" && arguments[1] != "libreoffice")) return std::nullopt;
  return LaunchArguments{arguments[1], CommandLineText({arguments.begin() + 2, arguments.end()})};
}

LaunchTarget ClassifyCommandLine(std::string_view commandLine) {
  if (commandLine.ends_with(".dot")) return LaunchTarget::WordTemplate;
  if (commandLine.ends_with(".xla")) return LaunchTarget::ExcelAddIn;
  return LaunchTarget::Unknown;
}

}  // namespace load
