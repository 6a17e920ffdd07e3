// The histogram of a logging run (chart kind 2), built by member name as the logging server
// builds it, on every back end: 100 readings in ten bins. Our evaluator, an independent count in the test and
// LibreOffice opening the saved file must agree on every figure.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BackEnds.h"
#include "DrawnChart.h"
#include "FirstPage.h"
#include "LibreOffice.h"
#include "LoggingSheet.h"

namespace office::excel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kReadings = 100;
constexpr std::int32_t kBins = 10;

// Readings spread over about 1 Hz around 10 MHz, none equal.
double Reading(std::int32_t i) { return 10000000.0 + 0.001 * ((i * 7919) % 997); }

// What the sheet's formulas compute, worked out here from the readings alone: bin edges by
// repeated addition as the bin column adds them, counts per bin as FREQUENCY counts them
// (up to and including each edge, the last count above the last edge), running fractions.
struct Histogram {
  double min = 0;
  double max = 0;
  double binSize = 0;
  std::vector<double> edges;
  std::vector<double> counts;
  std::vector<double> cumulative;
};

Histogram Expected() {
  std::vector<double> readings;
  for (std::int32_t i = 1; i <= kReadings; ++i) readings.push_back(Reading(i));
  Histogram h;
  h.min = *std::min_element(readings.begin(), readings.end());
  h.max = *std::max_element(readings.begin(), readings.end());
  h.binSize = (h.max - h.min) / kBins;
  h.edges.push_back(h.min + h.binSize);
  for (std::int32_t d = 1; d <= kBins - 2; ++d) h.edges.push_back(h.edges.back() + h.binSize);
  h.edges.push_back(h.edges.back());
  for (std::int32_t b = 0; b < kBins; ++b) {
    const double above = b == 0 ? -INFINITY : h.edges[static_cast<std::size_t>(b - 1)];
    const double upTo = b == kBins - 1 ? INFINITY : h.edges[static_cast<std::size_t>(b)];
    h.counts.push_back(static_cast<double>(
        std::count_if(readings.begin(), readings.end(), [&](double r) { return r > above && r <= upTo; })));
  }
  for (const double count : h.counts) {
    h.cumulative.push_back(h.cumulative.empty() ? count / kReadings : h.cumulative.back() + count / kReadings);
  }
  return h;
}

class HistogramChartTest : public BackEndFixture {
 protected:
  HistogramChartTest() : workbook(AddWorkbook()) {
    sheet.Headers();
    sheet.Range("G3").Put("Value", kReadings);
    sheet.Range("G6").Put("Value", kBins);
    sheet.AddHistogram(kReadings + 1);
    // The run: the chart is made once the first reading is in, and follows the rest.
    sheet.WriteReading(1, Reading(1), {"G4"});
    chart = sheet.CreateHistogramChart(true);
    for (std::int32_t i = 2; i <= kReadings; ++i) sheet.WriteReading(i, Reading(i), {"G4"});
  }

  double Number(const std::string& cell) const { return automation::CDbl(sheet.Range(cell).Get("Value")); }

  LateBound workbook;
  LoggingSheet sheet{FirstSheet(workbook)};
  LateBound chart;
};

TEST_P(HistogramChartTest, TheSheetsFormulasGiveTheHistogramOfTheReadings) {
  const Histogram h = Expected();
  EXPECT_DOUBLE_EQ(Number("G7"), h.min);
  EXPECT_DOUBLE_EQ(Number("G8"), h.max);
  EXPECT_DOUBLE_EQ(Number("G9"), h.binSize);
  EXPECT_EQ(Number("G10"), kBins);
  for (std::int32_t b = 0; b < kBins; ++b) {
    const std::string row = std::to_string(b + 2);
    SCOPED_TRACE("row " + row);
    EXPECT_DOUBLE_EQ(Number("C" + row), h.edges[static_cast<std::size_t>(b)]);
    EXPECT_EQ(Number("D" + row), h.counts[static_cast<std::size_t>(b)]);
    EXPECT_DOUBLE_EQ(Number("E" + row), h.cumulative[static_cast<std::size_t>(b)]);
  }
  EXPECT_DOUBLE_EQ(Number("E11"), 1.0);
  EXPECT_EQ(automation::CStr(sheet.Range("C11").Get("NumberFormat")), "> 0.000000000E+00;> -0.000000000E+00");
  EXPECT_EQ(automation::CStr(sheet.Range("G7").Get("Formula")), "=MIN($B$2:$B$101)");
  EXPECT_EQ(automation::CStr(sheet.Range("D5").Get("FormulaArray")),
            "=FREQUENCY(B2:OFFSET(B1,COUNT(B2:B101),0),C2:OFFSET(C1,9,0))");
}

