// The launcher's command line: one text made of all arguments (after the --office option),
// classified by its ending.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/load/LaunchCommand.h"

namespace load {
namespace {

TEST(LaunchCommandTest, TheEndingDecidesCaseSensitivelyAndTemplatesFirst) {
  struct Case {
    const char* commandLine;
    LaunchTarget expected;
  };
  const Case cases[] = {
      {"/opt/q3850c/MeterBus.xla", LaunchTarget::ExcelAddIn},
      {"/opt/q3850c/MeterBus.dot", LaunchTarget::WordTemplate},
      {".xla", LaunchTarget::ExcelAddIn},
      {"Book.xla.dot", LaunchTarget::WordTemplate},
      {"Book.dot.xla", LaunchTarget::ExcelAddIn},
      {"/opt/q3850c/MeterBus.XLA", LaunchTarget::Unknown},
      {"MeterBus.Dot", LaunchTarget::Unknown},
      {"\"/opt/q3850c/MeterBus.xla\"", LaunchTarget::Unknown},
      {"MeterBus.xla ", LaunchTarget::Unknown},
      {"MeterBus.xlam", LaunchTarget::Unknown},
      {"xla", LaunchTarget::Unknown},
      {"", LaunchTarget::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyCommandLine(c.commandLine), c.expected) << c.commandLine;
}

TEST(LaunchCommandTest, TheArgumentsAreJoinedIntoOneTextWithNothingRemoved) {
  EXPECT_EQ(CommandLineText({}), "");
  EXPECT_EQ(CommandLineText({"/home/ann/My", "Add-ins/MeterBus.xla"}), "/home/ann/My Add-ins/MeterBus.xla");
  EXPECT_EQ(CommandLineText({"\"/opt/MeterBus.xla\""}), "\"/opt/MeterBus.xla\"");
  EXPECT_EQ(CommandLineText({"a", "", "b"}), "a  b");
}

TEST(LaunchCommandTest, TheOfficeOptionIsReadOnlyAsTheFirstPair) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> office;
    std::string commandLine;
  };
  const Case cases[] = {
      {{"--office", "libreoffice", "/home/ann/My", "Add-ins/MeterBus.xla"}, "libreoffice",
       "/home/ann/My Add-ins/MeterBus.xla"},
      {{"--office", "embedded", "MeterBus.dot"}, "embedded", "MeterBus.dot"},
      {{"/home/ann/My", "--office", "libreoffice", "MeterBus.xla"}, std::nullopt,
       "/home/ann/My --office libreoffice MeterBus.xla"},
      {{"./--office", "libreoffice.xla"}, std::nullopt, "./--office libreoffice.xla"},
      {{"--office", "libreoffice"}, "libreoffice", ""},
      {{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto read = ReadLaunchArguments(c.arguments);
    ASSERT_TRUE(read.has_value()) << c.commandLine;
    EXPECT_EQ(read->office, c.office) << c.commandLine;
    EXPECT_EQ(read->commandLine, c.commandLine);
  }
  for (const std::vector<std::string>& refused : {std::vector<std::string>{"--office"},
                                                  std::vector<std::string>{"--office", "LibreOffice", "a.xla"},
                                                  std::vector<std::string>{"--office", "/opt/MeterBus.xla"}}) {
    EXPECT_FALSE(ReadLaunchArguments(refused).has_value()) << refused.back();
  }
}

}  // namespace
}  // namespace load
