#pragma once

#include <QLabel>

#include <cstdint>
#include <string>

#include "ui/SystemColors.h"

namespace frontpanel {

// A static text drawn entirely by the program: its own font face, cell height, weight
// and styles, text colour, alignment and, optionally, its own background. Used for the
// big readouts of the panel and the title of the About box.
class CStyledLabel : public QLabel {
  Q_OBJECT

 public:
  // Style bits of SetLabelFont.
  static constexpr std::uint32_t kBold = 0x01;
  static constexpr std::uint32_t kItalic = 0x02;
  static constexpr std::uint32_t kUnderline = 0x04;
  static constexpr std::uint32_t kStrikeOut = 0x08;
  static constexpr std::uint32_t kAntialias = 0x10;
  static constexpr std::uint32_t kCentre = 0x20;
  static constexpr std::uint32_t kRight = 0x80;

  enum class Alignment { Left, Centre, Right };

  explicit CStyledLabel(QWidget* parent = nullptr);

  // Stores face, height and colour; each style bit only switches its style on (a clear
  // bit leaves it as it was); the alignment is always set anew: centre, else right, else
  // left. Nothing is repainted here: the next paint shows the new look.
  void SetLabelFont(const std::string& faceName, int height, ui::Colorref textColor, std::uint32_t flags);
  // Fill with this colour instead of the button face.
  void SetOwnBackground(ui::Colorref color);

  bool IsBold() const { return m_bold; }
  bool IsItalic() const { return m_italic; }
  bool IsUnderline() const { return m_underline; }
  bool IsStrikeOut() const { return m_strikeOut; }
  bool IsAntialias() const { return m_antialias; }
  bool HasOwnBackground() const { return m_ownBackground; }
  Alignment GetAlignment() const { return m_alignment; }
  const std::string& FaceName() const { return m_faceName; }
  int Height() const { return m_height; }
  ui::Colorref TextColor() const { return m_textColor; }

  // The font a paint draws with: cell height, weight 900 or 400, the styles, quality.
  QFont PaintFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_bold = false;
  bool m_italic = false;
  bool m_underline = false;
  bool m_strikeOut = false;
  bool m_antialias = false;
  bool m_ownBackground = false;
  Alignment m_alignment = Alignment::Left;
  std::string m_faceName = "MS Sans Serif";
  ui::Colorref m_textColor = 0;
  ui::Colorref m_backgroundColor = 0;
  int m_height = 8;
};

}  // namespace frontpanel
