#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include "office/formula/Value.h"
#include "office/libreoffice/excel/CalcFormulas.h"

namespace office::libreoffice::excel {

// What a series' source formula ("=Sheet1!CtryAxis", "=Sheet1!R1C2", kept in R1C1 as the
// embedded engine keeps it) stands for now. Calc cannot plot a named formula (an OFFSET
// window gives an empty series), so the formula is worked out by our own evaluator over
// the document's cells and names: the cells are read from Calc (formula cells as Calc
// computed them), the names' formulas come from Calc's tokens. Only reads, so it is safe
// from a listener that a write just called. Use inside UnoSession::Call.
class CalcChartData {
 public:
  // `formulas` of the same document, made once: making the parsers costs several calls.
  CalcChartData(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& document, const CalcFormulas& formulas);

  // The cells the formula refers to now; nothing for a constant or an error.
  std::optional<formula::Area> AreaOf(const std::string& r1c1);
  // The formula's value as one value (a series' shown name).
  formula::Value ValueOf(const std::string& r1c1);
  // The area in Calc's range notation, "$Sheet1.$B$17:$B$36", as chart data take it.
  std::string RangeText(const formula::Area& area) const;

  // The cells whose values the formulas worked out so far depend on (the count cells of
  // a window), by sheet name, row and column: where a change can move a series.
  using Cell = std::tuple<std::string, std::int32_t, std::int32_t>;
  const std::set<Cell>& CellsRead() const { return m_cellsRead; }

 private:
  css::uno::Reference<css::sheet::XSpreadsheetDocument> m_document;
  css::uno::Reference<css::container::XIndexAccess> m_sheets;
  std::vector<std::string> m_sheetNames;
  const CalcFormulas& m_formulas;
  std::set<Cell> m_cellsRead;
  // Names read from Calc, by their upper-case name and sheet: a window's formula uses its
  // count names several times.
  std::map<std::pair<std::int32_t, std::string>, formula::ExpressionPtr> m_names;
};

}  // namespace office::libreoffice::excel
