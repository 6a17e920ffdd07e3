#include "ui/DialogUnits.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include "QtTestApplication.h"

namespace ui {
namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZeroInSixtyFourBits) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {269, 7, 4, 471},          // 470.75
      {145, 15, 8, 272},         // 271.875
      {10, 96, 72, 13},          // 13.33: a 10-point font is 13 pixels high
      {3, 1, 2, 2},              // 1.5 rounds up
      {-3, 1, 2, -2},            // -1.5 rounds away from zero
      {3, -1, 2, -2},
      {5, 1, 4, 1},              // 1.25
      {2000000000, 2, 4, 1000000000},  // the product needs more than 32 bits
      {7, 3, 0, -1},             // no denominator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(DialogUnitsTest, ConvertsPositionsAndSizesWithTheBaseUnits) {
  struct Case {
    BaseUnits units;
    int x, y, width, height;
    QRect expected;
  };
  const Case cases[] = {
      // Times New Roman 10: the graph picture of the panel, 269 x 145 units.
      {{7, 15}, 48, 34, 269, 145, QRect(84, 64, 471, 272)},
      {{7, 15}, 362, 40, 126, 46, QRect(634, 75, 221, 86)},
      // MS Sans Serif 8 on Windows (6 x 13): a standard 50 x 14 button.
      {{6, 13}, 7, 7, 50, 14, QRect(11, 11, 75, 23)},
      {{6, 13}, 0, 0, 0, 0, QRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DluRectToPixels(c.x, c.y, c.width, c.height, c.units), c.expected)
        << c.x << "," << c.y << "," << c.width << "," << c.height;
  }
}

TEST(DialogFontTest, WindowsFacesResolveToInstalledMetricCompatibleFonts) {
  testsupport::QtApplication();
  struct Case {
    DialogFont font;
    const char* family;
    int pixelSize;
  };
  const Case cases[] = {
      {{"Times New Roman", 10}, "Liberation Serif", 13},
      {{"MS Sans Serif", 8}, "Liberation Sans", 11},
      {{"verdana", 9}, "DejaVu Sans", 12},  // face names are matched without case
      {{"Liberation Mono", 12}, "Liberation Mono", 16},
  };
  for (const Case& c : cases) {
    const QFont font = MakeDialogFont(c.font);
    EXPECT_EQ(font.pixelSize(), c.pixelSize) << c.font.faceName;
    // The font really found on this machine, not just the name asked for.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.font.faceName;
  }
}

TEST(DialogFontTest, TimesNewRomanTenGivesTheWindowsBaseUnits) {
  testsupport::QtApplication();
  // Liberation Serif has the widths and vertical metrics of Times New Roman, so the panel
  // gets the base units Windows gives it (7 x 15), and its 269 x 145-unit graph fits the
  // 470 x 272 grid bitmap drawn for it.
  EXPECT_EQ(DialogBaseUnits(MakeDialogFont({"Times New Roman", 10})), (BaseUnits{7, 15}));
}

TEST(DialogFontTest, CellHeightFontIsTheLargestThatFits) {
  testsupport::QtApplication();
  for (const char* face : {"Verdana", "Times New Roman", "MS Sans Serif"}) {
    for (int cell : {8, 13, 17, 24}) {
      const QFont font = MakeCellHeightFont(face, cell);
      EXPECT_LE(DialogBaseUnits(font).cy, cell) << face << " " << cell;
      EXPECT_GE(DialogBaseUnits(font).cy, cell - 1) << face << " " << cell;
      QFont larger = font;
      larger.setPixelSize(font.pixelSize() + 1);
      EXPECT_GT(DialogBaseUnits(larger).cy, cell) << face << " " << cell;
    }
  }
}

}  // namespace
}  // namespace ui
