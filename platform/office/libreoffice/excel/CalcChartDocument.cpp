/*
 * Turns a chart description into a live Calc chart, using the older css::chart and the newer
 * css::chart2 interfaces of the same document side by side. DrawChart builds the whole of it: a
 * fresh diagram, the series with their cells, colours and markers, then wall, axes, titles and
 * legend, later steps working on what earlier ones left in the document. PointSeries gives one
 * series already drawn new cells and leaves the rest alone. Model and document are tied together
 * by position: the i-th model series is the i-th one AllSeries returns. CalcChartData turns the
 * series' formulas into cell areas.
 */
#include "office/libreoffice/excel/CalcChartDocument.h"

#include <algorithm>
#include <iterator>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/chart/ChartSymbolType.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/X3DDisplay.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/chart/XSecondAxisTitleSupplier.hpp>
#include <com/sun/star/chart2/Symbol.hpp>
#include <com/sun/star/chart2/SymbolStyle.hpp>
#include <com/sun/star/chart2/XChartDocument.hpp>
#include <com/sun/star/chart2/XChartTypeContainer.hpp>
#include <com/sun/star/chart2/XCoordinateSystemContainer.hpp>
#include <com/sun/star/chart2/XDataSeriesContainer.hpp>
#include <com/sun/star/chart2/data/XDataSink.hpp>
#include <com/sun/star/chart2/data/XDataSource.hpp>
#include <com/sun/star/chart2/data/XLabeledDataSequence.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

#include "office/libreoffice/UnoRuntime.h"

