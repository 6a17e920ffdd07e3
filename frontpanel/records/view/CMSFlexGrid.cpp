#include "frontpanel/records/view/CMSFlexGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace frontpanel::records {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kPixelsPerInch = 96;

// The alignment of a cell is kept as the grid's number in this role, so that "general"
// can be told from the alignment it currently resolves to.
constexpr int kAlignmentRole = Qt::UserRole + 1;

int TwipsToPixels(int twips) { return twips * kPixelsPerInch / kTwipsPerInch; }

bool LooksNumeric(const QString& text) {
  bool number = false;
  text.trimmed().toDouble(&number);
  return number;
}

Qt::Alignment QtAlignment(int alignment, const QString& text) {
  if (alignment < flexAlignLeftTop || alignment > flexAlignRightBottom) {
    return (LooksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }
  static constexpr Qt::AlignmentFlag kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static constexpr Qt::AlignmentFlag kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  return kHorizontal[alignment / 3] | kVertical[alignment % 3];
}

void ApplyAlignment(QTableWidgetItem& item) {
  const QVariant stored = item.data(kAlignmentRole);
  const int alignment = stored.isValid() ? stored.toInt() : flexAlignGeneral;
  item.setTextAlignment(QtAlignment(alignment, item.text()));
}

}  // namespace

QTableWidget* CMSFlexGrid::Create(QWidget* parent) {
  auto* table = new QTableWidget(0, kCols - 1, parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSortingEnabled(false);
  table->setWordWrap(false);
  table->setCornerButtonEnabled(false);
  // Fixed row heights: sizing rows to their contents would measure every cell of a page.
  QHeaderView* rowHeader = table->verticalHeader();
  rowHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowHeader->setDefaultSectionSize(table->fontMetrics().height() + 4);
  rowHeader->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->horizontalHeader()->setHighlightSections(false);
  rowHeader->setHighlightSections(false);
  for (int col = 0; col < kCols - 1; ++col) table->setHorizontalHeaderItem(col, new QTableWidgetItem);
  return table;
}

void CMSFlexGrid::SetRows(int rows) { m_table->setRowCount(std::max(rows, 1) - 1); }

int CMSFlexGrid::GetRows() const { return m_table->rowCount() + 1; }

QTableWidgetItem* CMSFlexGrid::CellItem(int row, int col) const {
  if (row < 0 || col < 0 || row >= GetRows() || col >= kCols || (row == 0 && col == 0)) return nullptr;
  if (row == 0) return m_table->horizontalHeaderItem(col - 1);
  if (col == 0) return m_table->verticalHeaderItem(row - 1);
  return m_table->item(row - 1, col - 1);
}

QTableWidgetItem* CMSFlexGrid::MakeCellItem(int row, int col) {
  if (QTableWidgetItem* item = CellItem(row, col)) return item;
  if (row <= 0 || row >= GetRows() || col < 0 || col >= kCols) return nullptr;
  auto* item = new QTableWidgetItem;
  if (col == 0) {
    m_table->setVerticalHeaderItem(row - 1, item);
  } else {
    m_table->setItem(row - 1, col - 1, item);
  }
  return item;
}

void CMSFlexGrid::SetText(const std::string& text) {
  if (QTableWidgetItem* item = MakeCellItem(m_row, m_col)) {
    item->setText(QString::fromStdString(text));
    // The header row keeps the table's centred captions until an alignment is set.
    if (m_row != 0 || item->data(kAlignmentRole).isValid()) ApplyAlignment(*item);
  }
}

void CMSFlexGrid::SetCellAlignment(int alignment) {
  if (QTableWidgetItem* item = MakeCellItem(m_row, m_col)) {
    item->setData(kAlignmentRole, alignment);
    ApplyAlignment(*item);
  }
}

int CMSFlexGrid::GetCellAlignment() const {
  const QTableWidgetItem* item = CellItem(m_row, m_col);
  const QVariant stored = item != nullptr ? item->data(kAlignmentRole) : QVariant();
  return stored.isValid() ? stored.toInt() : flexAlignGeneral;
}

std::string CMSFlexGrid::GetTextMatrix(int row, int col) const {
  const QTableWidgetItem* item = CellItem(row, col);
  return item != nullptr ? item->text().toStdString() : std::string();
}

void CMSFlexGrid::SetColWidth(int col, int twips) {
  if (col < 0 || col >= kCols) return;
  m_colTwips[static_cast<std::size_t>(col)] = twips;
  const int pixels = TwipsToPixels(twips);
  if (col == 0) {
    m_table->verticalHeader()->setFixedWidth(pixels);
  } else {
    m_table->setColumnWidth(col - 1, pixels);
  }
}

int CMSFlexGrid::GetColWidth(int col) const {
  return col >= 0 && col < kCols ? m_colTwips[static_cast<std::size_t>(col)] : 0;
}

void CMSFlexGrid::SetRedraw(bool redraw) { m_table->setUpdatesEnabled(redraw); }

}  // namespace frontpanel::records
