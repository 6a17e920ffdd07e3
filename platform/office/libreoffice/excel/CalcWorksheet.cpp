/*
 * Answers Excel's Worksheet object and the Worksheets and Sheets collections from a Calc document.
 * A sheet is held as session, workbook and name and is looked up again when used, so no UNO
 * reference outlives a call, and Rename has to change the held name too. The collections read the
 * sheet names afresh each time and turn an index or a name into an object. Select, Rename and Add
 * keep the workbook's activeSheet up to date, which decides where Add puts a sheet by default.
 * Range, Cells, Rows and Columns all end in one Area given to MakeCalcRange.
 */
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>

#include "automation/Conversion.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/RangeAddress.h"
#include "office/excel/WorkbookSheetObjects.h"
#include "office/excel/Worksheet.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcCharts.h"
#include "office/libreoffice/excel/CalcNames.h"
#include "office/libreoffice/excel/CalcObjects.h"
#include "office/model/NameRules.h"
#include "office/model/Workbook.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using automation::VarType;
using css::uno::Reference;
using formula::Area;
using office::excel::Args;

// Counts from 0, as UNO does for sheet positions. A name that is not in the list gives 0, the
// first place.
std::int32_t PositionOf(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (office::excel::detail::SameName(names[i], name)) return static_cast<std::int32_t>(i);
  }
  return 0;
}

// Cells(RowIndex, ColumnIndex) of a sheet: a column may be letters ("B").
formula::CellPosition CellAt(const CalcSession& session, const Variant& rowIndex, const Variant& columnIndex) {
  const std::int32_t row = automation::CLng(rowIndex);
  std::int32_t column = 0;
  // Only text is read as letters: "B" gives column 2. Other types go through CLng.
  if (columnIndex.Type() == VarType::BStr) {
    const auto letters = office::excel::ParseColumnLetters(columnIndex.AsString());
    if (!letters) throw OfficeFailure("Cells: \"" + columnIndex.AsString() + "\" is no column");
    column = *letters;
  } else {
    column = automation::CLng(columnIndex);
  }
  // Rows and columns count from 1 here. The Rows and Columns members pass 1 for the coordinate
  // they do not use, so this one check covers them as well.
  if (row < 1 || row > session.MaxRows() || column < 1 || column > model::kMaxColumns) {
    throw OfficeFailure("Cells(" + std::to_string(row) + ", " + std::to_string(column) + ") lies off the sheet");
  }
  return {row, column};
}

class Worksheet final : public office::excel::detail::TableObject<Worksheet> {
 public:
  explicit Worksheet(CalcSheetRef sheet) : m_sheet(std::move(sheet)) {}

  static const automation::DispatchTable<Worksheet>& Table();

 private:
  // Several members call this and drop the result, so that the sheet is looked up before they hand
  // out an object that only carries its name.
  Reference<css::sheet::XSpreadsheet> Sheet() const {
    return SheetNamed(*m_sheet.session, *m_sheet.workbook, m_sheet.name);
  }

  void Rename(const std::string& name) {
    model::CheckSheetName(name);
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    for (const std::string& other : SheetNames(*m_sheet.session, *m_sheet.workbook)) {
      // The sheet's own name is left out of the comparison, so a new name that matches it is no
      // clash.
      if (!office::excel::detail::SameName(other, m_sheet.name) && office::excel::detail::SameName(other, name)) {
        throw OfficeFailure("the workbook has a sheet named " + other + " already");
      }
    }
    m_sheet.session->Uno().Call("renaming sheet " + m_sheet.name, [&] {
      Reference<css::container::XNamed>(sheet, css::uno::UNO_QUERY_THROW)->setName(ToUno(name));
    });
    // Must run before the next line: it compares with the old name, which m_sheet.name loses
    // there. Without it activeSheet would keep a name no sheet has, and ActiveSheetName would fall
    // back to the first sheet.
    if (office::excel::detail::SameName(m_sheet.workbook->activeSheet, m_sheet.name)) m_sheet.workbook->activeSheet = name;
    m_sheet.name = name;
  }

