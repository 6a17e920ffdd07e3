/*
 * Turns dialog-template measurements into pixels and builds the fonts those measurements depend
 * on. A face name is mapped to a free font, the font is sized in pixels, DialogBaseUnits measures
 * it, and the resulting units scale positions and sizes through MulDiv. The units must come from
 * the font the dialog really uses, since another font's widths would shift the whole layout.
 */
#include "ui/DialogUnits.h"

#include <QFontMetricsF>

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ui {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t magnitude = product < 0 ? -product : product;
  const std::int64_t divisor = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
  // Adding half the divisor to the magnitude and restoring the sign afterwards rounds halves away
  // from zero: 42 / 4 becomes (42 + 2) / 4 = 11, and -42 / 4 becomes -11.
  magnitude = (magnitude + divisor / 2) / divisor;
  const bool negative = (product < 0) != (denominator < 0);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string ResolveFontFamily(std::string_view faceName) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kFaces{{
      {"Times New Roman", "Liberation Serif"},
      {"MS Sans Serif", "Liberation Sans"},
      {"MS Shell Dlg", "Liberation Sans"},
      {"Arial", "Liberation Sans"},
      {"Verdana", "DejaVu Sans"},
      {"Courier New", "Liberation Mono"},
  }};
  for (const auto& [windowsFace, freeFace] : kFaces) {
    if (windowsFace.size() != faceName.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < faceName.size() && same; ++i) {
      // The casts matter because tolower is undefined for negative char values.
      same = std::tolower(static_cast<unsigned char>(windowsFace[i])) ==
             std::tolower(static_cast<unsigned char>(faceName[i]));
    }
    if (same) return std::string(freeFace);
  }
  return std::string(faceName);
}

QFont MakeDialogFont(const DialogFont& font) {
  QFont qfont(QString::fromStdString(ResolveFontFamily(font.faceName)));
  // 10 points become (960 + 36) / 72 = 13 pixels.
  qfont.setPixelSize(MulDiv(font.pointSize, kLayoutDpi, 72));
  return qfont;
}

namespace {

// Ascent and descent are rounded separately, as a scaled outline font reports them.
int CellHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  return static_cast<int>(std::lround(metrics.ascent()) + std::lround(metrics.descent()));
}

}  // namespace

QFont MakeCellHeightFont(std::string_view faceName, int cellHeight) {
  QFont font(QString::fromStdString(ResolveFontFamily(faceName)));
  if (cellHeight <= 0) return font;
  // The em size that gives the cell height: scale from a reference size, then settle the
  // rounding by looking at the neighbours.
  constexpr int kReference = 100;
  font.setPixelSize(kReference);
  const double cellPerEm = QFontMetricsF(font).height() / kReference;
  // The estimate is kept at 1 or more because Qt rejects a pixel size of zero.
  int pixelSize = std::max(1, static_cast<int>(std::lround(cellHeight / cellPerEm)));
  font.setPixelSize(pixelSize);
  while (pixelSize > 1 && CellHeight(font) > cellHeight) font.setPixelSize(--pixelSize);
  while (true) {
    QFont larger = font;
    larger.setPixelSize(pixelSize + 1);
    if (CellHeight(larger) > cellHeight) break;
    font = larger;
    ++pixelSize;
  }
  return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetricsF metrics(font);
  const double width =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The text width is a whole number of pixels on Windows before it is averaged.
  const int total = static_cast<int>(std::lround(width));
  // The +1 before halving rounds the average: a total of 350 gives 350 / 26 = 13, then (13 + 1) /
  // 2 = 7.
  return BaseUnits{(total / 26 + 1) / 2, CellHeight(font)};
}

int DluToPixelsX(int dlu, BaseUnits units) { return MulDiv(dlu, units.cx, 4); }
int DluToPixelsY(int dlu, BaseUnits units) { return MulDiv(dlu, units.cy, 8); }

// Far edges are not converted themselves: with cx = 6, x = 1 and width = 1 both become 2 pixels,
// so the item ends at 4, although 2 units converted at once give 3.
QRect DluRectToPixels(int x, int y, int width, int height, BaseUnits units) {
  return QRect(DluToPixelsX(x, units), DluToPixelsY(y, units), DluToPixelsX(width, units),
               DluToPixelsY(height, units));
}

}  // namespace ui
