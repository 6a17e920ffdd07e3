#include "frontpanel/app/CStyledLabel.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "QtTestApplication.h"

namespace frontpanel {
namespace {

using Alignment = CStyledLabel::Alignment;

struct Styles {
  bool bold, italic, underline, strikeOut, antialias;
  Alignment alignment;
  friend bool operator==(const Styles&, const Styles&) = default;
};

Styles StylesOf(const CStyledLabel& label) {
  return {label.IsBold(), label.IsItalic(), label.IsUnderline(), label.IsStrikeOut(), label.IsAntialias(),
          label.GetAlignment()};
}

TEST(CStyledLabelTest, StartsAsAPlainLeftAlignedLabel) {
  testsupport::QtApplication();
  const CStyledLabel label;
  EXPECT_EQ(StylesOf(label), (Styles{false, false, false, false, false, Alignment::Left}));
  EXPECT_EQ(label.FaceName(), "MS Sans Serif");
  EXPECT_EQ(label.Height(), 8);
  EXPECT_EQ(label.TextColor(), 0u);
  EXPECT_FALSE(label.HasOwnBackground());
}

TEST(CStyledLabelTest, StyleBitsOnlySwitchOnAndAlignmentIsAlwaysReset) {
  testsupport::QtApplication();
  struct Case {
    const char* what;
    std::uint32_t first, second;
    Styles expected;
  };
  const Case cases[] = {
      {"the readouts' 0x41", 0x41, 0x41, {true, false, false, false, false, Alignment::Left}},
      {"each bit", 0x1F, 0x00, {true, true, true, true, true, Alignment::Left}},
      {"a clear bit keeps the style", 0x03, 0x04, {true, true, true, false, false, Alignment::Left}},
      {"centre wins over right", 0x00, 0xA0, {false, false, false, false, false, Alignment::Centre}},
      {"right", 0x20, 0x80, {false, false, false, false, false, Alignment::Right}},
      {"no alignment bit resets to left", 0x80, 0x08, {false, false, false, true, false, Alignment::Left}},
  };
  for (const Case& c : cases) {
    CStyledLabel label;
    label.SetLabelFont("Verdana", 17, 0x808000, c.first);
    label.SetLabelFont("Times New Roman", 20, 0x0000FF, c.second);
    EXPECT_EQ(StylesOf(label), c.expected) << c.what;
    EXPECT_EQ(label.FaceName(), "Times New Roman") << c.what;
    EXPECT_EQ(label.Height(), 20) << c.what;
    EXPECT_EQ(label.TextColor(), 0x0000FFu) << c.what;
  }
}

TEST(CStyledLabelTest, PaintFontFollowsTheFields) {
  testsupport::QtApplication();
  CStyledLabel label;
  label.SetLabelFont("Verdana", 17, 0x808000, 0x41);
  QFont font = label.PaintFont();
  EXPECT_EQ(QFontInfo(font).family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(font.weight(), QFont::Black);
  EXPECT_FALSE(font.italic());
  EXPECT_EQ(font.styleStrategy(), QFont::PreferDefault);
  label.SetLabelFont("Verdana", 17, 0x808000, 0x1E);
  font = label.PaintFont();
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_TRUE(font.strikeOut());
  EXPECT_EQ(font.styleStrategy(), QFont::PreferAntialias);
}

TEST(CStyledLabelTest, PaintsBackgroundAndTextInItsColours) {
  testsupport::QtApplication();
  CStyledLabel label;
  label.resize(120, 30);
  label.setText(QStringLiteral("10.0000000012"));
  label.SetLabelFont("Verdana", 17, 0x808000, 0x01);
  QPalette colours = label.palette();
  colours.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30));
  label.setPalette(colours);

  QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixelColor(119, 29), QColor(10, 20, 30));  // button face where no text is
  int textPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) textPixels += image.pixelColor(x, y) == QColor(0, 128, 128);
  }
  EXPECT_GT(textPixels, 20);  // dark cyan: COLORREF 0x808000 is blue 128, green 128

  label.SetOwnBackground(0x00FFFF);  // yellow
  image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixelColor(119, 29), QColor(255, 255, 0));
}

}  // namespace
}  // namespace frontpanel
