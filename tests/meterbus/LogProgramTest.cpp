// `meterbus log` in its own process on the simulated counters: what the counter is sent,
// what the saved workbook holds as LibreOffice reads it, and how the run is watched.
#include <gmock/gmock.h>

#include <signal.h>

#include <cmath>

#include "LogProgramFixture.h"

namespace meterbus::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(LogProgramTest, FiveReadingsReachTheWorkbookAndTheCounterHearsTheRun) {
  const ProgramResult run = Log({"--count", "5", "--interval", "50"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Counter: ZORVELIN,Q3850C"));
  EXPECT_THAT(run.out, HasSubstr("Workbook: " + Workbook().string()));
  EXPECT_EQ(Field(run.out, "Readings"), 5);
  // Without a terminal the progress comes as lines.
  EXPECT_THAT(run.out, HasSubstr("reading | readings "));

  EXPECT_THAT(RunCommands(), ElementsAre("func?", "init:cont on", "fetch?", "fetch?", "fetch?", "fetch?",
                                         "fetch?", "*esr?"));

  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 1, 1), "Time");
  EXPECT_EQ(CellOf(sheet, 4, 6), "5");  // the count
  double sum = 0;
  for (std::size_t row = 2; row <= 6; ++row) {
    EXPECT_FALSE(CellOf(sheet, row, 1).empty()) << row;  // the time stamp
    sum += std::stod(CellOf(sheet, row, 2));
  }
  EXPECT_TRUE(CellOf(sheet, 7, 2).empty());
  EXPECT_NEAR(sum / 5, Field(run.out, "Mean"), 1e-3);
}

TEST_F(LogProgramTest, StripChartWindowAfterThirtyFiveReadings) {
  const ProgramResult run = Log({"--count", "35", "--interval", "20", "--chart", "strip", "--window", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 4, 6), "35");
  EXPECT_EQ(CellOf(sheet, 6, 6), "35");  // the first scroll bar's cell: the window ends at the last
  EXPECT_EQ(CellOf(sheet, 8, 6), "20");
}

TEST_F(LogProgramTest, HistogramOfAHundredReadingsClimbsToAHundredPercent) {
  const ProgramResult run = Log({"--count", "100", "--interval", "10", "--chart", "histogram", "--bins", "10"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 4, 7), "100");
  EXPECT_EQ(CellOf(sheet, 10, 7), "10");
  double counted = 0;
  for (std::size_t row = 2; row <= 11; ++row) counted += std::stod(CellOf(sheet, row, 4));
  EXPECT_EQ(counted, 100);
  EXPECT_EQ(CellOf(sheet, 11, 5), "100%");
  EXPECT_NEAR(std::stod(CellOf(sheet, 7, 7)), Field(run.out, "Minimum"), 1e-3);
  EXPECT_NEAR(std::stod(CellOf(sheet, 8, 7)), Field(run.out, "Maximum"), 1e-3);
}

TEST_F(LogProgramTest, ChartSheetsAndASecondSheetInTheSameWorkbook) {
  ASSERT_EQ(Log({"--count", "3", "--interval", "10", "--chart", "both", "--chart-sheets"}).exitCode, 0);
  // The same sheet again would write over the first run's readings.
  const ProgramResult again = Log({"--count", "3", "--interval", "10"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_THAT(again.err, HasSubstr("already holds readings"));
  const ProgramResult second = Log({"--count", "2", "--interval", "10", "--sheet", "Second"});
  ASSERT_EQ(second.exitCode, 0) << second.err;

  const auto sheets = office.SheetsAsCsv(Workbook(), folder.Path() / "csv");
  EXPECT_EQ(sheets.count("Sheet1"), 1u);
  EXPECT_EQ(sheets.count("Second"), 1u);
  EXPECT_EQ(CellOf(sheets.at("Sheet1"), 4, 7), "3");
  EXPECT_EQ(CellOf(sheets.at("Second"), 4, 6), "2");
  const std::vector<std::filesystem::path> pdf = office.Convert(Workbook(), "pdf", folder.Path() / "pdf");
  ASSERT_EQ(pdf.size(), 1u);
}

TEST_F(LogProgramTest, ExternalTriggerOnASocketCounter) {
  testsupport::BackgroundProgram simulator({Q3850C_SIM_PATH, "--port", "0", "--arm-delay", "1500"},
                                           {{"Q3850C_SIM_LOG", SimLog().string()}});
  const auto served = simulator.ReadLine();
  ASSERT_TRUE(served) << "the simulator did not start";
  const std::string counter = served->substr(0, served->find(' '));
  environment["Q3850C_SOCKET_RESOURCES"] = counter;
  const ProgramResult run = Meterbus({"log", "--resource", counter, "--out", Workbook().string(), "--count", "2",
                                      "--interval", "100", "--begin", "ext"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Field(run.out, "Readings"), 2);
  // The poll's "*OPC?" is answered once the arming edge has come, 1.5 s after the last
  // measurement began; the re-arming follows in the same tick.
  EXPECT_THAT(RunCommands(),
              ElementsAre("func?", "freq:arm:sour ext", "freq:arm:sour?", "init:cont on", "init:cont off", "*OPC?",
                          "syst:err?", "syst:err?", "syst:err?", "*esr?", "freq:arm:sour imm", "init:cont on",
                          "fetch?", "fetch?", "*esr?"));
}

TEST_F(LogProgramTest, CtrlCIsStopAndTheWorkbookIsStillSaved) {
  testsupport::BackgroundProgram logging({Q3850C_METERBUS_HOST_PATH, "log", "--resource", kGpibCounter, "--out",
                                          Workbook().string(), "--interval", "20"},
                                         environment);
  // Progress lines come once readings do; then Ctrl-C.
  for (int line = 0; line < 3; ++line) ASSERT_TRUE(logging.ReadLine(std::chrono::seconds(60)));
  logging.Signal(SIGINT);
  std::string output;
  while (const auto line = logging.ReadLine(std::chrono::seconds(60))) output += *line + "\n";
  EXPECT_EQ(logging.Wait(), 0);
  EXPECT_THAT(output, HasSubstr("Readings: "));
  EXPECT_GT(Field(output, "Readings"), 0);
  EXPECT_EQ(RunCommands().back(), "*esr?");  // the run ended as STOP ends it
  EXPECT_FALSE(std::filesystem::exists(Workbook().string() + ".journal"));
}

TEST_F(LogProgramTest, BadOptionsAreRefusedBeforeAnythingStarts) {
  const std::vector<std::vector<std::string>> cases = {
      {"--count", "0"},           {"--interval", "5"},       {"--count", "3", "--duration", "0:01:00"},
      {"--duration", "1:60:00"},  {"--chart", "pie"},        {"--begin", "later"},
      {"--out", "run.ods"},       {"--sheet", "a[1]"},       {"--bins", "1"},
      {"--office", "word"},       {"--visible"},             {"--office", "embedded", "--out", "run.ods"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> arguments{"log"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult run = Meterbus(arguments);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(options);
    EXPECT_THAT(run.err, HasSubstr("usage: meterbus log"));
  }
  EXPECT_FALSE(std::filesystem::exists(SimLog()));
}

TEST_F(LogProgramTest, NoCounterAtTheResourceAskedFor) {
  const ProgramResult run = Meterbus({"log", "--resource", "GPIB0::9::INSTR", "--out", Workbook().string()});
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_THAT(run.err, HasSubstr("no counter answers at GPIB0::9::INSTR"));
}

}  // namespace
}  // namespace meterbus::testing
