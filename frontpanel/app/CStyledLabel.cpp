#include "frontpanel/app/CStyledLabel.h"

#include <QPainter>

#include "ui/DialogUnits.h"

namespace frontpanel {

CStyledLabel::CStyledLabel(QWidget* parent) : QLabel(parent) {}

void CStyledLabel::SetLabelFont(const std::string& faceName, int height, ui::Colorref textColor,
                                std::uint32_t flags) {
  m_faceName = faceName;
  m_height = height;
  m_textColor = textColor;
  if (flags & kBold) m_bold = true;
  if (flags & kItalic) m_italic = true;
  if (flags & kUnderline) m_underline = true;
  if (flags & kStrikeOut) m_strikeOut = true;
  if (flags & kAntialias) m_antialias = true;
  if (flags & kCentre) {
    m_alignment = Alignment::Centre;
  } else if (flags & kRight) {
    m_alignment = Alignment::Right;
  } else {
    m_alignment = Alignment::Left;
  }
}

void CStyledLabel::SetOwnBackground(ui::Colorref color) {
  m_ownBackground = true;
  m_backgroundColor = color;
}

QFont CStyledLabel::PaintFont() const {
  QFont font = ui::MakeCellHeightFont(m_faceName, m_height);
  font.setWeight(m_bold ? QFont::Black : QFont::Normal);
  font.setItalic(m_italic);
  font.setUnderline(m_underline);
  font.setStrikeOut(m_strikeOut);
  font.setStyleStrategy(m_antialias ? QFont::PreferAntialias : QFont::PreferDefault);
  return font;
}

void CStyledLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, m_ownBackground ? ui::ColorFromRef(m_backgroundColor)
                                         : ui::GetSysColor(ui::COLOR_BTNFACE, palette()));
  painter.setPen(ui::ColorFromRef(m_textColor));
  painter.setFont(PaintFont());
  int alignment = Qt::AlignLeft;
  if (m_alignment == Alignment::Centre) alignment = Qt::AlignHCenter;
  if (m_alignment == Alignment::Right) alignment = Qt::AlignRight;
  // The window text as it is: no mnemonic underlines, words wrapped at the edge.
  painter.drawText(area, alignment | Qt::AlignTop | Qt::TextWordWrap, text());
}

}  // namespace frontpanel
