#include <cmath>

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XArrayFormulaTokens.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include "automation/Conversion.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/Range.h"
#include "office/excel/RangeAddress.h"
#include "office/excel/RangeValue.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcFormulas.h"
#include "office/libreoffice/excel/CalcNames.h"
#include "office/libreoffice/excel/CalcObjects.h"
#include "office/model/ColumnWidths.h"
#include "office/model/Workbook.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using automation::VarType;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using formula::Area;
using formula::CellPosition;
using office::excel::Args;

constexpr double kHundredthMmPerPoint = 2540.0 / 72.0;
constexpr double kHundredthMmPerPixel = 2540.0 / 96.0;
// Calc's number format type bit for truth values (com.sun.star.util.NumberFormat.LOGICAL).
constexpr sal_Int16 kLogicalFormat = 1024;
// What a formula cell's FormulaResultType2 says of a text result (com.sun.star.sheet.FormulaResult.STRING).
constexpr sal_Int32 kTextResult = 2;

// Calc's error codes of the values Excel has: a formula whose error has no Excel
// counterpart shows #VALUE!, as the nearest Excel has.
formula::ErrorValue ExcelErrorOf(sal_Int32 calcError) {
  switch (calcError) {
    case 521: return formula::ErrorValue::Null;
    case 532: return formula::ErrorValue::DivZero;
    case 524: return formula::ErrorValue::Ref;
    case 525: return formula::ErrorValue::Name;
    case 503: return formula::ErrorValue::Num;
    case 0x7FFF: return formula::ErrorValue::NotAvailable;
    default: return formula::ErrorValue::Value;
  }
}

class Range final : public office::excel::detail::TableObject<Range> {
 public:
  Range(CalcSheetRef sheet, Area area) : m_sheet(std::move(sheet)), m_area(area) {}

  static const automation::DispatchTable<Range>& Table();
  const CalcSheetRef& SheetRef() const { return m_sheet; }
  const Area& Cells() const { return m_area; }

 private:
  UnoSession& Uno() const { return m_sheet.session->Uno(); }
  const Reference<css::sheet::XSpreadsheetDocument>& Document() const {
    return m_sheet.workbook->document.Document();
  }
  Reference<css::sheet::XSpreadsheet> Sheet() const {
    return SheetNamed(*m_sheet.session, *m_sheet.workbook, m_sheet.name);
  }

  // Inside Call: the sheet's position in the workbook, which formula references count from.
  static int SheetIndex(const Reference<css::sheet::XSpreadsheet>& sheet) {
    return Reference<css::sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
  }
  static Reference<css::table::XCell> CellOf(const Reference<css::sheet::XSpreadsheet>& sheet, CellPosition cell) {
    return sheet->getCellByPosition(cell.column - 1, cell.row - 1);
  }
  Reference<css::table::XCellRange> CellsOf(const Reference<css::sheet::XSpreadsheet>& sheet) const {
    return sheet->getCellRangeByPosition(m_area.first.column - 1, m_area.first.row - 1, m_area.last.column - 1,
                                         m_area.last.row - 1);
  }
  template <typename Each>
  void ForEachCell(Each&& each) const {
    for (std::int32_t row = m_area.first.row; row <= m_area.last.row; ++row) {
      for (std::int32_t column = m_area.first.column; column <= m_area.last.column; ++column) each(CellPosition{row, column});
    }
  }

  Reference<css::util::XNumberFormats> Formats() const {
    return Reference<css::util::XNumberFormatsSupplier>(Document(), UNO_QUERY_THROW)->getNumberFormats();
  }
  // The format key of a format code, added to the document's formats when new. Codes are
  // read as en-US writes them, as Excel's NumberFormat (not NumberFormatLocal) takes them.
  sal_Int32 FormatKey(const std::string& code) const {
    const css::lang::Locale english("en", "US", "");
    const Reference<css::util::XNumberFormats> formats = Formats();
    sal_Int32 key = formats->queryKey(ToUno(code), english, false);
    if (key < 0) key = formats->addNew(ToUno(code), english);
    m_sheet.workbook->formatCodes[key] = code;
    return key;
  }
  static sal_Int32 FormatKeyOf(const Reference<css::beans::XPropertySet>& cells) {
    sal_Int32 key = 0;
    cells->getPropertyValue("NumberFormat") >>= key;
    return key;
  }
  std::string FormatCode(sal_Int32 key) const {
    if (const auto given = m_sheet.workbook->formatCodes.find(key); given != m_sheet.workbook->formatCodes.end()) {
      return given->second;
    }
    rtl::OUString code;
    Formats()->getByKey(key)->getPropertyValue("FormatString") >>= code;
    return FromUno(code);
  }