  Variant RangeOf(const Area& area) const {
    Sheet();
    return Variant(MakeCalcRange(m_sheet, area));
  }

  Variant RangeOf(const Variant& cell1, const Variant& cell2) const {
    Area area = Corner(cell1);
    if (!automation::IsMissing(cell2)) {
      const Area other = Corner(cell2);
      // Takes the box around both corners, whichever order they come in. Range("B5", "D2") has
      // rows 5 and 2 and columns 2 and 4, which gives B2:D5. Corners of several cells are covered
      // whole, since the smallest first and the largest last cell count.
      area.first = {std::min(area.first.row, other.first.row), std::min(area.first.column, other.first.column)};
      area.last = {std::max(area.last.row, other.last.row), std::max(area.last.column, other.last.column)};
    }
    return RangeOf(area);
  }

  Area Corner(const Variant& cell) const {
    // A corner may be a Range object or text. What is not accepted as a range of this sheet is
    // converted to a string and parsed as an address.
    if (const auto range = AreaOfCalcRange(cell, m_sheet)) return *range;
    const std::string text = automation::CStr(cell);
    const auto area = office::excel::ParseA1Area(text, m_sheet.session->MaxRows());
    if (!area) throw OfficeFailure("Range(\"" + text + "\"): not a cell address of this sheet");
    return *area;
  }

  // Calc shows no sheet of a hidden document; its controller still keeps the active one,
  // which is what a saved file opens on.
  void Select() const {
    // Looked up before activeSheet changes, so if the lookup throws, the former active sheet
    // stays.
    const Reference<css::sheet::XSpreadsheet> sheet = Sheet();
    m_sheet.workbook->activeSheet = m_sheet.name;
    m_sheet.session->Uno().Call("selecting sheet " + m_sheet.name, [&] {
      const Reference<css::frame::XModel> model(m_sheet.workbook->document.Document(), css::uno::UNO_QUERY_THROW);
      // A plain query, because the document may have no controller or one that is no spreadsheet
      // view. Then only activeSheet records the choice.
      const Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), css::uno::UNO_QUERY);
      if (view.is()) view->setActiveSheet(sheet);
    });
  }

  CalcSheetRef m_sheet;

 public:
  // Public for SheetOfCalcWorksheet, which stands outside the class and has to read the workbook
  // and name of a sheet passed as an argument.
  const CalcSheetRef& SheetRef() const { return m_sheet; }
};

const automation::DispatchTable<Worksheet>& Worksheet::Table() {
  static const automation::DispatchTable<Worksheet> table = [] {
    BoundTable<Worksheet> t(office::excel::WorksheetInterface());
    t.Get("Name", [](Worksheet& w, Args) {
      w.Sheet();
      return Variant(w.m_sheet.name);
    });
    t.Put("Name", [](Worksheet& w, Args a) {
      w.Rename(a.back().AsString());
      return Variant();
    });
    t.Get("Parent", [](Worksheet& w, Args) {
      w.Sheet();
      return Variant(MakeCalcWorkbook(w.m_sheet.session, w.m_sheet.workbook));
    });
    t.Get("Range", [](Worksheet& w, Args a) { return w.RangeOf(a[0], a[1]); });
    t.Get("Cells", [](Worksheet& w, Args a) {
      const formula::CellPosition cell = CellAt(*w.m_sheet.session, a[0], a[1]);
      return w.RangeOf(Area{0, cell, cell});
    });
    t.Get("Rows", [](Worksheet& w, Args a) {
      // Column 1 only fills the second place so that CellAt can check the row. Rows(3) becomes the
      // area from row 3, column 1 to row 3, column kMaxColumns.
      const std::int32_t row = CellAt(*w.m_sheet.session, a[0], Variant(1)).row;
      return w.RangeOf(Area{0, {row, 1}, {row, model::kMaxColumns}});
    });
    t.Get("Columns", [](Worksheet& w, Args a) {
      // The index goes in as CellAt's column, so Columns("C") works as well as Columns(3). The
      // area runs down to the session's last row.
      const std::int32_t column = CellAt(*w.m_sheet.session, Variant(1), a[0]).column;
      return w.RangeOf(Area{0, {1, column}, {w.m_sheet.session->MaxRows(), column}});
    });
    t.Get("Names", [](Worksheet& w, Args a) {
      w.Sheet();
      return office::excel::CollectionOrItem(MakeCalcNames(w.m_sheet.session, w.m_sheet.workbook, w.m_sheet.name), a[0]);
    });
    t.Get("Shapes", [](Worksheet& w, Args a) {
      w.Sheet();
      return office::excel::CollectionOrItem(MakeCalcShapes(w.m_sheet), a[0]);
    });
    t.Method("Select", [](Worksheet& w, Args) {
      w.Select();
      return Variant();
    });
    return std::move(t).Build();
  }();
  return table;
}

