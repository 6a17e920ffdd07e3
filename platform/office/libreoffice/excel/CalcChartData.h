#pragma once

#include <optional>
#include <string>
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
  explicit CalcChartData(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& document);

  // The cells the formula refers to now; nothing for a constant or an error.
  std::optional<formula::Area> AreaOf(const std::string& r1c1);
  // The formula's value as one value (a series' shown name).
  formula::Value ValueOf(const std::string& r1c1);
  // The area in Calc's range notation, "$Sheet1.$B$17:$B$36", as chart data take it.
  std::string RangeText(const formula::Area& area) const;

 private:
  css::uno::Reference<css::sheet::XSpreadsheetDocument> m_document;
  css::uno::Reference<css::container::XIndexAccess> m_sheets;
  std::vector<std::string> m_sheetNames;
  CalcFormulas m_formulas;
};

}  // namespace office::libreoffice::excel
