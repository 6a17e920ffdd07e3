#pragma once

#include <optional>
#include <vector>

#include <com/sun/star/chart/XChartDocument.hpp>

#include "office/formula/Value.h"
#include "office/libreoffice/UnoSession.h"
#include "office/libreoffice/excel/CalcChartData.h"
#include "office/model/Chart.h"

// A chart as the embedded engine's model describes it (office/model/Chart.h), drawn by a
// Calc chart. Use inside UnoSession::Call.
namespace office::libreoffice::excel {

// Excel's answer for HasAxis of an axis no one has set: both primary axes show, and the
// secondary value axis as soon as a series is plotted on the secondary group.
bool ShowsAxis(const model::Chart& chart, model::AxisType type, model::AxisGroup group);

// Draws the whole chart: a new diagram of its type (a column chart whose last series are
// lines gets them as lines, as Calc's NumberOfLines does), then its series, axes, titles
// and legend. A new diagram every time: Calc rebuilds the series from its own ranges when
// the diagram changes, so the series are only right when they are set after it.
// Returns where each series' values point now (nothing for one with no cells yet).
std::vector<std::optional<formula::Area>> DrawChart(UnoSession& session, CalcChartData& data,
                                                    const css::uno::Reference<css::chart::XChartDocument>& document,
                                                    const model::Chart& chart);

// Points series `index` (`series` of the model) at `values`, the cells its formula gives now.
void PointSeries(UnoSession& session, CalcChartData& data, const css::uno::Reference<css::chart::XChartDocument>& document,
                 std::size_t index, const model::Series& series, const formula::Area& values);

}  // namespace office::libreoffice::excel
