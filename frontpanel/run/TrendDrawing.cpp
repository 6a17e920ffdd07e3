// DrawTrend: the trend line over the grid of picture 1170, the Max and Min readouts and
// the snapshot the picture repaints itself from.
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <array>
#include <charconv>
#include <cmath>

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/CTrendPicture.h"
#include "frontpanel/measure/EngFormat.h"
#include "frontpanel/res/Resource.h"
#include "frontpanel/run/Measurement.h"
#include "frontpanel/run/TrendScale.h"

namespace frontpanel::run {

using namespace frontpanel::res;

void Measurement::DrawTrend() {
  CTrendPicture& picture = m_panel.TrendPicture();
  const int width = picture.width();
  const int height = picture.height();
  QPixmap canvas(picture.size());
  QPainter painter(&canvas);
  painter.drawPixmap(0, 0, picture.Grid());

  const std::span<const double> readings = m_trend.Readings();
  const TrendPlan plan = PlanTrend(readings, m_trend.MaxPoints(), width, height);
  if (plan.drawn) {
    ShowScaleReadout(IDC_MAX_VALUE, plan.maxValue);
    ShowScaleReadout(IDC_MIN_VALUE, plan.minValue);
    // A solid pen of width 0: one pixel wide whatever the mapping, as the platform draws it.
    QPen pen(ui::ColorFromRef(m_panel.m_traceColor));
    pen.setWidth(0);
    painter.setPen(pen);
    ForEachTrendSegment(readings, m_trend.MaxPoints(), plan, [&](const TrendSegment& segment) {
      const DevicePoint from = plan.mapping.ToDevice(segment.from);
      const DevicePoint to = plan.mapping.ToDevice(segment.to);
      painter.drawLine(from.x, from.y, to.x, to.y);
    });
  }
  painter.end();
  picture.SetSnapshot(canvas);
  picture.repaint();
}

void Measurement::ShowScaleReadout(int id, double value) {
  // A scale beyond the double range (readings of 1E+308) has no engineering text; the
  // readout keeps its last one rather than showing a meaningless value.
  if (!std::isfinite(value)) return;
  // "%.30lf", written without the locale: a Qt program runs under the user's LC_NUMERIC,
  // and the readout reads the text back in the "C" notation.
  std::array<char, 400> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 30);
  if (error != std::errc()) return;
  SetReadout(id, measure::FormatEngValue(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())),
                                         m_runFunction));
}

}  // namespace frontpanel::run
