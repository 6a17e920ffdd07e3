#include "office/libreoffice/excel/CalcChartData.h"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <variant>

#include <com/sun/star/beans/XPropertySet.hpp>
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

// The formula with its bare names that `isLocal` to `sheet` qualified by it.
template <typename IsLocal>
formula::ExpressionPtr Qualified(const formula::ExpressionPtr& expression, const IsLocal& isLocal, const std::string& sheet) {
  if (!expression) return expression;
  const auto make = [](auto node) { return std::make_shared<const formula::Expression>(formula::Expression{std::move(node)}); };
  return std::visit(
      [&](const auto& node) -> formula::ExpressionPtr {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::NameNode>) {
          return !node.sheet && isLocal(node.name) ? make(formula::NameNode{sheet, node.name}) : expression;
        } else if constexpr (std::is_same_v<Node, formula::FunctionNode>) {
          formula::FunctionNode copy{node.name, {}};
          for (const auto& argument : node.arguments) copy.arguments.push_back(Qualified(argument, isLocal, sheet));
          return make(std::move(copy));
        } else if constexpr (std::is_same_v<Node, formula::UnaryNode>) {
          return make(formula::UnaryNode{node.op, Qualified(node.operand, isLocal, sheet)});
        } else if constexpr (std::is_same_v<Node, formula::BinaryNode>) {
          return make(formula::BinaryNode{node.op, Qualified(node.left, isLocal, sheet), Qualified(node.right, isLocal, sheet)});
        } else {
          return expression;
        }
      },
      expression->node);
}

// The document seen by the evaluator: cells and names straight from Calc.
class CalcContext final : public formula::EvaluationContext {
 public:
  using Names = std::map<std::pair<std::int32_t, std::string>, formula::ExpressionPtr>;

  CalcContext(const Reference<css::sheet::XSpreadsheetDocument>& document,
              const Reference<css::container::XIndexAccess>& sheets, const std::vector<std::string>& sheetNames,
              const CalcFormulas& formulas, std::set<CalcChartData::Cell>& cellsRead, Names& names)
      : m_document(document),
        m_sheets(sheets),
        m_sheetNames(sheetNames),
        m_formulas(formulas),
        m_cellsRead(cellsRead),
        m_names(names) {}

  std::optional<std::int32_t> FindSheet(std::string_view name) const override {
    for (std::size_t i = 0; i < m_sheetNames.size(); ++i) {
      if (office::excel::detail::SameName(m_sheetNames[i], name)) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
  }

  Value CellValue(std::int32_t sheet, formula::CellPosition position) override {
    m_cellsRead.emplace(m_sheetNames.at(static_cast<std::size_t>(sheet)), position.row, position.column);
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

  // A sheet's own names first, then the document's, as Excel looks them up, in any letter
  // case: Calc keeps a name used before it was defined in the case it was written in.
  formula::ExpressionPtr Name(std::int32_t sheet, std::string_view name) const override {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto known = m_names.find({sheet, key});
    if (known != m_names.end()) return known->second;
    return m_names[{sheet, key}] = NameFromCalc(sheet, name);
  }

 private:
  formula::ExpressionPtr NameFromCalc(std::int32_t sheet, std::string_view name) const {
    const Reference<css::beans::XPropertySet> owners[] = {
        Reference<css::beans::XPropertySet>(SheetAt(sheet), UNO_QUERY_THROW),
        Reference<css::beans::XPropertySet>(m_document, UNO_QUERY_THROW)};
    for (const auto& owner : owners) {
      const Reference<css::sheet::XNamedRanges> names(owner->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
      const auto all = names->getElementNames();
      const auto found = std::find_if(all.begin(), all.end(), [&](const rtl::OUString& defined) {
        return office::excel::detail::SameName(FromUno(defined), name);
      });
      if (found == all.end()) continue;
      const Reference<css::sheet::XFormulaTokens> tokens(names->getByName(*found), UNO_QUERY_THROW);
      const std::string text = m_formulas.Print(tokens->getTokens(), formula::Notation::A1, {1, 1}, sheet);
      const formula::ExpressionPtr parsed = formula::ParseFormula(text, formula::Notation::A1, {1, 1});
      // Calc prints the names a local name uses without their sheet; our evaluator would
      // look them up on the sheet of the formula using the name, so they get it back.
      if (owner != owners[0]) return parsed;
      const auto locals = all;
      return Qualified(parsed, [&](const std::string& used) {
        return std::any_of(locals.begin(), locals.end(),
                           [&](const rtl::OUString& local) { return office::excel::detail::SameName(FromUno(local), used); });
      }, m_sheetNames.at(static_cast<std::size_t>(sheet)));
    }
    return nullptr;
  }

  Reference<css::sheet::XSpreadsheet> SheetAt(std::int32_t sheet) const {
    return Reference<css::sheet::XSpreadsheet>(m_sheets->getByIndex(sheet), UNO_QUERY_THROW);
  }

  const Reference<css::sheet::XSpreadsheetDocument>& m_document;
  const Reference<css::container::XIndexAccess>& m_sheets;
  const std::vector<std::string>& m_sheetNames;
  const CalcFormulas& m_formulas;
  std::set<CalcChartData::Cell>& m_cellsRead;
  Names& m_names;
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

CalcChartData::CalcChartData(const Reference<css::sheet::XSpreadsheetDocument>& document, const CalcFormulas& formulas)
    : m_document(document), m_sheets(document->getSheets(), UNO_QUERY_THROW), m_formulas(formulas) {
  // In sheet order, as the spreadsheets' names come.
  for (const auto& name : document->getSheets()->getElementNames()) m_sheetNames.push_back(FromUno(name));
}

std::optional<formula::Area> CalcChartData::AreaOf(const std::string& r1c1) {
  CalcContext context(m_document, m_sheets, m_sheetNames, m_formulas, m_cellsRead, m_names);
  const Value value = formula::Evaluate(*formula::ParseFormula(r1c1, formula::Notation::R1C1), 0, {1, 1}, context, true);
  if (const formula::Area* area = value.Reference()) return *area;
  return std::nullopt;
}

Value CalcChartData::ValueOf(const std::string& r1c1) {
  CalcContext context(m_document, m_sheets, m_sheetNames, m_formulas, m_cellsRead, m_names);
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