namespace office::libreoffice::excel {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
using Labeled = Reference<css::chart2::data::XLabeledDataSequence>;

// UNO_QUERY_THROW raises a RuntimeException when the object is null or has no property set, so
// callers use the result without a check.
Reference<css::beans::XPropertySet> Properties(const Reference<css::uno::XInterface>& object) {
  return Reference<css::beans::XPropertySet>(object, UNO_QUERY_THROW);
}

// The chart types of the first coordinate system: the columns, then the lines Calc made
// of a column chart's last series.
std::vector<Reference<css::chart2::XDataSeriesContainer>> SeriesContainers(
    const Reference<css::chart::XChartDocument>& document) {
  // Needs a diagram with a coordinate system in the document, which is why DrawChart runs
  // SetDiagram before anything that comes through here.
  const Reference<css::chart2::XChartDocument> model(document, UNO_QUERY_THROW);
  const Reference<css::chart2::XCoordinateSystemContainer> systems(model->getFirstDiagram(), UNO_QUERY_THROW);
  const Reference<css::chart2::XChartTypeContainer> types(systems->getCoordinateSystems()[0], UNO_QUERY_THROW);
  std::vector<Reference<css::chart2::XDataSeriesContainer>> containers;
  for (const auto& type : types->getChartTypes()) containers.emplace_back(type, UNO_QUERY_THROW);
  return containers;
}

// Every series in plotting order, which is the order of Excel's SeriesCollection.
std::vector<Reference<css::chart2::XDataSeries>> AllSeries(const Reference<css::chart::XChartDocument>& document) {
  // Joins the containers end to end. With columns A and B and a line C the containers are {A, B}
  // and {C}, and C still gets index 2, its place in the model.
  std::vector<Reference<css::chart2::XDataSeries>> all;
  for (const auto& container : SeriesContainers(document)) {
    for (const auto& series : container->getDataSeries()) all.push_back(series);
  }
  return all;
}

Reference<css::chart2::data::XDataProvider> Provider(const Reference<css::chart::XChartDocument>& document) {
  return Reference<css::chart2::XChartDocument>(document, UNO_QUERY_THROW)->getDataProvider();
}

// Makes the sequence of a series' plotted values over `area`. The role is what tells the chart how
// to use the cells; a sequence made from a range text has to be given it here.
Reference<css::chart2::data::XDataSequence> ValuesSequence(CalcChartData& data,
                                                          const Reference<css::chart::XChartDocument>& document,
                                                          const formula::Area& area) {
  const Reference<css::chart2::data::XDataSequence> values =
      Provider(document)->createDataSequenceByRangeRepresentation(ToUno(data.RangeText(area)));
  Properties(values)->setPropertyValue("Role", Any(ToUno("values-y")));
  return values;
}

// A series' name: the cell a formula names, else the text itself.
Reference<css::chart2::data::XDataSequence> LabelSequence(CalcChartData& data,
                                                         const Reference<css::chart::XChartDocument>& document,
                                                         const std::string& name) {
  // A null label leaves the series unnamed in the document. ShownName in CalcChartParts.cpp
  // supplies "Series<n>" for the same empty name when a caller asks for it.
  if (name.empty()) return nullptr;
  if (name.front() == '=') {
    const auto area = data.AreaOf(name);
    // A formula that refers to no cells, such as a constant or an error, has nothing to link to
    // and gets no label either.
    if (!area) return nullptr;
    return Provider(document)->createDataSequenceByRangeRepresentation(ToUno(data.RangeText(*area)));
  }
  // A plain text has no cell behind it, so the sequence carries the text itself; the role goes in
  // as an argument here.
  return Provider(document)->createDataSequenceByValueArray("label", ToUno(name), "");
}

// Pairs values and label in one labeled sequence and hands it over as the series' entire data.
// setData replaces what the series had, so calling this again repoints the series instead of
// adding to it. The label may be null.
void SetData(UnoSession& session, const Reference<css::chart2::XDataSeries>& series,
             const Reference<css::chart2::data::XDataSequence>& values,
             const Reference<css::chart2::data::XDataSequence>& label) {
  Labeled labeled(session.CreateInstance("com.sun.star.chart2.data.LabeledDataSequence"), UNO_QUERY_THROW);
  labeled->setValues(values);
  labeled->setLabel(label);
  Reference<css::chart2::data::XDataSink>(series, UNO_QUERY_THROW)->setData(Sequence<Labeled>(&labeled, 1));
}

// Everything other than ColumnClustered counts as a line, so a further value in model::ChartType
// would be drawn as lines until this test knows it.
bool IsLine(model::ChartType type) { return type != model::ChartType::ColumnClustered; }

// The last series drawn as lines over a column chart (Calc can only make the last ones lines).
sal_Int32 LinesOverColumns(const model::Chart& chart) {
  // A line chart needs no count: its diagram draws every series as lines already.
  if (IsLine(chart.type)) return 0;
  sal_Int32 lines = 0;
  // Walks back from the last series and stops at the first that has no type of its own or is a
  // column. Column, line, line gives 2; line, column, line gives 1, because the first line is not
  // part of the unbroken run at the end.
  for (auto it = chart.series.rbegin(); it != chart.series.rend() && it->chartType && IsLine(*it->chartType); ++it) ++lines;
  return lines;
}

// Replaces the document's diagram with a new one, so whatever was set on the old one is gone and
// the later steps of DrawChart must set it again.
void SetDiagram(const Reference<css::chart::XChartDocument>& document, const model::Chart& chart) {
  const bool line = IsLine(chart.type);
  const Reference<css::chart::XDiagram> diagram(
      Reference<css::lang::XMultiServiceFactory>(document, UNO_QUERY_THROW)
          ->createInstance(ToUno(line ? "com.sun.star.chart.LineDiagram" : "com.sun.star.chart.BarDiagram")),
      UNO_QUERY_THROW);
  document->setDiagram(diagram);
  const Reference<css::beans::XPropertySet> properties = Properties(document->getDiagram());
  if (line) {
    properties->setPropertyValue("Lines", Any(true));
    properties->setPropertyValue("SymbolType", Any(chart.type == model::ChartType::LineMarkers
                                                       ? css::chart::ChartSymbolType::AUTO
                                                       : css::chart::ChartSymbolType::NONE));
  } else {
    // Keeps the columns upright; in this API true lays the bars on their side.
    properties->setPropertyValue("Vertical", Any(false));
  }
}

// Replaces the series in the document by those of the model and appends one entry to `pointed` for
// each, empty ones included, so that its indexes match chart.series.
void SetSeries(UnoSession& session, CalcChartData& data, const Reference<css::chart::XChartDocument>& document,
               const model::Chart& chart, std::vector<std::optional<formula::Area>>& pointed) {
  const auto containers = SeriesContainers(document);
  for (const auto& container : containers) {
    // getDataSeries returns a sequence by value, so taking series out of the container does not
    // disturb the loop.
    for (const auto& series : container->getDataSeries()) container->removeDataSeries(series);
  }
  for (const model::Series& series : chart.series) {
    const Reference<css::chart2::XDataSeries> added(session.CreateInstance("com.sun.star.chart2.DataSeries"), UNO_QUERY_THROW);
    // Every series goes into the first container, even one that will be a line: NumberOfLines
    // below splits off the last ones. A series without cells is added too, otherwise those after
    // it would move up and no longer match the model's indexes.
    containers.front()->addDataSeries(added);
    const std::optional<formula::Area> area =
        series.values.empty() || series.values.front() != '=' ? std::nullopt : data.AreaOf(series.values);
    pointed.push_back(area);
    if (area) SetData(session, added, ValuesSequence(data, document, *area), LabelSequence(data, document, series.name));
  }
  const Reference<css::beans::XPropertySet> diagram = Properties(document->getDiagram());
  // Counts from the end of the series, so it can only be set once they are all there.
  if (const sal_Int32 lines = LinesOverColumns(chart); lines > 0) diagram->setPropertyValue("NumberOfLines", Any(lines));
  const bool secondary = std::any_of(chart.series.begin(), chart.series.end(), [](const model::Series& series) {
    return series.axisGroup == model::AxisGroup::Secondary;
  });
  // Turned on before series are attached to the axis below. SetAxes sets the same property again
  // later, and its value, from ShowsAxis, is the one that stays.
  diagram->setPropertyValue("HasSecondaryYAxis", Any(secondary));
  // On the series themselves: the old API's data rows leave out series with no data yet.
  const auto all = AllSeries(document);
  for (std::size_t i = 0; i < chart.series.size() && i < all.size(); ++i) {
    if (chart.series[i].axisGroup != model::AxisGroup::Secondary) continue;
    // Index 0 is the primary axis and 1 the secondary; series of the primary group keep the
    // default.
    Properties(all[i])->setPropertyValue("AttachedAxisIndex", Any(sal_Int32(1)));
  }
}

// Excel's colours for the first series (blue, orange, grey, gold, ...): Calc would give
// every series we add its one default colour.
constexpr sal_Int32 kSeriesColours[] = {0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47};

// Colours, and the markers of line series that have them (65, xlLineMarkers), on the series
// themselves: a diagram's settings reach only the series it held when they were set.
void StyleSeries(const Reference<css::chart::XChartDocument>& document, const model::Chart& chart) {
  // Must follow SetSeries, which creates the series and settles which of them are lines.
  const auto all = AllSeries(document);
  for (std::size_t i = 0; i < chart.series.size() && i < all.size(); ++i) {
    const Reference<css::beans::XPropertySet> series = Properties(all[i]);
    // The colours repeat after six: the series at index 6 gets 6 % 6 = 0, the first colour again.
    const sal_Int32 colour = kSeriesColours[i % std::size(kSeriesColours)];
    series->setPropertyValue("Color", Any(colour));
    // A series' own type wins over the chart's, so a line over columns gets its line settings
    // while the columns stop at the colour.
    const model::ChartType type = chart.series[i].chartType.value_or(chart.type);
    if (!IsLine(type)) continue;
    series->setPropertyValue("LineWidth", Any(sal_Int32(53)));  // 1.5 points, as Excel draws lines
    css::chart2::Symbol symbol;
    symbol.Style = type == model::ChartType::LineMarkers ? css::chart2::SymbolStyle_STANDARD : css::chart2::SymbolStyle_NONE;
    symbol.StandardSymbol = 0;  // a square
    // In hundredths of a millimetre, so the marker is 1.5 mm wide and high.
    symbol.Size = css::awt::Size(150, 150);
    symbol.FillColor = colour;
    symbol.BorderColor = colour;
    series->setPropertyValue("Symbol", Any(symbol));
  }
}

// Excel's plot area is white; Calc's old chart API starts with a grey wall.
void ClearWall(const Reference<css::chart::XChartDocument>& document) {
  Properties(Reference<css::chart::X3DDisplay>(document->getDiagram(), UNO_QUERY_THROW)->getWall())
      ->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_NONE));
}

