// The strip chart of a logging run (chart kind 1), built by member name as the logging
// server builds it, on every back end: a window of 20 readings over 35, embedded beside the
// add-in's two scroll bars or on a chart sheet of its own, and what LibreOffice makes of
// the saved file.
#include <gmock/gmock.h>

#include <thread>

#include "BackEnds.h"
#include "DrawnChart.h"
#include "FirstPage.h"
#include "LibreOffice.h"
#include "LoggingSheet.h"

namespace office::excel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kWindow = 20;

double Reading(std::int32_t i) { return 1000.0 + i; }

std::vector<double> Readings(std::int32_t first, std::int32_t last) {
  std::vector<double> readings;
  for (std::int32_t i = first; i <= last; ++i) readings.push_back(Reading(i));
  return readings;
}

class StripChartTest : public BackEndFixture {
 protected:
  StripChartTest() : workbook(AddWorkbook()) {
    sheet.Headers();
    sheet.Range("F8").Put("Value", kWindow);
    sheet.AddStripChartNames();
  }

  // What the chart's series covers, through formulas over its name in spare cells.
  std::vector<Variant> Window() const {
    const char* probes[] = {"=COUNT(Sheet1!CtryAxis)", "=MIN(Sheet1!CtryAxis)", "=MAX(Sheet1!CtryAxis)",
                            "=Sheet1!CtrisStripChart"};
    std::vector<Variant> values;
    for (const char* probe : probes) {
      sheet.Range("J1").Put("Value", probe);
      values.push_back(sheet.Range("J1").Get("Value"));
    }
    sheet.Range("J1").Put("Value", "");
    return values;
  }

  void Run(std::int32_t readings, bool inSheet) {
    for (std::int32_t i = 1; i <= readings; ++i) {
      sheet.WriteReading(i, Reading(i), {"F4", "F6"});
      if (i == 1) chart = sheet.CreateStripChart(inSheet);
    }
  }

  // The pictures of each back end side by side in out/.
  std::string PictureName(const std::string& stem) const { return OnCalc() ? stem + "-calc" : stem; }

  LateBound workbook;
  LoggingSheet sheet{FirstSheet(workbook)};
  LateBound chart;
};

TEST_P(StripChartTest, TheWindowShowsEveryReadingUntilItIsFullThenTheLastTwenty) {
  Run(10, true);
  EXPECT_EQ(chart.Object("SeriesCollection", {1}).Get("Name"), Variant("Frequency (Hz)"));
  EXPECT_EQ(chart.Get("HasAxis", {xlCategory, xlPrimary}), Variant(false));
  EXPECT_EQ(chart.Get("HasAxis", {xlValue, xlPrimary}), Variant(true));
  EXPECT_THAT(Window(), ::testing::ElementsAre(Variant(10.0), Variant(1001.0), Variant(1010.0), Variant(false)));
  for (std::int32_t i = 11; i <= 35; ++i) sheet.WriteReading(i, Reading(i), {"F4", "F6"});
  EXPECT_THAT(Window(), ::testing::ElementsAre(Variant(20.0), Variant(1016.0), Variant(1035.0), Variant(true)));
}

TEST_P(StripChartTest, EmbeddedBesideTheScrollBarsItIsChart3AndLibreOfficeDrawsReadings16To35) {
  ASSERT_TRUE(testsupport::LibreOffice::Installed()) << "scripts/debian-packages installs libreoffice-calc";
  const LateBound shapes = FirstSheet(workbook).Object("Shapes");
  for (int i = 0; i < 2; ++i) shapes.Call("AddFormControl", {xlScrollBar, 400.0, 20.0 + 20 * i, 150.0, 15.0});
  Run(35, true);
  sheet.UpdateScrollBars(35);
  EXPECT_EQ(chart.Object("Parent").Get("Name"), Variant("Chart 3"));
  const LateBound strip = chart.Object("Parent");
  strip.Put("Top", FirstSheet(workbook).Object("Rows", {10}).Get("Top"));
  strip.Put("Left", FirstSheet(workbook).Object("Columns", {3}).Get("Left"));
  EXPECT_EQ(shapes.Object("Item", {"Scroll Bar 2"}).Object("ControlFormat").Get("LinkedCell"), Variant("$F$8"));

  const fs::path file = folder / "strip.xlsx";
  workbook.Call("SaveAs", {file.string()});
  testsupport::LibreOffice office;
  // The series holds readings 16 to 35 and nothing else.
  const DrawnChart drawn = DrawChartOf(office, file, folder / "fods");
  EXPECT_EQ(drawn.values, Readings(16, 35)) << drawn.text;
  RenderFirstPage(office, file, folder / "pdf", PictureName("strip-chart"));

  // Moving the first bar back to 25 writes its linked cell: the window ends there.
  sheet.Range("F6").Put("Value", 25);
  const fs::path moved = folder / "strip-moved.xlsx";
  workbook.Call("SaveAs", {moved.string()});
  EXPECT_EQ(DrawChartOf(office, moved, folder / "fods-moved").values, Readings(6, 25));
}

// In a visible Calc a bar dragged by hand changes its cell from one of the bridge's threads,
// not from the thread the objects belong to: the chart follows at that thread's next call.
TEST_P(StripChartTest, AChangeHeardOnAnotherThreadMovesTheChartAtTheNextCall) {
  if (!OnCalc()) GTEST_SKIP() << "the embedded engine hears no changes from outside";
  Run(35, true);
  std::thread([&] { sheet.Range("F6").Put("Value", 25); }).join();
  const fs::path moved = folder / "strip-moved-elsewhere.xlsx";
  workbook.Call("SaveAs", {moved.string()});
  testsupport::LibreOffice office;
  EXPECT_EQ(DrawChartOf(office, moved, folder / "fods").values, Readings(6, 25));
}

TEST_P(StripChartTest, OnItsOwnSheetTheChartIsNamedAfterTheDataSheet) {
  ASSERT_TRUE(testsupport::LibreOffice::Installed()) << "scripts/debian-packages installs libreoffice-calc";
  Run(35, false);
  EXPECT_EQ(chart.Get("Name"), Variant("Sheet1Chart1"));
  EXPECT_EQ(workbook.Object("Charts", {1}).Get("Name"), Variant("Sheet1Chart1"));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet1"));
  EXPECT_EQ(FirstSheet(workbook).Object("Shapes").Get("Count"), Variant(0));

  const fs::path file = folder / "strip-sheet.xlsx";
  workbook.Call("SaveAs", {file.string()});
  testsupport::LibreOffice office;
  const auto sheets = office.SheetsAsCsv(file, folder / "csv");
  std::vector<std::string> names;
  for (const auto& entry : sheets) names.push_back(entry.first);
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("Sheet1", "Sheet1Chart1"));
  EXPECT_EQ(sheets.at("Sheet1").at(35).at(1), "1035");
  RenderFirstPage(office, file, folder / "pdf", PictureName("strip-chart-sheet"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, StripChartTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);

}  // namespace
}  // namespace office::excel::testing