// One class serves both collections. The flag decides whether worksheets used for chart sheets are
// listed, and whether they are given out as charts.
class Worksheets final : public office::excel::detail::TableObject<Worksheets> {
 public:
  Worksheets(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook, bool withChartSheets)
      : m_session(std::move(session)), m_workbook(std::move(workbook)), m_withChartSheets(withChartSheets) {}

  static const automation::DispatchTable<Worksheets>& Table();

 private:
  std::vector<std::string> Names() const { return SheetNames(*m_session, *m_workbook); }

  // The sheets the collection lists: Worksheets leaves out the chart sheets' stand-ins.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names = Names();
    if (m_withChartSheets) return names;
    // The test on each name reads the document, so the whole filter runs inside one Call.
    m_session->Uno().Call("listing the worksheets", [&] {
      std::erase_if(names, [&](const std::string& name) {
        return IsChartSheetStandIn(SheetNamed(*m_session, *m_workbook, name));
      });
    });
    return names;
  }

  Variant Item(const Variant& key) const {
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(key);
    // The index counts the listed sheets, not those of the document. With Data, a chart sheet and
    // Result, Worksheets(2) is Result, while Sheets(2) is the chart.
    const std::vector<std::string> names = Listed();
    if (item.index) {
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(names.size())) {
        office::excel::detail::ThrowNoItem("Worksheets", item);
      }
      return Sheet(names[static_cast<std::size_t>(*item.index - 1)]);
    }
    for (const std::string& name : names) {
      if (office::excel::detail::SameName(name, item.name)) return Sheet(name);
    }
    office::excel::detail::ThrowNoItem("Worksheets", item);
  }

  // Sheets gives a chart sheet's stand-in as its Chart, as Excel gives a chart sheet.
  Variant Sheet(std::string name) const {
    if (m_withChartSheets) {
      if (auto chart = ChartOfStandIn(m_session, m_workbook, name)) return Variant(std::move(chart));
    }
    return Variant(MakeCalcWorksheet({m_session, m_workbook, std::move(name)}));
  }

  // A new sheet "Sheet<n>" (the first number no sheet has) before Before, after After, else
  // before the active sheet; it becomes the active one, as in Excel.
  Variant Add(const Variant& before, const Variant& after) const {
    // All names are needed here, not just the listed ones: the insert position counts every sheet
    // of the document, and a new name must not meet that of a hidden-away chart sheet.
    const std::vector<std::string> names = Names();
    std::int32_t position = PositionOf(names, ActiveSheetName(*m_session, *m_workbook));
    // Before keeps the anchor's own position, which pushes the anchor back, and After adds one:
    // after the sheet at position 1 the new one goes in at 2. If both are given, After is handled
    // last and decides.
    for (const Variant* anchor : {&before, &after}) {
      if (automation::IsMissing(*anchor)) continue;
      const auto sheet = SheetOfCalcWorksheet(*anchor, *m_workbook);
      if (!sheet) throw OfficeFailure(std::string(anchor == &before ? "Before" : "After") + " must be a sheet of this workbook");
      position = PositionOf(names, *sheet) + (anchor == &after ? 1 : 0);
    }
    std::string name;
    // Starts from 1 each time and so fills gaps: with Sheet1 and Sheet3 present the new sheet is
    // Sheet2. It ends because the list of names is finite.
    for (int n = 1;; ++n) {
      name = "Sheet" + std::to_string(n);
      bool taken = false;
      for (const std::string& existing : names) taken = taken || office::excel::detail::SameName(existing, name);
      if (!taken) break;
    }
    m_session->Uno().Call("adding sheet " + name, [&] {
      m_workbook->document.Document()->getSheets()->insertNewByName(ToUno(name), static_cast<sal_Int16>(position));
    });
    // Set only after the insert has gone through, so a failed one leaves the active sheet as it
    // was. The next Add without an anchor then goes before this sheet.
    m_workbook->activeSheet = name;
    return Sheet(name);
  }

  std::shared_ptr<CalcSession> m_session;
  std::shared_ptr<CalcWorkbook> m_workbook;
  bool m_withChartSheets;
};

