#pragma once

#include <array>
#include <string>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace frontpanel::records {

// Cell alignments of the grid, with the numbers the grid's CellAlignment property uses.
enum FlexAlignment : int {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9,  // numbers right, other texts left, both centred vertically
};

// The record grid, addressed the way the dialog's behaviour speaks of it: a number of
// rows (the header row 0 included), a current cell chosen by Row and Col, its Text and
// CellAlignment, and column widths in twips. Row 0 and column 0 are fixed: they are the
// table's own header row and header column, so they stay in view while the data scroll.
//
//   grid.SetRows(3);                      // header + 2 data rows
//   grid.SetRow(1); grid.SetCol(2); grid.SetText("14 : 03 : 22");
//   grid.SetCellAlignment(flexAlignLeftCenter);
class CMSFlexGrid {
 public:
  static constexpr int kCols = 3;

  // The table widget the layout places for the grid.
  static QTableWidget* Create(QWidget* parent);

  void Attach(QTableWidget* table) { m_table = table; }
  QTableWidget* Table() const { return m_table; }

  void SetRows(int rows);  // at least 1: the header row always stays
  int GetRows() const;
  void SetRow(int row) { m_row = row; }
  int GetRow() const { return m_row; }
  void SetCol(int col) { m_col = col; }
  int GetCol() const { return m_col; }

  // Text and alignment of the current cell; a cell outside the grid reads as empty.
  void SetText(const std::string& text);
  std::string GetText() const { return GetTextMatrix(m_row, m_col); }
  void SetCellAlignment(int alignment);
  int GetCellAlignment() const;
  std::string GetTextMatrix(int row, int col) const;

  // Widths in twips (1/1440 inch), shown at 96 dots per inch: 800 twips are 53 pixels.
  // A width reads back as it was set; 0 until then.
  void SetColWidth(int col, int twips);
  int GetColWidth(int col) const;

  // Off while many cells are filled, so the table repaints once at the end.
  void SetRedraw(bool redraw);

 private:
  QTableWidgetItem* CellItem(int row, int col) const;
  QTableWidgetItem* MakeCellItem(int row, int col);

  QTableWidget* m_table = nullptr;
  int m_row = 0;
  int m_col = 0;
  std::array<int, kCols> m_colTwips{};
};

}  // namespace frontpanel::records