// Finds the model's entry for an axis, or null when the model has none, which callers take as "use
// the defaults". The pointer is into chart.axes and holds only while that list is unchanged.
const model::Axis* SetAxis(const model::Chart& chart, model::AxisType type, model::AxisGroup group) {
  for (const model::Axis& axis : chart.axes) {
    if (axis.type == type && axis.group == group) return &axis;
  }
  return nullptr;
}

void SetAxes(const Reference<css::chart::XChartDocument>& document, const model::Chart& chart) {
  const Reference<css::beans::XPropertySet> diagram = Properties(document->getDiagram());
  const struct {
    model::AxisType type;
    model::AxisGroup group;
    const char* shown;
    const char* titled;
  } axes[] = {{model::AxisType::Category, model::AxisGroup::Primary, "HasXAxis", "HasXAxisTitle"},
              {model::AxisType::Value, model::AxisGroup::Primary, "HasYAxis", "HasYAxisTitle"},
              {model::AxisType::Category, model::AxisGroup::Secondary, "HasSecondaryXAxis", "HasSecondaryXAxisTitle"},
              {model::AxisType::Value, model::AxisGroup::Secondary, "HasSecondaryYAxis", "HasSecondaryYAxisTitle"}};
  for (const auto& axis : axes) {
    diagram->setPropertyValue(ToUno(axis.shown), Any(ShowsAxis(chart, axis.type, axis.group)));
    const model::Axis* set = SetAxis(chart, axis.type, axis.group);
    // An axis without an entry has no title. The title shape is asked for only after its property
    // has been turned on.
    const bool titled = set && set->hasTitle;
    diagram->setPropertyValue(ToUno(axis.titled), Any(titled));
    if (!titled) continue;
    Reference<css::drawing::XShape> title;
    const bool primary = axis.group == model::AxisGroup::Primary;
    if (axis.type == model::AxisType::Category) {
      title = primary ? Reference<css::chart::XAxisXSupplier>(diagram, UNO_QUERY_THROW)->getXAxisTitle()
                      : Reference<css::chart::XSecondAxisTitleSupplier>(diagram, UNO_QUERY_THROW)->getSecondXAxisTitle();
    } else {
      title = primary ? Reference<css::chart::XAxisYSupplier>(diagram, UNO_QUERY_THROW)->getYAxisTitle()
                      : Reference<css::chart::XSecondAxisTitleSupplier>(diagram, UNO_QUERY_THROW)->getSecondYAxisTitle();
    }
    Properties(title)->setPropertyValue("String", Any(ToUno(set->title)));
  }
}

}  // namespace