const automation::DispatchTable<Worksheets>& Worksheets::Table() {
  static const automation::DispatchTable<Worksheets> table = [] {
    BoundTable<Worksheets> t(office::excel::SheetsInterface());
    t.Get("Count", [](Worksheets& s, Args) { return Variant(static_cast<std::int32_t>(s.Listed().size())); });
    t.Get("Item", [](Worksheets& s, Args a) { return s.Item(a[0]); });
    t.Method("Add", [](Worksheets& s, Args a) { return s.Add(a[0], a[1]); });
    return std::move(t).Build();
  }();
  return table;
}

}  // namespace

// Names in document order, chart sheets' worksheets included. Positions in this list are the ones
// insertNewByName uses.
std::vector<std::string> SheetNames(const CalcSession& session, const CalcWorkbook& workbook) {
  return session.Uno().Call("listing the sheets", [&] {
    const Reference<css::container::XIndexAccess> sheets(workbook.document.Document()->getSheets(), css::uno::UNO_QUERY_THROW);
    std::vector<std::string> names;
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
      names.push_back(
          FromUno(Reference<css::container::XNamed>(sheets->getByIndex(i), css::uno::UNO_QUERY_THROW)->getName()));
    }
    return names;
  });
}

automation::ObjectRef MakeCalcWorksheets(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook) {
  return std::make_shared<Worksheets>(std::move(session), std::move(workbook), true);
}

automation::ObjectRef MakeCalcWorksheetsOnly(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook) {
  return std::make_shared<Worksheets>(std::move(session), std::move(workbook), false);
}

automation::ObjectRef MakeCalcWorksheet(CalcSheetRef sheet) { return std::make_shared<Worksheet>(std::move(sheet)); }

// Gives nothing for a value that is no object, an object of another class such as a chart or
// range, or a sheet of another workbook, which is told by address and not by name. Add turns that
// into its error message.
std::optional<std::string> SheetOfCalcWorksheet(const Variant& value, const CalcWorkbook& workbook) {
  if (value.Type() != VarType::Dispatch) return std::nullopt;
  const auto* worksheet = dynamic_cast<const Worksheet*>(value.AsObject().get());
  if (worksheet == nullptr || worksheet->SheetRef().workbook.get() != &workbook) return std::nullopt;
  return worksheet->SheetRef().name;
}

// Returns the name as the document spells it. When activeSheet matches no present sheet, for
// example because that sheet was deleted, the first sheet takes its place.
std::string ActiveSheetName(const CalcSession& session, const CalcWorkbook& workbook) {
  const std::vector<std::string> names = SheetNames(session, workbook);
  for (const std::string& name : names) {
    if (office::excel::detail::SameName(name, workbook.activeSheet)) return name;
  }
  if (names.empty()) throw OfficeFailure("the workbook " + workbook.name + " has no sheets");
  return names.front();
}

}  // namespace office::libreoffice::excel
