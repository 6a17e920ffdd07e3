#include "office/libreoffice/excel/CalcChartData.h"

#include <cctype>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include "office/excel/ProfileSupport.h"
#include "office/formula/Evaluator.h"
#include "office/formula/Parser.h"
#include "office/libreoffice/UnoRuntime.h"

namespace office::libreoffice::excel {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using formula::Value;

// What a formula cell's FormulaResultType2 says of a text result (com.sun.star.sheet.FormulaResult.STRING).
constexpr sal_Int32 kTextResult = 2;

// The document seen by the evaluator: cells and names straight from Calc.
class CalcContext final : public formula::EvaluationContext {
 public:
  CalcContext(const Reference<css::sheet::XSpreadsheetDocument>& document,
              const Reference<css::container::XIndexAccess>& sheets, const std::vector<std::string>& sheetNames,
              const CalcFormulas& formulas)
      : m_document(document), m_sheets(sheets), m_sheetNames(sheetNames), m_formulas(formulas) {}

  std::optional<std::int32_t> FindSheet(std::string_view name) const override {
    for (std::size_t i = 0; i < m_sheetNames.size(); ++i) {
      if (office::excel::detail::SameName(m_sheetNames[i], name)) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
  }

  Value CellValue(std::int32_t sheet, formula::CellPosition position) override {
    const Reference<css::table::XCell> cell =
        SheetAt(sheet)->getCellByPosition(position.column - 1, position.row - 1);
    switch (cell->getType()) {
      case css::table::CellContentType_EMPTY: return Value();
      case css::table::CellContentType_TEXT:
        return Value(FromUno(Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString()));
      case css::table::CellContentType_FORMULA: {
        if (cell->getError() != 0) return Value(formula::ErrorValue::Value);
        sal_Int32 result = 0;
        Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>= result;
        if (result == kTextResult) return Value(FromUno(Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString()));
        return Value(cell->getValue());
      }
      default: return Value(cell->getValue());
    }
  }

  // A sheet's own names first, then the document's, as Excel looks them up.
  formula::ExpressionPtr Name(std::int32_t sheet, std::string_view name) const override {
    const Reference<css::beans::XPropertySet> owners[] = {
        Reference<css::beans::XPropertySet>(SheetAt(sheet), UNO_QUERY_THROW),
        Reference<css::beans::XPropertySet>(m_document, UNO_QUERY_THROW)};
    for (const auto& owner : owners) {
      const Reference<css::sheet::XNamedRanges> names(owner->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
      if (!names->hasByName(ToUno(name))) continue;
      const Reference<css::sheet::XFormulaTokens> tokens(names->getByName(ToUno(name)), UNO_QUERY_THROW);
      const std::string text = m_formulas.Print(tokens->getTokens(), formula::Notation::A1, {1, 1}, sheet);
      return formula::ParseFormula(text, formula::Notation::A1, {1, 1});
    }
    return nullptr;
  }

 private:
  Reference<css::sheet::XSpreadsheet> SheetAt(std::int32_t sheet) const {
    return Reference<css::sheet::XSpreadsheet>(m_sheets->getByIndex(sheet), UNO_QUERY_THROW);
  }

  const Reference<css::sheet::XSpreadsheetDocument>& m_document;
  const Reference<css::container::XIndexAccess>& m_sheets;
  const std::vector<std::string>& m_sheetNames;
  const CalcFormulas& m_formulas;
};

// Calc quotes a sheet name that is not a plain word, doubling its quotes.
std::string SheetInRange(const std::string& name) {
  bool plain = !name.empty();
  for (const char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (plain) return name;
  std::string quoted = "'";
  for (const char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CalcChartData::CalcChartData(const Reference<css::sheet::XSpreadsheetDocument>& document)
    : m_document(document), m_sheets(document->getSheets(), UNO_QUERY_THROW), m_formulas(document) {
  for (sal_Int32 i = 0; i < m_sheets->getCount(); ++i) {
    m_sheetNames.push_back(FromUno(Reference<css::container::XNamed>(m_sheets->getByIndex(i), UNO_QUERY_THROW)->getName()));
  }
}

std::optional<formula::Area> CalcChartData::AreaOf(const std::string& r1c1) {
  CalcContext context(m_document, m_sheets, m_sheetNames, m_formulas);
  const Value value = formula::Evaluate(*formula::ParseFormula(r1c1, formula::Notation::R1C1), 0, {1, 1}, context, true);
  if (const formula::Area* area = value.Reference()) return *area;
  return std::nullopt;
}

Value CalcChartData::ValueOf(const std::string& r1c1) {
  CalcContext context(m_document, m_sheets, m_sheetNames, m_formulas);
  return formula::Evaluate(*formula::ParseFormula(r1c1, formula::Notation::R1C1), 0, {1, 1}, context);
}

std::string CalcChartData::RangeText(const formula::Area& area) const {
  const std::string sheet = "$" + SheetInRange(m_sheetNames.at(static_cast<std::size_t>(area.sheet))) + ".";
  const auto cell = [](const formula::CellPosition& at) {
    return "$" + formula::ColumnLetters(at.column) + "$" + std::to_string(at.row);
  };
  return area.first == area.last ? sheet + cell(area.first) : sheet + cell(area.first) + ":" + cell(area.last);
}

}  // namespace office::libreoffice::excel
