#pragma once

#include <QColor>
#include <QPixmap>

namespace frontpanel::records {

// Bitmap 161, the background of the record chart: 584 x 337 pixels, black with a dark
// teal grid of 10 x 10 cells whose outer lines are the picture's edges.
inline constexpr int IDB_CHART_GRID = 161;
inline constexpr int kChartWidth = 584;
inline constexpr int kChartHeight = 337;
inline constexpr int kChartCells = 10;
inline const QColor kChartGridColor{0, 88, 88};

QPixmap ChartGridBitmap();

}  // namespace frontpanel::records
