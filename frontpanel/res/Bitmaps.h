#pragma once

#include <QIcon>
#include <QPixmap>

namespace frontpanel::res {

// The panel's pictures, drawn by the program at their fixed sizes.

// Bitmap 169: 470 x 272 pixels, white with a light-grey grid of 10 x 10 cells whose
// outer lines are the picture's edges.
QPixmap GridBitmap();
inline constexpr int kGridWidth = 470;
inline constexpr int kGridHeight = 272;
inline constexpr int kGridCells = 10;
inline const QColor kGridLineColor{192, 192, 192};

// Bitmap 170: 12 x 19 pixels, a red triangle pointing right on a clear background.
QPixmap MarkerBitmap();

// Bitmap by resource number (169, 170); an empty pixmap for any other.
QPixmap LoadBitmap(int resource);

// 16 x 16 tool-bar images: START a blue triangle pointing right, STOP a blue square,
// About a blue circle with a white "i".
QIcon StartIcon();
QIcon StopIcon();
QIcon AboutIcon();

// Icon 128, the program's icon (a small counter face), in 16 and 32 pixels.
QIcon ProgramIcon();

}  // namespace frontpanel::res