  bool IsTruthFormat(sal_Int32 key) const {
    sal_Int16 type = 0;
    Formats()->getByKey(key)->getPropertyValue("Type") >>= type;
    return (type & kLogicalFormat) != 0;
  }

  // Calc gives a cell the truth-value format of a formula's TRUE or FALSE and keeps it for
  // whatever the cell gets next, which would then read as a truth value too. Excel's truth
  // values leave no format behind: a new formula starts from General, and Calc gives it
  // the truth-value format again if it is one.
  void ForgetTruthFormat(const Reference<css::table::XCell>& cell) const {
    const Reference<css::beans::XPropertySet> properties(cell, UNO_QUERY_THROW);
    if (IsTruthFormat(FormatKeyOf(properties))) properties->setPropertyValue("NumberFormat", Any(sal_Int32{0}));
  }

  // A number as the cell shows it: a truth value or a date when its format says so, as
  // Excel's Value gives them.
  Variant NumberOf(const Reference<css::table::XCell>& cell, double value) const {
    const sal_Int32 key = FormatKeyOf(Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW));
    if (IsTruthFormat(key)) return Variant(value != 0);
    if (office::excel::IsDateFormat(FormatCode(key))) return Variant(automation::Date{value});
    return Variant(value);
  }

  Variant Value() const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    return Uno().Call("reading the value of " + Address(), [&] {
      const Reference<css::table::XCell> cell = CellOf(sheet, m_area.first);
      switch (cell->getType()) {
        case css::table::CellContentType_EMPTY: return Variant();
        case css::table::CellContentType_TEXT:
          return Variant(FromUno(Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString()));
        case css::table::CellContentType_FORMULA: {
          if (const sal_Int32 error = cell->getError(); error != 0) return office::excel::ErrorVariant(ExcelErrorOf(error));
          sal_Int32 result = 0;
          Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>= result;
          if (result == kTextResult) {
            return Variant(FromUno(Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->getString()));
          }
          return NumberOf(cell, cell->getValue());
        }
        default: return NumberOf(cell, cell->getValue());
      }
    });
  }

  // Inside Call. A formula of a multi-cell range is read at its first cell and its tokens
  // go into every cell, which moves relative references along as Excel does.
  void PutCell(const Reference<css::sheet::XSpreadsheet>& sheet, CellPosition position, const Variant& value,
               const CalcFormulas* formulas, std::optional<formula::Notation> notation) const {
    const Reference<css::table::XCell> cell = CellOf(sheet, position);
    switch (value.Type()) {
      case VarType::Empty: cell->setFormula(""); return;
      case VarType::I2:
      case VarType::I4:
      case VarType::R8: cell->setValue(automation::CDbl(value)); return;
      case VarType::Bool: PutTruth(cell, value.AsBool()); return;
      case VarType::Date: {
        const double date = value.AsDate().value;
        cell->setValue(date);
        const Reference<css::beans::XPropertySet> properties(cell, UNO_QUERY_THROW);
        if (FormatCode(FormatKeyOf(properties)) == "General") {
          properties->setPropertyValue("NumberFormat", Any(FormatKey(office::excel::DateFormatFor(date))));
        }
        return;
      }
      case VarType::BStr: {
        const office::excel::TypedText typed = office::excel::ReadTypedText(value.AsString());
        switch (typed.kind) {
          case office::excel::TypedText::Kind::Clear: cell->setFormula(""); return;
          case office::excel::TypedText::Kind::Number: cell->setValue(typed.number); return;
          case office::excel::TypedText::Kind::Boolean: PutTruth(cell, typed.truth); return;
          case office::excel::TypedText::Kind::Text:
            Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->setString(ToUno(typed.text));
            return;
          case office::excel::TypedText::Kind::Formula: break;
        }
        ForgetTruthFormat(cell);
        Reference<css::sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)
            ->setTokens(formulas->Parse(typed.text, notation ? *notation : Notation(typed.text), m_area.first,
                                        SheetIndex(sheet)));
        return;
      }
      // Calc's cells have no error constants, only formulas that fail: storing one would
      // change what Formula gives back, so it is refused rather than imitated.
      case VarType::Error: throw OfficeFailure("a Calc cell cannot hold the error value itself, only a formula giving it");
      default: break;
    }
    throw automation::AutomationError(automation::VbError::TypeMismatch,
                                      "A cell takes numbers, dates, truth values and texts only");
  }

  void PutTruth(const Reference<css::table::XCell>& cell, bool truth) const {
    cell->setValue(truth ? 1 : 0);
    Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->setPropertyValue("NumberFormat", Any(FormatKey("BOOLEAN")));
  }

  formula::Notation Notation(const std::string& text) const { return office::excel::NotationOf(text, m_area.first); }

  // `notation`: FormulaR1C1's puts are R1C1; others decide as the embedded Range does.
  void PutValue(const Variant& value, std::optional<formula::Notation> notation = std::nullopt) const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    Uno().Call("setting the value of " + Address(), [&] {
      std::optional<CalcFormulas> formulas;
      if (value.Type() == VarType::BStr && !value.AsString().empty() && value.AsString().front() == '=') {
        formulas.emplace(Document());
      }
      ForEachCell([&](CellPosition cell) { PutCell(sheet, cell, value, formulas ? &*formulas : nullptr, notation); });
    });
  }

  // Formula or FormulaR1C1 of the first cell, with its '='; a constant as Excel's formula
  // bar shows it.
  Variant FormulaText(formula::Notation notation) const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    const Variant value = Value();
    return Uno().Call("reading the formula of " + Address(), [&] {
      const Reference<css::table::XCell> cell = CellOf(sheet, m_area.first);
      if (cell->getType() == css::table::CellContentType_FORMULA) {
        const CalcFormulas formulas(Document());
        return Variant(formulas.Print(Reference<css::sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)->getTokens(),
                                      notation, m_area.first, SheetIndex(sheet)));
      }
      if (value.Type() == VarType::Bool) return Variant(value.AsBool() ? "TRUE" : "FALSE");
      if (value.Type() == VarType::BStr || value.IsEmpty()) return Variant(automation::CStr(value));
      return Variant(FromUno(cell->getFormula()));
    });
  }

  // Any cell of an array formula gives the array's formula, as Excel's does; other cells
  // their Formula.
  Variant FormulaArray() const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    const std::optional<std::string> array = Uno().Call("reading the array formula of " + Address(), [&] {
      const Reference<css::sheet::XSheetCellCursor> cursor =
          sheet->createCursorByRange(Reference<css::sheet::XSheetCellRange>(CellsOf(sheet), UNO_QUERY_THROW));
      cursor->collapseToCurrentArray();
      const auto tokens = Reference<css::sheet::XArrayFormulaTokens>(cursor, UNO_QUERY_THROW)->getArrayTokens();
      if (!tokens.hasElements()) return std::optional<std::string>();
      const css::table::CellRangeAddress origin =
          Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
      return std::optional<std::string>(CalcFormulas(Document()).Print(
          tokens, formula::Notation::A1, CellPosition{origin.StartRow + 1, origin.StartColumn + 1}, origin.Sheet));
    });
    return array ? Variant(*array) : FormulaText(formula::Notation::A1);
  }

  void PutFormulaArray(const std::string& text) const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    const formula::Notation notation = Notation(text);
    Uno().Call("setting the array formula of " + Address(), [&] {
      const CalcFormulas formulas(Document());
      Reference<css::sheet::XArrayFormulaTokens>(CellsOf(sheet), UNO_QUERY_THROW)
          ->setArrayTokens(formulas.Parse(text, notation, m_area.first, SheetIndex(sheet)));
    });
  }

  // Empty when the cells' formats differ, as Excel's Null.
  Variant NumberFormat() const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    return Uno().Call("reading the number format of " + Address(), [&] {
      const Reference<css::beans::XPropertySet> cells(CellsOf(sheet), UNO_QUERY_THROW);
      const Reference<css::beans::XPropertyState> state(cells, UNO_QUERY_THROW);
      if (state->getPropertyState("NumberFormat") == css::beans::PropertyState_AMBIGUOUS_VALUE) return Variant();
      return Variant(FormatCode(FormatKeyOf(cells)));
    });
  }

  void SetNumberFormat(const std::string& code) const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    Uno().Call("setting the number format of " + Address(), [&] {
      const Reference<css::table::XCellRange> cells = CellsOf(sheet);
      WorkOutFormulas(cells);
      Reference<css::beans::XPropertySet>(cells, UNO_QUERY_THROW)->setPropertyValue("NumberFormat", Any(FormatKey(code)));
    });
  }

  // A formula put on a General cell takes the format of its result when Calc first works it
  // out, over any format given in between (a bin label's own format became that of the
  // label it refers to): the range's formulas are worked out before a format is given.
  void WorkOutFormulas(const Reference<css::table::XCellRange>& cells) const {
    if (m_area.first == m_area.last) {  // one cell (a reading's time stamp): one question
      const Reference<css::table::XCell> cell = cells->getCellByPosition(0, 0);
      if (cell->getType() == css::table::CellContentType_FORMULA) cell->getValue();
      return;
    }
    const Reference<css::sheet::XSheetCellRanges> formulas =
        Reference<css::sheet::XCellRangesQuery>(cells, UNO_QUERY_THROW)->queryContentCells(css::sheet::CellFlags::FORMULA);
    const Reference<css::container::XEnumeration> each = formulas->getCells()->createEnumeration();
    while (each->hasMoreElements()) Reference<css::table::XCell>(each->nextElement(), UNO_QUERY_THROW)->getValue();
  }

  // Rows(n).Top and Columns(n).Left: where Calc puts them, in points; Calc's default row
  // height and column width differ from Excel's, so positions follow the sheet as it is.
  double Position(bool top) const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    return Uno().Call("finding the position of " + Address(), [&] {
      const Reference<css::table::XColumnRowRange> parts(sheet, UNO_QUERY_THROW);
      const Reference<css::container::XIndexAccess> lines =
          top ? Reference<css::container::XIndexAccess>(parts->getRows(), UNO_QUERY_THROW)
              : Reference<css::container::XIndexAccess>(parts->getColumns(), UNO_QUERY_THROW);
      css::awt::Point position;
      Reference<css::beans::XPropertySet>(lines->getByIndex(top ? m_area.first.row - 1 : m_area.first.column - 1),
                                          UNO_QUERY_THROW)
              ->getPropertyValue("Position") >>= position;
      return (top ? position.Y : position.X) / kHundredthMmPerPoint;
    });
  }

  // In Excel's characters, through the whole pixels a width snaps to at 96 pixels an inch;
  // Empty when the columns differ, as Excel's Null.
  Variant ColumnWidth() const {
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    return Uno().Call("reading the column width of " + Address(), [&] {
      const Reference<css::container::XIndexAccess> columns(
          Reference<css::table::XColumnRowRange>(CellsOf(sheet), UNO_QUERY_THROW)->getColumns(), UNO_QUERY_THROW);
      std::optional<std::int32_t> common;
      for (sal_Int32 i = 0; i < columns->getCount(); ++i) {
        sal_Int32 width = 0;
        Reference<css::beans::XPropertySet>(columns->getByIndex(i), UNO_QUERY_THROW)->getPropertyValue("Width") >>= width;
        const auto pixels = static_cast<std::int32_t>(std::lround(width / kHundredthMmPerPixel));
        if (common && *common != pixels) return Variant();
        common = pixels;
      }
      return Variant(model::ColumnWidthOfPixels(*common));
    });
  }

  void SetColumnWidth(double characters) const {
    model::CheckColumnWidth(characters);
    const auto width = static_cast<sal_Int32>(std::lround(model::PixelsOfColumnWidth(characters) * kHundredthMmPerPixel));
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    Uno().Call("setting the column width of " + Address(), [&] {
      Reference<css::beans::XPropertySet>(Reference<css::table::XColumnRowRange>(CellsOf(sheet), UNO_QUERY_THROW)->getColumns(),
                                          UNO_QUERY_THROW)
          ->setPropertyValue("Width", Any(width));
    });
  }

  std::string Address() const { return office::excel::AbsoluteAddress(m_area, m_sheet.session->MaxRows()); }

  Variant Cells(const Variant& rowIndex, const Variant& columnIndex) const {
    if (automation::IsMissing(rowIndex) && automation::IsMissing(columnIndex)) {
      return Variant(MakeCalcRange(m_sheet, m_area));
    }
    std::int64_t row = 0;
    std::int64_t column = 0;
    if (automation::IsMissing(columnIndex)) {
      // Cells(n) counts along the rows of the range, as Excel's does.
      const std::int64_t n = automation::CLng(rowIndex);
      if (n < 1) throw OfficeFailure("Cells(" + std::to_string(n) + ") is before the range's first cell");
      const std::int64_t width = m_area.Columns();
      row = m_area.first.row + (n - 1) / width;
      column = m_area.first.column + (n - 1) % width;
    } else {
      row = std::int64_t{m_area.first.row} - 1 + automation::CLng(rowIndex);
      column = std::int64_t{m_area.first.column} - 1 + automation::CLng(columnIndex);
    }
    if (row < 1 || row > m_sheet.session->MaxRows() || column < 1 || column > model::kMaxColumns) {
      throw OfficeFailure("Cells: the cell lies off the sheet");
    }
    const CellPosition cell{static_cast<std::int32_t>(row), static_cast<std::int32_t>(column)};
    return Variant(MakeCalcRange(m_sheet, Area{0, cell, cell}));
  }

  CalcSheetRef m_sheet;
  Area m_area;
};

