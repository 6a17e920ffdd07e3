// OnDraw and OnSliderDraw: the record's readings as a line over the chart picture, and
// the marker on the reading under the slider.
#include <QLabel>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <optional>
#include <string>

#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/measure/CNumbers.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/chart/CChartRecordDlg.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "frontpanel/records/chart/ChartReadings.h"
#include "jet/Error.h"
#include "ui/WaitCursor.h"

namespace frontpanel::records {

namespace {

using controls::LoadUiText;

constexpr const char* kNoReadingsText = "This record holds no readings, so there is nothing to draw.";

}  // namespace

void CChartRecordDlg::StopDrawing() { EnableItem(IDC_CHART_CLEAR, true); }

void CChartRecordDlg::OnDraw() {
  const std::int64_t count = measure::ParseAtoi(m_countText);
  const ui::WaitCursor wait;
  EnableItem(IDC_CHART_CLEAR, false);
  if (!EnterFolder()) {
    StopDrawing();
    return;
  }
  TakeTexts();
  m_drawn = false;

  const RangeChoice choice = ChooseRange(IsDlgButtonChecked(IDC_CHART_ALL), m_fromText, m_toText, count);
  if (choice.problem != RangeProblem::None) {
    const bool input = choice.problem == RangeProblem::InputError;
    m_prompter.MessageBox(input ? LoadUiText(766, "Input Data Error! Please re-enter.")
                                : LoadUiText(767, "Over-range! Please re-enter."),
                          "ERROR", sys::MB_OK | sys::MB_ICONERROR);
    StopDrawing();
    return;
  }

  const std::string path = RecordFilePath(m_folder, m_recordNumber);
  QLabel& picture = Picture();
  // Drawn over the picture as last kept, not over a marker the slider left on it.
  if (!m_imageDC.isNull()) picture.setPixmap(m_imageDC);
  QPixmap canvas = picture.pixmap();
  try {
    // First pass: the extremes and the number of readings really there.
    const ReadingExtremes extremes = ScanExtremes(m_engine.Dao(), path, choice.range);
    if (extremes.count == 0) {
      m_prompter.MessageBox(kNoReadingsText, g_strAppTitle, sys::MB_OK | sys::MB_ICONINFORMATION);
      StopDrawing();
      return;
    }
    const ChartRange drawn{choice.range.first, choice.range.first + extremes.count - 1};
    const double spread = extremes.maxValue - extremes.minValue;
    const double scale = ChartScaleFor(spread);
    const run::AnisotropicMapping mapping = ChartMapping(drawn.Segments(), spread, scale, canvas.width(), canvas.height());
    SetSliderRange(IDC_CHART_SLIDER, 0, static_cast<int>(drawn.Segments()));

    // Second pass: one segment of a one-pixel pen from each reading to the next.
    QPainter painter(&canvas);
    QPen pen(ui::ColorFromRef(m_chartColor));
    pen.setWidth(0);
    painter.setPen(pen);
    run::DevicePoint previous;
    ForEachReading(m_engine.Dao(), path, drawn, [&](std::int64_t index, double value) {
      const run::DevicePoint point = mapping.ToDevice(ChartPoint(index, value, extremes.first, scale));
      if (index > 0) painter.drawLine(previous.x, previous.y, point.x, point.y);
      previous = point;
    });
    if (drawn.Segments() == 0) painter.drawPoint(previous.x, previous.y);  // a single reading
    painter.end();

    m_maxValue = extremes.maxValue;
    m_minValue = extremes.minValue;
    m_scale = scale;
    m_drawnPath = path;
    m_drawnRange = drawn;
    m_drawnFirst = extremes.first;
    m_drawnMapping = mapping;
  } catch (const jet::Error& error) {
    // The picture keeps what it showed before; the half-drawn line is dropped.
    ShowEngineError("Drawing the record", path, error.what());
    StopDrawing();
    return;
  }
  picture.setPixmap(canvas);
  StopDrawing();
  m_drawn = true;
  TakeSnapshot();
  // The slider's own repaint would mark its reading; here the new chart shows it at once.
  OnSliderDraw();
}

void CChartRecordDlg::OnSliderDraw() {
  TakeTexts();
  if (!m_drawn) return;
  RestoreChart();
  const std::int64_t pos = std::clamp<std::int64_t>(GetSliderPos(IDC_CHART_SLIDER), 0, m_drawnRange.Segments());

  std::optional<MarkedReading> marked;
  try {
    marked = ReadMarkedReading(m_engine.Dao(), m_drawnPath, m_drawnRange.first - 1 + pos);
  } catch (const jet::Error& error) {
    ShowEngineError("Reading the marked reading", m_drawnPath, error.what());
    return;
  }
  if (!marked) return;
  m_indexText = std::to_string(marked->position);
  m_valueText = measure::FormatFixed(marked->value, 15);
  m_dateText = marked->date ? FormatRecordDate(*marked->date) : std::string();

  // The marker sits on the reading's point of the line: a white frame round a black box.
  QPixmap canvas = Picture().pixmap();
  const run::DevicePoint centre = m_drawnMapping.ToDevice(
      ChartPoint(marked->position - m_drawnRange.first, marked->value, m_drawnFirst, m_scale));
  const MarkerBox box = MarkerBoxAt(centre, canvas.width());
  QPainter painter(&canvas);
  painter.setPen(QPen(Qt::white, 0));
  painter.setBrush(Qt::black);
  painter.drawRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1);
  painter.end();
  Picture().setPixmap(canvas);

  SetDlgItemText(IDC_CHART_POSITION, m_indexText);
  SetDlgItemText(IDC_CHART_DATE, m_dateText);
  SetDlgItemText(IDC_CHART_VALUE, m_valueText);
}

}  // namespace frontpanel::records
