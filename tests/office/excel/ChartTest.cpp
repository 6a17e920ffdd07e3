// Charts and shapes through the automation layer, on every back end: chart sheets and
// their moves into a worksheet and back, series, axes and titles, scroll bars and the
// shapes' numbering.
#include <gmock/gmock.h>

#include "BackEnds.h"
#include "automation/Conversion.h"

namespace office::excel::testing {
namespace {

using ::testing::HasSubstr;

class ChartTest : public BackEndFixture {
 protected:
  ChartTest() : workbook(AddWorkbook()), sheet(FirstSheet(workbook)) {}

  LateBound AddChart() const { return LateBound::FromVariant(workbook.Object("Charts").Call("Add")); }
  std::int32_t Count(const char* collection) const {
    return automation::CLng(workbook.Object(collection).Get("Count"));
  }

  LateBound workbook;
  LateBound sheet;
};

TEST_P(ChartTest, ANewChartSheetIsNamedInTurnAndStartsWithOneSeries) {
  const LateBound first = AddChart();
  const LateBound second = AddChart();
  EXPECT_EQ(first.Get("Name"), Variant("Chart1"));
  EXPECT_EQ(second.Get("Name"), Variant("Chart2"));
  EXPECT_EQ(Count("Charts"), 2);
  EXPECT_EQ(Count("Sheets"), 3);
  EXPECT_EQ(first.Get("ChartType"), Variant(xlColumnClustered));
  EXPECT_EQ(first.Object("SeriesCollection").Get("Count"), Variant(1));
  EXPECT_EQ(first.Object("Parent").Get("Name"), Variant("Book1"));
  EXPECT_EQ(workbook.Object("Charts", {"chart2"}).Get("Name"), Variant("Chart2"));
}

TEST_P(ChartTest, LocationAsObjectEmbedsTheChartAsTheSheetsNextShape) {
  const LateBound chart = AddChart();
  chart.Put("ChartType", xlLineMarkers);
  const LateBound embedded = LateBound::FromVariant(chart.Call("Location", {xlLocationAsObject, "Sheet1"}));
  EXPECT_EQ(Count("Charts"), 0);
  EXPECT_EQ(Count("Sheets"), 1);
  EXPECT_EQ(embedded.Get("Name"), Variant("Sheet1 Chart 1"));
  EXPECT_EQ(embedded.Get("ChartType"), Variant(xlLineMarkers));
  const LateBound shape = embedded.Object("Parent");
  EXPECT_EQ(shape.Get("Name"), Variant("Chart 1"));
  EXPECT_EQ(sheet.Object("Shapes", {"Chart 1"}).Object("Chart").Get("ChartType"), Variant(xlLineMarkers));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet1"));
  // The chart object held from before the move is the same chart, now embedded.
  EXPECT_EQ(chart.Get("Name"), Variant("Sheet1 Chart 1"));
}

TEST_P(ChartTest, LocationAsNewSheetNamesTheChartSheetAndBringsAnEmbeddedChartOut) {
  const LateBound chart = AddChart();
  const std::string name = "Sheet1" + automation::CStr(chart.Get("Name"));
  const LateBound moved = LateBound::FromVariant(chart.Call("Location", {xlLocationAsNewSheet, name}));
  EXPECT_EQ(moved.Get("Name"), Variant("Sheet1Chart1"));
  EXPECT_EQ(workbook.Object("Charts", {1}).Get("Name"), Variant("Sheet1Chart1"));

  const LateBound embedded = LateBound::FromVariant(moved.Call("Location", {xlLocationAsObject, "Sheet1"}));
  const LateBound out = LateBound::FromVariant(embedded.Call("Location", {xlLocationAsNewSheet}));
  EXPECT_EQ(out.Get("Name"), Variant("Chart1"));
  EXPECT_EQ(sheet.Object("Shapes").Get("Count"), Variant(0));
  EXPECT_EQ(workbook.Object("Sheets", {1}).Get("Name"), Variant("Chart1"));
}

TEST_P(ChartTest, AFailedLocationLeavesTheChartWhereItWas) {
  const LateBound chart = AddChart();
  workbook.Object("Charts").Call("Add");
  const struct {
    std::vector<Variant> args;
    const char* says;
  } cases[] = {
      {{xlLocationAsObject, "NoSheet"}, "NoSheet"},
      {{xlLocationAsObject, "Chart2"}, "Chart2"},
      {{xlLocationAsObject}, "worksheet"},
      {{xlLocationAsNewSheet, "Sheet1"}, "Sheet1"},
      {{3, "Sheet1"}, "3"},
  };
  for (const auto& c : cases) {
    std::vector<automation::Argument> args;
    for (const Variant& v : c.args) args.push_back(automation::ByVal(v));
    const automation::ErrorInfo error = ErrorOf([&] { chart.Call("Location", args); });
    EXPECT_EQ(error.number, 1004) << c.says;
    EXPECT_THAT(error.description, HasSubstr(c.says));
    EXPECT_EQ(chart.Get("Name"), Variant("Chart1"));
    EXPECT_EQ(Count("Charts"), 2);
  }
}

TEST_P(ChartTest, SeriesTakeFormulasNamesAndTheirOwnTypeAndAxisGroup) {
  sheet.Object("Range", {"B1"}).Put("Value", "Frequency (Hz)");
  const LateBound chart = AddChart();
  const LateBound series = chart.Object("SeriesCollection");
  const LateBound first = series.Object("Item", {1});
  first.Put("Name", "=Sheet1!R1C2");
  first.Put("Values", "=Sheet1!CtryAxis");
  EXPECT_EQ(first.Get("Name"), Variant("Frequency (Hz)"));
  const LateBound second = LateBound::FromVariant(series.Call("NewSeries"));
  second.Put("Name", "Cumulative");
  second.Put("Values", sheet.Get("Range", {"E2:E11"}));
  second.Put("ChartType", xlLineMarkers);
  second.Put("AxisGroup", xlSecondary);
  EXPECT_EQ(series.Get("Count"), Variant(2));
  EXPECT_EQ(chart.Object("SeriesCollection", {"Cumulative"}).Get("AxisGroup"), Variant(xlSecondary));
  EXPECT_EQ(chart.Object("SeriesCollection", {2}).Get("ChartType"), Variant(xlLineMarkers));
  EXPECT_EQ(first.Get("ChartType"), Variant(xlColumnClustered));
  EXPECT_EQ(LateBound::FromVariant(series.Call("NewSeries")).Get("Name"), Variant("Series3"));

  EXPECT_EQ(ErrorOf([&] { series.Get("Item", {4}); }).number, 9);
  EXPECT_EQ(ErrorOf([&] { first.Put("ChartType", 3); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { first.Put("AxisGroup", 3); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { first.Put("Values", "=SUM("); }).number, 1004);
}

TEST_P(ChartTest, AxesShowByDefaultTheSecondaryValueAxisWithASecondarySeries) {
  const LateBound chart = AddChart();
  const auto hasAxis = [&](std::int32_t type, std::int32_t group) { return chart.Get("HasAxis", {type, group}); };
  EXPECT_EQ(chart.Get("HasAxis", {xlCategory}), Variant(true));
  EXPECT_EQ(hasAxis(xlValue, xlPrimary), Variant(true));
  EXPECT_EQ(hasAxis(xlValue, xlSecondary), Variant(false));
  chart.Object("SeriesCollection", {1}).Put("AxisGroup", xlSecondary);
  EXPECT_EQ(hasAxis(xlValue, xlSecondary), Variant(true));
  EXPECT_EQ(hasAxis(xlCategory, xlSecondary), Variant(false));
  chart.Put("HasAxis", {xlCategory, xlPrimary}, false);
  EXPECT_EQ(hasAxis(xlCategory, xlPrimary), Variant(false));
  EXPECT_EQ(ErrorOf([&] { chart.Get("HasAxis", {3}); }).number, 1004);
}

TEST_P(ChartTest, TitlesAreSetThroughTextOrCharacters) {
  const LateBound chart = AddChart();
  chart.Put("HasTitle", true);
  chart.Object("ChartTitle").Object("Characters").Put("Text", "Readings");
  EXPECT_EQ(chart.Object("ChartTitle").Get("Text"), Variant("Readings"));
  chart.Object("ChartTitle").Object("Characters", {2, 3}).Put("Text", "E");
  EXPECT_EQ(chart.Object("ChartTitle").Get("Text"), Variant("REings"));
  EXPECT_EQ(chart.Object("ChartTitle").Object("Characters", {3}).Get("Text"), Variant("ings"));

  const LateBound axis = chart.Object("Axes", {xlValue, xlSecondary});
  axis.Put("HasTitle", true);
  axis.Object("AxisTitle").Object("Characters").Put("Text", "Cumulative%");
  EXPECT_EQ(chart.Object("Axes", {xlValue, xlSecondary}).Object("AxisTitle").Get("Text"), Variant("Cumulative%"));
  EXPECT_EQ(chart.Object("Axes", {xlValue}).Get("HasTitle"), Variant(false));
  EXPECT_EQ(ErrorOf([&] { chart.Object("ChartTitle").Get("Characters", {0}); }).number, 1004);
}

TEST_P(ChartTest, ShapesAreNumberedInTurnAndPlacedByRowsAndColumns) {
  const LateBound shapes = sheet.Object("Shapes");
  for (int i = 0; i < 2; ++i) shapes.Call("AddFormControl", {xlScrollBar, 10.0, 20.0 + 30 * i, 200.0, 15.0});
  AddChart().Call("Location", {xlLocationAsObject, "Sheet1"});
  AddChart().Call("Location", {xlLocationAsObject, "Sheet1"});
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= automation::CLng(shapes.Get("Count")); ++i) {
    names.push_back(automation::CStr(shapes.Object("Item", {i}).Get("Name")));
  }
  EXPECT_THAT(names, ::testing::ElementsAre("Scroll Bar 1", "Scroll Bar 2", "Chart 3", "Chart 4"));
  // Calc keeps positions in hundredths of a millimetre: a point is 35.28 of them.
  EXPECT_NEAR(automation::CDbl(shapes.Object("Item", {"Scroll Bar 2"}).Get("Top")), 50.0, 0.015);

  const LateBound strip = shapes.Object("Item", {"Chart 3"});
  // Brought in beside the logging columns, clear of the data in A to G.
  EXPECT_EQ(strip.Get("Left"), sheet.Object("Columns", {8}).Get("Left"));
  EXPECT_EQ(strip.Get("Top"), sheet.Object("Rows", {2}).Get("Top"));
  strip.Put("Top", sheet.Object("Rows", {10}).Get("Top"));
  strip.Put("Left", sheet.Object("Columns", {3}).Get("Left"));
  EXPECT_EQ(strip.Get("Top"), sheet.Object("Rows", {10}).Get("Top"));
  EXPECT_EQ(strip.Get("Left"), sheet.Object("Columns", {3}).Get("Left"));
  if (!OnCalc()) {
    // Excel's standard rows and columns (Calc's are 12.8 and 64 points).
    EXPECT_EQ(strip.Get("Top"), Variant(135.0));
    EXPECT_EQ(strip.Get("Left"), Variant(96.0));
  }

  const automation::ErrorInfo noShape = ErrorOf([&] { shapes.Get("Item", {"Chart 5"}); });
  EXPECT_EQ(noShape.number, 9);
  EXPECT_THAT(noShape.description, HasSubstr("Chart 5"));
  EXPECT_EQ(ErrorOf([&] { shapes.Call("AddFormControl", {2, 0.0, 0.0, 10.0, 10.0}); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { strip.Get("ControlFormat"); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { shapes.Object("Item", {1}).Get("Chart"); }).number, 1004);
}

TEST_P(ChartTest, AScrollBarKeepsItsSettingsAndLinkedCell) {
  const LateBound bar = LateBound::FromVariant(
      sheet.Object("Shapes").Call("AddFormControl", {xlScrollBar, 0.0, 0.0, 100.0, 15.0}));
  const LateBound control = bar.Object("ControlFormat");
  const struct {
    const char* member;
    Variant value;
  } settings[] = {{"Max", Variant(35)},        {"Value", Variant(35)},        {"Min", Variant(1)},
                  {"SmallChange", Variant(1)}, {"LargeChange", Variant(5)}, {"LinkedCell", Variant("$F$6")}};
  for (const auto& s : settings) control.Put(s.member, s.value);
  const LateBound again = sheet.Object("Shapes", {"Scroll Bar 1"}).Object("ControlFormat");
  for (const auto& s : settings) EXPECT_EQ(again.Get(s.member), s.value) << s.member;
}

TEST_P(ChartTest, ALinkedScrollBarAndItsCellMoveTogether) {
  if (!OnCalc()) GTEST_SKIP() << "the embedded engine keeps a scroll bar's settings; it has no live controls";
  sheet.Object("Range", {"F6"}).Put("Value", 30);
  const LateBound control = LateBound::FromVariant(
      sheet.Object("Shapes").Call("AddFormControl", {xlScrollBar, 0.0, 0.0, 100.0, 15.0})).Object("ControlFormat");
  control.Put("Max", 35);
  control.Put("Value", 35);
  control.Put("LinkedCell", "$F$6");
  // Linked to a cell with a value, the bar shows it; moving the bar writes the cell.
  EXPECT_EQ(control.Get("Value"), Variant(30));
  control.Put("Value", 25);
  EXPECT_EQ(sheet.Object("Range", {"F6"}).Get("Value"), Variant(25.0));
  sheet.Object("Range", {"F6"}).Put("Value", 12);
  EXPECT_EQ(control.Get("Value"), Variant(12));
  EXPECT_EQ(ErrorOf([&] { control.Put("LinkedCell", "F6:F7"); }).number, 1004);
  EXPECT_EQ(control.Get("LinkedCell"), Variant("$F$6"));

  // An empty linked cell takes the bar's value rather than the bar losing it.
  const LateBound second = LateBound::FromVariant(
      sheet.Object("Shapes").Call("AddFormControl", {xlScrollBar, 0.0, 20.0, 100.0, 15.0})).Object("ControlFormat");
  second.Put("Value", 20);
  second.Put("LinkedCell", "$F$8");
  EXPECT_EQ(second.Get("Value"), Variant(20));
  EXPECT_EQ(sheet.Object("Range", {"F8"}).Get("Value"), Variant(20.0));
}

TEST_P(ChartTest, RenamingAShapeRefusesATakenNameAndRenamesItsChart) {
  AddChart().Call("Location", {xlLocationAsObject, "Sheet1"});
  sheet.Object("Shapes").Call("AddFormControl", {xlScrollBar, 0.0, 0.0, 100.0, 15.0});
  const LateBound bar = sheet.Object("Shapes", {2});
  EXPECT_EQ(ErrorOf([&] { bar.Put("Name", "chart 1"); }).number, 1004);
  bar.Put("Name", "Window");
  EXPECT_EQ(sheet.Object("Shapes", {"window"}).Get("Name"), Variant("Window"));

  if (OnCalc()) GTEST_SKIP() << "Calc cannot rename a table chart: its name is its embedded object's, which setName refuses";
  const LateBound shape = sheet.Object("Shapes", {1});
  shape.Put("Name", "Histogram");
  EXPECT_EQ(shape.Object("Chart").Get("Name"), Variant("Sheet1 Histogram"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ChartTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);

}  // namespace
}  // namespace office::excel::testing