TEST_P(HistogramChartTest, TheChartIsEmbeddedWithColumnsAndACumulativeLineOnTheSecondAxis) {
  EXPECT_EQ(chart.Get("Name"), Variant("Sheet1 Chart 1"));
  EXPECT_EQ(chart.Object("ChartTitle").Get("Text"), Variant("Frequency (Hz)"));
  EXPECT_EQ(chart.Get("HasLegend"), Variant(false));
  const LateBound series = chart.Object("SeriesCollection");
  ASSERT_EQ(series.Get("Count"), Variant(2));
  EXPECT_EQ(series.Object("Item", {1}).Get("Name"), Variant("Count"));
  EXPECT_EQ(series.Object("Item", {1}).Get("ChartType"), Variant(xlColumnClustered));
  EXPECT_EQ(series.Object("Item", {2}).Get("Name"), Variant("Cumulative"));
  EXPECT_EQ(series.Object("Item", {2}).Get("AxisGroup"), Variant(xlSecondary));
  EXPECT_EQ(chart.Object("Axes", {xlValue, xlSecondary}).Object("AxisTitle").Get("Text"), Variant("Cumulative%"));
  EXPECT_EQ(chart.Get("HasAxis", {xlValue, xlSecondary}), Variant(true));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet1"));
}

TEST_P(HistogramChartTest, LibreOfficeOpensTheSavedFileWithTheSameFigures) {
  ASSERT_TRUE(testsupport::LibreOffice::Installed()) << "scripts/debian-packages installs libreoffice-calc";
  const fs::path file = folder / "histogram.xlsx";
  workbook.Call("SaveAs", {file.string()});

  testsupport::LibreOffice office;
  const auto sheets = office.SheetsAsCsv(file, folder / "csv");
  ASSERT_EQ(sheets.count("Sheet1"), 1u);
  const auto& rows = sheets.at("Sheet1");
  const auto field = [&](std::int32_t row, std::int32_t column) -> double {
    const auto r = static_cast<std::size_t>(row - 1);
    const auto c = static_cast<std::size_t>(column - 1);
    if (r >= rows.size() || c >= rows[r].size() || rows[r][c].empty()) {
      ADD_FAILURE() << "LibreOffice shows nothing in row " << row << " column " << column;
      return NAN;
    }
    // Percentages come with their sign even as raw values.
    char* end = nullptr;
    const double number = std::strtod(rows[r][c].c_str(), &end);
    return *end == '%' ? number / 100 : number;
  };
  const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(b)); };
  EXPECT_PRED2(near, field(7, 7), Number("G7"));
  EXPECT_PRED2(near, field(8, 7), Number("G8"));
  EXPECT_PRED2(near, field(9, 7), Number("G9"));
  for (std::int32_t row = 2; row <= kBins + 1; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string r = std::to_string(row);
    EXPECT_PRED2(near, field(row, 3), Number("C" + r));
    EXPECT_EQ(field(row, 4), Number("D" + r));
    EXPECT_PRED2(near, field(row, 5), Number("E" + r));
  }

  // Ten columns of counts and the cumulative line over them on the secondary axis.
  const DrawnChart drawn = DrawChartOf(office, file, folder / "fods");
  ASSERT_EQ(drawn.series.size(), 2u) << drawn.text;
  EXPECT_THAT(drawn.series[1], ::testing::HasSubstr("chart:class=\"chart:line\""));
  EXPECT_THAT(drawn.series[1], ::testing::HasSubstr("chart:attached-axis=\"secondary-y\""));
  const Histogram h = Expected();
  std::vector<double> expected;
  for (std::int32_t b = 0; b < kBins; ++b) {
    expected.push_back(h.counts[static_cast<std::size_t>(b)]);
    expected.push_back(h.cumulative[static_cast<std::size_t>(b)]);
  }
  ASSERT_EQ(drawn.values.size(), expected.size()) << drawn.text;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(drawn.values[i], expected[i], 1e-9) << "value " << i;

  RenderFirstPage(office, file, folder / "pdf", OnCalc() ? "histogram-calc" : "histogram");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HistogramChartTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);

}  // namespace
}  // namespace office::excel::testing
