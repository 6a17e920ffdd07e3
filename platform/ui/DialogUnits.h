#pragma once

#include <QFont>
#include <QRect>

#include <string>
#include <string_view>

namespace ui {

// The font a dialog template names, e.g. {"Times New Roman", 10}.
struct DialogFont {
  std::string faceName;
  int pointSize = 8;
};

// Horizontal and vertical dialog base units in pixels: a dialog unit is a quarter of the
// average character width and an eighth of the character height of the dialog font.
struct BaseUnits {
  int cx = 0;
  int cy = 0;

  friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

// The layouts were drawn on a 96-dpi screen; sizing every font in pixels at that density
// keeps the panel the same size whatever the screen (or the off-screen platform) reports.
inline constexpr int kLayoutDpi = 96;

// (number * numerator) / denominator computed in 64 bits and rounded half away from zero,
// as the Windows MulDiv; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

// The free font installed in place of a Windows face: Times New Roman -> Liberation
// Serif, MS Sans Serif and Arial -> Liberation Sans, Verdana -> DejaVu Sans, Courier New
// -> Liberation Mono. Other names are returned unchanged.
std::string ResolveFontFamily(std::string_view faceName);

// The Qt font of a Windows face at a point size (pixel size = MulDiv(points, 96, 72), the
// character height Windows asks for with a negative LOGFONT height).
QFont MakeDialogFont(const DialogFont& font);

// The largest font of a face whose cell height (ascent + descent) is at most `cellHeight`
// pixels, as a positive LOGFONT height asks for (an outline font does not reach every
// cell height: the rounded ascent and descent may jump by two).
QFont MakeCellHeightFont(std::string_view faceName, int cellHeight);

// Base units of a font the way Windows computes them: cx = width of "A".."Z""a".."z"
// divided by 52, rounded; cy = the font's cell height, with ascent and descent each
// rounded to whole pixels as the text metrics of a scaled outline font are.
BaseUnits DialogBaseUnits(const QFont& font);

// Dialog units to pixels: x = MulDiv(dlu, cx, 4), y = MulDiv(dlu, cy, 8).
int DluToPixelsX(int dlu, BaseUnits units);
int DluToPixelsY(int dlu, BaseUnits units);
// A rectangle in dialog units (x, y, width, height) to client pixels, each of the four
// converted on its own as the dialog manager does when it creates a template's controls.
QRect DluRectToPixels(int x, int y, int width, int height, BaseUnits units);

}  // namespace ui
