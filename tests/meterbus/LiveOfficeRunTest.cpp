// `meterbus log` with each Office back end serving the workbook: the built-in engine
// writing .xlsx, and a live LibreOffice Calc (its own headless office, started and ended
// by the run) saving .ods. The figures come from each back end's own formulas, read back
// by a separate headless LibreOffice.
#include <gmock/gmock.h>

#include <cstdlib>
#include <numeric>

#include "LogProgramFixture.h"

namespace meterbus::testing {
namespace {

using ::testing::HasSubstr;

enum class Office { Embedded, LibreOffice };

class LiveOfficeRunTest : public LogProgramTest, public ::testing::WithParamInterface<Office> {
 protected:
  LiveOfficeRunTest() {
    if (GetParam() != Office::LibreOffice) return;
    workbookName = "run.ods";
    // The UNO runtime the Office server loads keeps its type caches to the end, and the leak
    // checker stopping the bridge's threads at exit has crashed now and then: the run's
    // process goes without it (the Office layer's own tests check our code for leaks).
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
  }

  ProgramResult Run(std::vector<std::string> options) const {
    options.insert(options.begin(), {"--office", GetParam() == Office::LibreOffice ? "libreoffice" : "embedded"});
    return Log(std::move(options));
  }

  // A cell as a number; a percentage ("60%") as its fraction.
  static double Number(const CsvSheet& sheet, std::size_t row, std::size_t column) {
    const std::string text = CellOf(sheet, row, column);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || (*end != '\0' && *end != '%')) {
      ADD_FAILURE() << "no number in row " << row << " column " << column << ": \"" << text << "\"";
      return NAN;
    }
    return *end == '%' ? value / 100 : value;
  }
};

TEST_P(LiveOfficeRunTest, FiveReadingsAreSavedInTheFileTheRunNamed) {
  const ProgramResult run = Run({"--count", "5", "--interval", "50"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Workbook: " + Workbook().string()));
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 1, 2), "Reading");
  EXPECT_EQ(CellOf(sheet, 4, 6), "5");
  double sum = 0;
  for (std::size_t row = 2; row <= 6; ++row) sum += Number(sheet, row, 2);
  EXPECT_TRUE(CellOf(sheet, 7, 2).empty());
  EXPECT_NEAR(sum / 5, Field(run.out, "Mean"), 1e-3);
}

TEST_P(LiveOfficeRunTest, StripChartWindowEndsAtTheLastOfThirtyFiveReadings) {
  const ProgramResult run = Run({"--count", "35", "--interval", "20", "--chart", "strip", "--window", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 4, 6), "35");
  EXPECT_EQ(CellOf(sheet, 6, 6), "35");  // the scroll bar's linked cell
  EXPECT_EQ(CellOf(sheet, 8, 6), "20");
}

TEST_P(LiveOfficeRunTest, HistogramOfAHundredReadingsInTenBins) {
  const ProgramResult run = Run({"--count", "100", "--interval", "10", "--chart", "histogram", "--bins", "10"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 4, 7), "100");
  EXPECT_EQ(CellOf(sheet, 10, 7), "10");
  EXPECT_NEAR(Number(sheet, 7, 7), Field(run.out, "Minimum"), 1e-3);
  EXPECT_NEAR(Number(sheet, 8, 7), Field(run.out, "Maximum"), 1e-3);
  EXPECT_NEAR(Number(sheet, 9, 7), (Number(sheet, 8, 7) - Number(sheet, 7, 7)) / 10, 1e-9);
  // Bin k's upper edge is the first edge plus k-1 bin sizes; the last label repeats the
  // edge the readings above it are counted from.
  for (std::size_t row = 3; row <= 10; ++row) {
    EXPECT_NEAR(Number(sheet, row, 3) - Number(sheet, row - 1, 3), Number(sheet, 9, 7), 1e-6) << row;
  }
  EXPECT_EQ(CellOf(sheet, 11, 3), CellOf(sheet, 10, 3));
  double counted = 0;
  for (std::size_t row = 2; row <= 11; ++row) {
    const double samples = Number(sheet, row, 4);
    EXPECT_GE(samples, 0) << row;
    counted += samples;
    EXPECT_NEAR(Number(sheet, row, 5), counted / 100, 1e-9) << row;  // the cumulative share
  }
  EXPECT_EQ(counted, 100);
  std::size_t readings = 0;
  while (!CellOf(sheet, readings + 2, 2).empty()) ++readings;
  EXPECT_EQ(readings, 100u);
}

TEST_P(LiveOfficeRunTest, BothChartsInTheDataSheet) {
  const ProgramResult run = Run({"--count", "35", "--interval", "10", "--chart", "both", "--window", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CsvSheet sheet = Sheet();
  EXPECT_EQ(CellOf(sheet, 4, 7), "35");
  EXPECT_EQ(CellOf(sheet, 6, 7), "35");
  EXPECT_EQ(CellOf(sheet, 8, 7), "20");
  double counted = 0;
  for (std::size_t row = 2; row <= 11; ++row) counted += Number(sheet, row, 4);
  EXPECT_EQ(counted, 35);
}

std::string OfficeName(const ::testing::TestParamInfo<Office>& info) {
  return info.param == Office::LibreOffice ? "LibreOffice" : "Embedded";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LiveOfficeRunTest, ::testing::Values(Office::Embedded, Office::LibreOffice),
                         OfficeName);

}  // namespace
}  // namespace meterbus::testing