// An entry in the model decides alone, even when it hides an axis that series use. Without one, a
// secondary category axis stays hidden whatever the series do.
bool ShowsAxis(const model::Chart& chart, model::AxisType type, model::AxisGroup group) {
  if (const model::Axis* axis = SetAxis(chart, type, group)) return axis->visible;
  if (group == model::AxisGroup::Primary) return true;
  return type == model::AxisType::Value &&
         std::any_of(chart.series.begin(), chart.series.end(),
                     [](const model::Series& series) { return series.axisGroup == model::AxisGroup::Secondary; });
}

std::vector<std::optional<formula::Area>> DrawChart(UnoSession& session, CalcChartData& data,
                                                    const Reference<css::chart::XChartDocument>& document,
                                                    const model::Chart& chart) {
  // The order matters: SetSeries fills the new diagram, StyleSeries needs the series in place, and
  // ClearWall and SetAxes set properties of that same diagram.
  SetDiagram(document, chart);
  std::vector<std::optional<formula::Area>> pointed;
  SetSeries(session, data, document, chart, pointed);
  StyleSeries(document, chart);
  ClearWall(document);
  SetAxes(document, chart);
  const Reference<css::beans::XPropertySet> properties = Properties(document);
  properties->setPropertyValue("HasLegend", Any(chart.hasLegend));
  properties->setPropertyValue("HasMainTitle", Any(chart.hasTitle));
  if (chart.hasTitle) Properties(document->getTitle())->setPropertyValue("String", Any(ToUno(chart.title)));
  return pointed;
}

void PointSeries(UnoSession& session, CalcChartData& data, const Reference<css::chart::XChartDocument>& document,
                 std::size_t index, const model::Series& series, const formula::Area& values) {
  const auto all = AllSeries(document);
  // An index with no series in the document is ignored without an error.
  if (index >= all.size()) return;
  // Only the data are exchanged, so colour, marker and axis stay as DrawChart set them. The name
  // is worked out again too, as its formula may now give another cell.
  SetData(session, all[index], ValuesSequence(data, document, values), LabelSequence(data, document, series.name));
}

}  // namespace office::libreoffice::excel
