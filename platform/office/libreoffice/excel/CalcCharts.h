#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include "automation/Dispatch.h"
#include "office/formula/Value.h"
#include "office/libreoffice/excel/CalcChartData.h"
#include "office/libreoffice/excel/CalcObjects.h"
#include "office/libreoffice/excel/CalcSession.h"
#include "office/model/Chart.h"

// Charts of the LibreOffice back end. Each chart this back end makes keeps the embedded
// engine's description of it (office/model/Chart.h) and draws it with a Calc table chart:
// Calc cannot move a chart between sheets, so Location draws the description anew where
// the chart goes. Calc has no chart sheets either: a worksheet holding one chart (the table
// chart named kChartSheetChart and a number) stands in for one.
namespace office::libreoffice::excel {

// Calc names table charts across the whole document, so each stand-in's is numbered.
inline constexpr std::string_view kChartSheetChart = "Chart sheet ";

struct CalcChart {
  model::Chart model;
  css::uno::Reference<css::sheet::XSpreadsheet> sheet;  // holds the table chart; kept across renames
  std::string tableName;                                // "Chart 3", or "Chart sheet 1"
  // The cells each series' values point at now; the listener moves them when the
  // formula (a named OFFSET window) gives others.
  std::vector<std::optional<formula::Area>> pointed;
  bool OnChartSheet() const { return tableName.starts_with(kChartSheetChart); }
};

struct CalcChartRef {
  std::shared_ptr<CalcSession> session;
  std::shared_ptr<CalcWorkbook> workbook;
  std::shared_ptr<CalcChart> chart;

  // The chart's description, error 1004 when its workbook was closed or the chart moved
  // away from this object's reach (deleted with its sheet).
  model::Chart& Model() const;
  // Inside Call: the Calc chart document drawing it.
  css::uno::Reference<css::chart::XChartDocument> Document() const;
  // Draws the chart again from its description, after a change to it.
  void Redraw() const;
  // The name of the sheet holding the chart.
  std::string SheetName() const;
  // Inside Call: the reader of series formulas over the chart's workbook.
  CalcChartData Data() const;
};

// Workbook.Charts: the chart sheets (their stand-ins), Count, Item, Add.
automation::ObjectRef MakeCalcCharts(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook);
automation::ObjectRef MakeCalcChart(CalcChartRef chart);
// The chart this back end drew as table chart `tableName` on `sheet`; nothing for one it
// did not make (a chart of a file opened).
std::optional<CalcChartRef> FindCalcChart(const std::shared_ptr<CalcSession>& session,
                                          const std::shared_ptr<CalcWorkbook>& workbook, const std::string& sheet,
                                          const std::string& tableName);
// The Chart of sheet `sheet` when it stands in for a chart sheet; null otherwise.
automation::ObjectRef ChartOfStandIn(const std::shared_ptr<CalcSession>& session,
                                     const std::shared_ptr<CalcWorkbook>& workbook, const std::string& sheet);
// The table chart that makes the sheet a chart sheet's stand-in, if it is one. Inside Call.
std::optional<std::string> StandInChart(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet);
inline bool IsChartSheetStandIn(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet) {
  return StandInChart(sheet).has_value();
}

// Workbook.Worksheets: the sheets less the chart sheets' stand-ins, which Excel lists only
// in Sheets and Charts (CalcWorksheet.cpp).
automation::ObjectRef MakeCalcWorksheetsOnly(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook);

// The parts of a chart: ChartTitle, SeriesCollection, Axis (CalcChartParts.cpp).
automation::ObjectRef MakeCalcChartTitle(CalcChartRef chart);
automation::ObjectRef MakeCalcSeriesCollection(CalcChartRef chart);
automation::ObjectRef MakeCalcAxis(CalcChartRef chart, model::AxisType type, model::AxisGroup group);

// Worksheet.Shapes and one Shape, found by its name on each call (CalcShapes.cpp).
automation::ObjectRef MakeCalcShapes(CalcSheetRef sheet);
automation::ObjectRef MakeCalcShape(CalcSheetRef sheet, std::string name);
// The number Excel gives a sheet's next shape: one past the highest a shape's name ends
// in, so that after "Scroll Bar 1" and "Scroll Bar 2" the first chart is "Chart 3".
// Inside Call.
int NextShapeNumber(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& document,
                    const css::uno::Reference<css::sheet::XSpreadsheet>& sheet);

}  // namespace office::libreoffice::excel