const automation::DispatchTable<Range>& Range::Table() {
  static const automation::DispatchTable<Range> table = [] {
    BoundTable<Range> t(office::excel::RangeInterface());
    const auto put = [](Range& r, Args a) {
      r.PutValue(a.back());
      return Variant();
    };
    t.Get("Value", [](Range& r, Args) { return r.Value(); });
    t.Put("Value", put);
    t.Get("Formula", [](Range& r, Args) { return r.FormulaText(formula::Notation::A1); });
    t.Put("Formula", put);
    t.Get("FormulaR1C1", [](Range& r, Args) { return r.FormulaText(formula::Notation::R1C1); });
    t.Put("FormulaR1C1", [](Range& r, Args a) {
      r.PutValue(a.back(), formula::Notation::R1C1);
      return Variant();
    });
    t.Get("FormulaArray", [](Range& r, Args) { return r.FormulaArray(); });
    t.Put("FormulaArray", [](Range& r, Args a) {
      r.PutFormulaArray(automation::CStr(a.back()));
      return Variant();
    });
    t.Get("NumberFormat", [](Range& r, Args) { return r.NumberFormat(); });
    t.Put("NumberFormat", [](Range& r, Args a) {
      r.SetNumberFormat(automation::CStr(a.back()));
      return Variant();
    });
    // Range.Name = "Sheet1!CtrCount": a name local to that sheet (a plain name is the
    // workbook's) referring to these cells absolutely.
    t.Put("Name", [](Range& r, Args a) {
      r.Sheet();
      const CalcNameKey key =
          ReadCalcNameKey(*r.m_sheet.session, *r.m_sheet.workbook, automation::CStr(a.back()), std::nullopt);
      DefineCalcName(*r.m_sheet.session, *r.m_sheet.workbook, key,
                     *office::excel::AbsoluteReference(r.m_sheet.name, r.m_area));
      return Variant();
    });
    t.Get("Name", [](Range& r, Args) {
      r.Sheet();
      const auto key = FindCalcNameOf(*r.m_sheet.session, *r.m_sheet.workbook, r.m_sheet.name, r.m_area);
      if (!key) throw OfficeFailure("No defined name refers to " + r.m_sheet.name + "!" + r.Address());
      return Variant(MakeCalcName(*key, r.m_sheet.session, r.m_sheet.workbook));
    });
    t.Get("Row", [](Range& r, Args) { return Variant(r.m_area.first.row); });
    t.Get("Column", [](Range& r, Args) { return Variant(r.m_area.first.column); });
    t.Get("Top", [](Range& r, Args) { return Variant(r.Position(true)); });
    t.Get("Left", [](Range& r, Args) { return Variant(r.Position(false)); });
    t.Get("ColumnWidth", [](Range& r, Args) { return r.ColumnWidth(); });
    t.Put("ColumnWidth", [](Range& r, Args a) {
      r.SetColumnWidth(automation::CDbl(a.back()));
      return Variant();
    });
    t.Get("Address", [](Range& r, Args) { return Variant(r.Address()); });
    t.Get("Count", [](Range& r, Args) {
      const std::int64_t count = static_cast<std::int64_t>(r.m_area.Rows()) * r.m_area.Columns();
      if (count > std::numeric_limits<std::int32_t>::max()) throw automation::AutomationError(automation::VbError::Overflow);
      return Variant(static_cast<std::int32_t>(count));
    });
    t.Get("Cells", [](Range& r, Args a) { return r.Cells(a[0], a[1]); });
    return std::move(t).Build();
  }();
  return table;
}

}  // namespace

std::optional<Area> AreaOfCalcRange(const Variant& value, const CalcSheetRef& sheet) {
  if (value.Type() != VarType::Dispatch) return std::nullopt;
  const auto* range = dynamic_cast<const Range*>(value.AsObject().get());
  if (range == nullptr) return std::nullopt;
  if (range->SheetRef().workbook != sheet.workbook || !office::excel::detail::SameName(range->SheetRef().name, sheet.name)) {
    throw OfficeFailure("Range: a corner lies on another sheet");
  }
  return range->Cells();
}

std::optional<std::pair<std::string, Area>> AreaOfCalcRangeAnySheet(const Variant& value) {
  if (value.Type() != VarType::Dispatch) return std::nullopt;
  const auto* range = dynamic_cast<const Range*>(value.AsObject().get());
  if (range == nullptr) return std::nullopt;
  return std::make_pair(range->SheetRef().name, range->Cells());
}

automation::ObjectRef MakeCalcRange(CalcSheetRef sheet, Area area) {
  return std::make_shared<Range>(std::move(sheet), area);
}

}  // namespace office::libreoffice::excel
