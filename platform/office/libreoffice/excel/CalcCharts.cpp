/*
 * Presents Calc table charts through Excel's Chart and Charts objects. Each chart's description is
 * the master copy: setters change it and Redraw paints the Calc document from it, while a few
 * getters ask Calc instead. A ChartBook per workbook holds the charts, the cells their formulas
 * read and one modify listener; Watch registers those cells, and a change to one runs FollowData,
 * which repoints the series. A chart must be in its book before it is drawn, because
 * CalcChartRef::Model refuses unregistered ones. Code that talks to the office runs inside
 * UnoSession::Call.
 */
#include "office/libreoffice/excel/CalcCharts.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/lang/EventObject.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/util/XModifyBroadcaster.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include "automation/Conversion.h"
#include "office/excel/Chart.h"
#include "office/excel/ChartParts.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/WorkbookSheetObjects.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcChartData.h"
#include "office/libreoffice/excel/CalcChartDocument.h"
#include "office/libreoffice/excel/DeferredWork.h"
#include "office/model/NameRules.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using office::excel::Args;
using office::excel::detail::SameName;

// XlChartLocation.
constexpr std::int32_t kLocationAsNewSheet = 1;
constexpr std::int32_t kLocationAsObject = 2;
constexpr sal_Int32 kFirstFreeColumn = 7;  // H (from 0), right of the columns a logging run fills
// In hundredths of a millimetre: Excel's default embedded chart, 360 x 216 points; a chart
// sheet's chart, a landscape page's width less margins.
const css::awt::Size kEmbeddedSize(12700, 7620);
// A point is 2540/72 hundredths of a millimetre, so the embedded size follows from 360 * 2540 / 72
// = 12700 and 216 * 2540 / 72 = 7620. The chart sheet's size is 10 by 7 inches.
const css::awt::Size kChartSheetSize(25400, 17780);

// What this back end knows of one workbook's charts. Kept beside the workbook, since the
// workbook's own record (CalcSession.h) has no place for it; an entry goes with its workbook.
struct ChartBook {
  std::vector<std::shared_ptr<CalcChart>> charts;
  css::uno::Reference<css::util::XModifyListener> listener;
  std::set<CalcChartData::Cell> watched;  // cells the listener hears
  // Set by DataListener::Follow and emptied by CalcChartRef::Model, which throws it once. It
  // belongs to the book, so a call on another chart of the same workbook may be the one that
  // reports it.
  std::string failure;               // a move the listener could not make, told at the next chart call
  std::optional<CalcFormulas> formulas;

  // Inside Call.
  CalcChartData Data(const CalcWorkbook& workbook) {
    // The formula reader is made at the first need and kept for the life of the book; each
    // CalcChartData made here is given that same one.
    if (!formulas) formulas.emplace(workbook.document.Document());
    return CalcChartData(workbook.document.Document(), *formulas);
  }
};

// Finds or makes the book of a workbook. The map is keyed by address but holds the workbook
// weakly, so an entry does not keep its workbook alive. The mutex covers the map alone: the book
// returned is used after the lock is gone.
std::shared_ptr<ChartBook> ChartBookOf(const std::shared_ptr<CalcWorkbook>& workbook) {
  static std::mutex mutex;
  static std::map<const CalcWorkbook*, std::pair<std::weak_ptr<CalcWorkbook>, std::shared_ptr<ChartBook>>> books;
  const std::lock_guard lock(mutex);
  // Dead entries must go before the lookup: a new workbook can be allocated at the address of a
  // destroyed one and would otherwise inherit its charts and listener.
  std::erase_if(books, [](const auto& entry) { return entry.second.first.expired(); });
  auto& entry = books[workbook.get()];
  // A null book means that operator[] has just created the entry.
  if (!entry.second) entry = {workbook, std::make_shared<ChartBook>()};
  return entry.second;
}

// Compares by identity, not by name, so a workbook closed and opened again under the same name
// counts as another one.
bool IsOpen(const CalcSession& session, const CalcWorkbook& workbook) {
  for (const auto& open : session.Workbooks()) {
    if (open.get() == &workbook) return true;
  }
  return false;
}

Reference<css::table::XTableCharts> TableCharts(const Reference<css::sheet::XSpreadsheet>& sheet) {
  return Reference<css::table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts();
}

std::string NameOf(const Reference<css::sheet::XSpreadsheet>& sheet) {
  return FromUno(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
}

// Looks the chart up by name on each call instead of keeping the document, so a chart that
// Location has redrawn elsewhere is reached as soon as its record names the new place. It throws
// when the sheet has no such table chart.
Reference<css::chart::XChartDocument> ChartDocument(const Reference<css::sheet::XSpreadsheet>& sheet,
                                                    const std::string& name) {
  const Reference<css::document::XEmbeddedObjectSupplier> chart(TableCharts(sheet)->getByName(ToUno(name)), UNO_QUERY_THROW);
  return Reference<css::chart::XChartDocument>(chart->getEmbeddedObject(), UNO_QUERY_THROW);
}

// A new table chart on `sheet`, drawn later from its description.
void AddTableChart(const Reference<css::sheet::XSpreadsheet>& sheet, const std::string& name, css::awt::Point at,
                   css::awt::Size size) {
  const sal_Int16 index = Reference<css::sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
  // Calc wants a source range for a new chart, so it gets the sheet's own cell A1, with neither
  // column nor row headers. DrawChart sets the real contents afterwards.
  const css::table::CellRangeAddress first(index, 0, 0, 0, 0);
  TableCharts(sheet)->addNewByName(ToUno(name), css::awt::Rectangle(at.X, at.Y, size.Width, size.Height),
                                   css::uno::Sequence<css::table::CellRangeAddress>(&first, 1), false, false);
}

// The top left corner of a cell, in hundredths of a millimetre: X comes from the column's position
// and Y from the row's. Both indexes count from 0, so column 7 and row 1 give the corner of H2.
css::awt::Point LinePosition(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 column, sal_Int32 row) {
  const Reference<css::table::XColumnRowRange> parts(sheet, UNO_QUERY_THROW);
  css::awt::Point left;
  css::awt::Point top;
  Reference<css::beans::XPropertySet>(parts->getColumns()->getByIndex(column), UNO_QUERY_THROW)->getPropertyValue("Position") >>= left;
  Reference<css::beans::XPropertySet>(parts->getRows()->getByIndex(row), UNO_QUERY_THROW)->getPropertyValue("Position") >>= top;
  return css::awt::Point(left.X, top.Y);
}

// Declared ahead because the two need each other: FollowData calls Watch, and Watch installs the
// listener that calls FollowData.
void Watch(const std::shared_ptr<CalcSession>& session, const std::shared_ptr<CalcWorkbook>& workbook, ChartBook& book,
           const CalcChartData& data);

// Moves each series whose formula gives other cells now (the strip chart's window after a
// reading, or a scroll bar moved) to those cells. Inside Call.
void FollowData(const std::shared_ptr<CalcSession>& session, const std::shared_ptr<CalcWorkbook>& workbook,
                ChartBook& book) {
  // Filled at the first series that has a formula, so charts holding only literal values cost no
  // formula reading and leave nothing to watch.
  std::optional<CalcChartData> data;
  for (const auto& chart : book.charts) {
    // The description can hold more series than were last drawn, so the loop stops at the shorter
    // list.
    for (std::size_t i = 0; i < chart->model.series.size() && i < chart->pointed.size(); ++i) {
      const model::Series& series = chart->model.series[i];
      if (series.values.empty() || series.values.front() != '=') continue;
      if (!data) data.emplace(book.Data(*workbook));
      const std::optional<formula::Area> area = data->AreaOf(series.values);
      // A formula that gives no area now leaves the series on its last cells. An unchanged area is
      // skipped too, which spares the office a redraw for each write to a watched cell.
      if (!area || area == chart->pointed[i]) continue;
      PointSeries(session->Uno(), *data, ChartDocument(chart->sheet, chart->tableName), i, series, *area);
      // Recorded only after PointSeries has succeeded, so a move that threw is tried again at the
      // next change.
      chart->pointed[i] = area;
    }
  }
  // Runs even when no series moved, since evaluating a formula again may have read cells that are
  // not watched yet.
  if (data) Watch(session, workbook, book, *data);
}

// Hears the cells the charts' formulas read (see Watch). A change our own call made (a
// Range write, a scroll bar's Value) comes back on the calling thread, inside that call,
// so its calls into the office nest in that one; a change the user makes in a visible
// office (a scroll bar dragged) comes on a bridge thread and is deferred to the thread
// that owns the objects (DeferredWork.h). It holds its workbook weakly: the office keeps
// the listener until the document closes, which must not keep the session alive.
class DataListener final : public cppu::WeakImplHelper1<css::util::XModifyListener> {
 public:
  // The owner is the thread that constructs the listener, which is the one running Watch when the
  // book's first formula cell is found.
  DataListener(std::weak_ptr<CalcSession> session, std::weak_ptr<CalcWorkbook> workbook)
      : m_session(std::move(session)), m_workbook(std::move(workbook)), m_owner(std::this_thread::get_id()) {}

  void SAL_CALL modified(const css::lang::EventObject&) override {
    if (std::this_thread::get_id() != m_owner) {
      // The deferred work copies the weak pointers instead of capturing this, so it can run after
      // the listener is gone.
      DeferToThread(m_owner, [session = m_session, workbook = m_workbook] { Follow(session, workbook); });
      return;
    }
    Follow(m_session, m_workbook);
  }
  // Nothing to let go of: the listener owns neither session nor workbook, and Follow checks that
  // both still exist.
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

 private:
  // Does the work on the owner's thread. The workbook may have been closed between the change and
  // this call, above all when it was deferred, so the pointers are locked and the workbook is
  // looked up in the session before the document is touched.
  static void Follow(const std::weak_ptr<CalcSession>& weakSession, const std::weak_ptr<CalcWorkbook>& weakWorkbook) {
    const std::shared_ptr<CalcSession> session = weakSession.lock();
    const std::shared_ptr<CalcWorkbook> workbook = weakWorkbook.lock();
    if (!session || !workbook || !IsOpen(*session, *workbook)) return;
    const std::shared_ptr<ChartBook> book = ChartBookOf(workbook);
    // No exception may leave here: the caller is either the office's notification or the deferred
    // queue, and neither is the code that asked for the chart. A later failure replaces one not
    // yet told.
    try {
      session->Uno().Call("moving the charts to their data", [&] { FollowData(session, workbook, *book); });
    } catch (const std::exception& error) {
      // Nobody waits for this call; the next chart call tells it.
      book->failure = error.what();
    } catch (...) {
      book->failure = "an unexpected failure";
    }
  }

  std::weak_ptr<CalcSession> m_session;
  std::weak_ptr<CalcWorkbook> m_workbook;
  std::thread::id m_owner;
};

// Inside Call: the listener hears the cells the series' formulas read (a window's count
// cells, which the server writes after each reading and the scroll bars write when moved),
// and only those: a change anywhere else cannot move a series.
void Watch(const std::shared_ptr<CalcSession>& session, const std::shared_ptr<CalcWorkbook>& workbook, ChartBook& book,
           const CalcChartData& data) {
  for (const CalcChartData::Cell& cell : data.CellsRead()) {
    // Cells stay in the set once heard, so repeated draws do not add the listener to a cell again
    // and have one change reported twice.
    if (book.watched.contains(cell)) continue;
    // One listener serves the whole book. It is made at the first cell, so a workbook whose charts
    // read no cells through formulas has none.
    if (!book.listener.is()) book.listener = new DataListener(session, workbook);
    const auto& [sheet, row, column] = cell;
    const Reference<css::table::XCellRange> range =
        SheetNamed(*session, *workbook, sheet)->getCellRangeByPosition(column - 1, row - 1, column - 1, row - 1);
    Reference<css::util::XModifyBroadcaster>(range, UNO_QUERY_THROW)->addModifyListener(book.listener);
    // Marked after the listener was added, so a cell whose registration threw is tried again next
    // time.
    book.watched.insert(cell);
  }
}

std::vector<Reference<css::sheet::XSpreadsheet>> ChartSheets(const CalcWorkbook& workbook) {
  const Reference<css::container::XIndexAccess> sheets(workbook.document.Document()->getSheets(), UNO_QUERY_THROW);
  std::vector<Reference<css::sheet::XSpreadsheet>> found;
  for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
    const Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(i), UNO_QUERY_THROW);
    if (IsChartSheetStandIn(sheet)) found.push_back(sheet);
  }
  return found;
}

bool HasSheet(const CalcWorkbook& workbook, const std::string& name) {
  for (const auto& sheet : workbook.document.Document()->getSheets()->getElementNames()) {
    if (SameName(FromUno(sheet), name)) return true;
  }
  return false;
}

// Counts up from `from` until no sheet has the name: with stem "Chart", from 3 and a sheet Chart3
// present, it gives Chart4. Inside Call.
std::string FirstFreeName(const CalcWorkbook& workbook, const std::string& stem, sal_Int32 from) {
  for (sal_Int32 number = from;; ++number) {
    std::string name = stem + std::to_string(number);
    if (!HasSheet(workbook, name)) return name;
  }
}

// A new chart sheet is "Chart" and one more than the charts the workbook holds (the first
// free name from there), as the embedded engine names it. Inside Call.
std::string NextChartName(const CalcWorkbook& workbook) {
  const Reference<css::container::XIndexAccess> sheets(workbook.document.Document()->getSheets(), UNO_QUERY_THROW);
  sal_Int32 charts = 0;
  for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
    // Embedded charts count as well as chart sheets: two embedded charts and one chart sheet make
    // the search start at Chart4.
    charts += TableCharts(Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(i), UNO_QUERY_THROW))->getElementNames().getLength();
  }
  return FirstFreeName(workbook, "Chart", charts + 1);
}

// Whether any sheet has a table chart of that name: Calc refuses a second one anywhere in
// the document. Inside Call.
bool TableChartNameTaken(const CalcWorkbook& workbook, const std::string& name) {
  const Reference<css::container::XIndexAccess> sheets(workbook.document.Document()->getSheets(), UNO_QUERY_THROW);
  for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
    if (TableCharts(Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(i), UNO_QUERY_THROW))->hasByName(ToUno(name))) return true;
  }
  return false;
}

std::string NewStandInChartName(const CalcWorkbook& workbook) {
  for (int number = 1;; ++number) {
    std::string name = std::string(kChartSheetChart) + std::to_string(number);
    if (!TableChartNameTaken(workbook, name)) return name;
  }
}

// The record of a table chart, or null for one that is not in the book. Sheet names are read from
// the office at each search, so a chart is still found after its sheet was renamed. Inside Call.
std::shared_ptr<CalcChart> Registered(ChartBook& book, const Reference<css::sheet::XSpreadsheet>& sheet,
                                      const std::string& tableName) {
  const std::string sheetName = NameOf(sheet);
  for (const auto& chart : book.charts) {
    if (chart->tableName == tableName && NameOf(chart->sheet) == sheetName) return chart;
  }
  return nullptr;
}

// Excel's Chart object over a shared CalcChart record. Its members call Model() before they use
// the document, so a closed workbook or a waiting listener failure is reported first. Several
// Chart objects may share one record and see each other's changes.
class Chart final : public office::excel::detail::TableObject<Chart> {
 public:
  explicit Chart(CalcChartRef chart) : m_chart(std::move(chart)) {}

  static const automation::DispatchTable<Chart>& Table();

 private:
  UnoSession& Uno() const { return m_chart.session->Uno(); }

  // A chart sheet is named by its sheet; an embedded chart by sheet and table chart together, such
  // as "Sheet1 Chart 3".
  std::string Name() const {
    m_chart.Model();
    const std::string sheet = m_chart.SheetName();
    return m_chart.chart->OnChartSheet() ? sheet : sheet + " " + m_chart.chart->tableName;
  }

  void Rename(const std::string& name) const {
    m_chart.Model();
    if (!m_chart.chart->OnChartSheet()) throw OfficeFailure("An embedded chart takes its name from its shape; set the Shape's Name");
    Uno().Call("renaming chart sheet " + m_chart.SheetName(), [&] {
      Reference<css::container::XNamed>(m_chart.chart->sheet, UNO_QUERY_THROW)->setName(ToUno(name));
    });
  }

  // Reads an axis switch from the drawn diagram rather than from the description. The answer stays
  // false if the property does not hold a boolean.
  bool DiagramFlag(const char* property) const {
    m_chart.Model();
    return Uno().Call("reading the chart's axes", [&] {
      bool shown = false;
      Reference<css::beans::XPropertySet>(m_chart.Document()->getDiagram(), UNO_QUERY_THROW)->getPropertyValue(ToUno(property)) >>= shown;
      return shown;
    });
  }

  // Maps an axis to the diagram property that shows it: the category axis is X, any other type is
  // Y, and a group other than Primary takes the secondary property.
  static const char* AxisProperty(model::AxisType type, model::AxisGroup group) {
    const bool primary = group == model::AxisGroup::Primary;
    if (type == model::AxisType::Category) return primary ? "HasXAxis" : "HasSecondaryXAxis";
    return primary ? "HasYAxis" : "HasSecondaryYAxis";
  }

  bool HasLegend() const {
    m_chart.Model();
    return Uno().Call("reading the chart's legend", [&] {
      bool shown = false;
      Reference<css::beans::XPropertySet>(m_chart.Document(), UNO_QUERY_THROW)->getPropertyValue("HasLegend") >>= shown;
      return shown;
    });
  }

  // A chart sheet's parent is the workbook; an embedded chart's is the shape of the same name on
  // its sheet.
  Variant Parent() const {
    m_chart.Model();
    if (m_chart.chart->OnChartSheet()) return Variant(MakeCalcWorkbook(m_chart.session, m_chart.workbook));
    return Variant(MakeCalcShape({m_chart.session, m_chart.workbook, m_chart.SheetName()}, m_chart.chart->tableName));
  }

  // Calc cannot move a chart between sheets: the chart is drawn anew where it goes, from
  // its description, and then the old one goes (so a failure leaves it where it was).
  Variant Location(std::int32_t where, const Variant& name) const {
    m_chart.Model();
    CalcChart& chart = *m_chart.chart;
    CalcWorkbook& workbook = *m_chart.workbook;
    std::string shown;
    Uno().Call("moving the chart", [&] {
      const Reference<css::sheet::XSpreadsheets> sheets = workbook.document.Document()->getSheets();
      Reference<css::sheet::XSpreadsheet> target;
      std::string table;
      if (where == kLocationAsObject) {
        if (automation::IsMissing(name)) throw OfficeFailure("Location as an object needs the name of a worksheet");
        const std::string wanted = automation::CStr(name);
        for (const auto& sheetName : sheets->getElementNames()) {
          if (SameName(FromUno(sheetName), wanted)) target.set(sheets->getByName(sheetName), UNO_QUERY_THROW);
        }
        if (!target.is() || IsChartSheetStandIn(target)) throw OfficeFailure("No worksheet named " + wanted);
        table = "Chart " + std::to_string(NextShapeNumber(workbook.document.Document(), target));
        // NextShapeNumber looks at the target sheet alone, so two sheets can both arrive at "Chart
        // 3". Checking here gives a clear error before anything is added to the document.
        if (TableChartNameTaken(workbook, table)) {
          throw OfficeFailure("Calc names charts across the workbook, and another sheet has a " + table + " already");
        }
        AddTableChart(target, table, LinePosition(target, kFirstFreeColumn, 1), kEmbeddedSize);
      } else if (where == kLocationAsNewSheet) {
        const std::string wanted = automation::IsMissing(name) ? FirstFreeName(workbook, "Chart", 1) : automation::CStr(name);
        // A chart already on its own sheet is not redrawn: asking for a new sheet only renames the
        // one it has. The return leaves the lambda, so the sheet is still made active below.
        if (chart.OnChartSheet()) {
          if (NameOf(chart.sheet) != wanted) {
            // A match with the chart's own sheet is no clash, so a name that SameName takes as
            // equal but is spelled differently still goes through as a rename.
            if (HasSheet(workbook, wanted) && !SameName(NameOf(chart.sheet), wanted)) {
              throw OfficeFailure("A sheet named " + wanted + " already exists");
            }
            Reference<css::container::XNamed>(chart.sheet, UNO_QUERY_THROW)->setName(ToUno(wanted));
          }
          shown = wanted;
          return;
        }
        if (HasSheet(workbook, wanted)) throw OfficeFailure("A sheet named " + wanted + " already exists");
        // Checked before the insert, so a name it rejects leaves the document's sheets as they
        // were.
        model::CheckSheetName(wanted);
        // Where its worksheet is, as Excel puts a chart sheet before that one.
        const sal_Int16 position = Reference<css::sheet::XCellRangeAddressable>(chart.sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
        sheets->insertNewByName(ToUno(wanted), position);
        target.set(sheets->getByName(ToUno(wanted)), UNO_QUERY_THROW);
        table = NewStandInChartName(workbook);
        AddTableChart(target, table, css::awt::Point(0, 0), kChartSheetSize);
      } else {
        throw OfficeFailure("Location " + std::to_string(where) + " is not supported (1 new sheet, 2 object)");
      }
      const std::shared_ptr<ChartBook> book = ChartBookOf(m_chart.workbook);
      CalcChartData data = book->Data(workbook);
      // Drawing fills `data` with the cells the formulas read, which Watch takes from it next. The
      // new areas wait in a local until the record moves, so a draw that throws leaves the record
      // on the old chart.
      std::vector<std::optional<formula::Area>> pointed = DrawChart(Uno(), data, ChartDocument(target, table), chart.model);
      Watch(m_chart.session, m_chart.workbook, *book, data);
      // The record moves first: taking the old chart away changes the sheets, and the data
      // listener, called back from that, must find the chart where it now is.
      const bool leftChartSheet = chart.OnChartSheet();
      const Reference<css::sheet::XSpreadsheet> oldSheet = std::exchange(chart.sheet, target);
      const std::string oldTable = std::exchange(chart.tableName, table);
      chart.pointed = std::move(pointed);
      if (leftChartSheet) {
        sheets->removeByName(ToUno(NameOf(oldSheet)));
      } else {
        TableCharts(oldSheet)->removeByName(ToUno(oldTable));
      }
      shown = NameOf(target);
    });
    workbook.activeSheet = shown;
    // The returned object shares the moved record, so Chart objects obtained before the move keep
    // working and point to the new place.
    return Variant(MakeCalcChart(m_chart));
  }

  CalcChartRef m_chart;
};

// Binds Excel's member names to the code above. The table is built once, at first use, and shared
// by every Chart. In a Put, a.back() is the assigned value, after any index arguments; a setter
// changes the description and then redraws.
const automation::DispatchTable<Chart>& Chart::Table() {
  static const automation::DispatchTable<Chart> table = [] {
    BoundTable<Chart> t(office::excel::ChartInterface());
    t.Get("Name", [](Chart& c, Args) { return Variant(c.Name()); });
    t.Put("Name", [](Chart& c, Args a) {
      c.Rename(a.back().AsString());
      return Variant();
    });
    t.Get("ChartType", [](Chart& c, Args) { return Variant(static_cast<std::int32_t>(c.m_chart.Model().type)); });
    t.Put("ChartType", [](Chart& c, Args a) {
      c.m_chart.Model().type = office::excel::ChartTypeOf(a.back());
      c.m_chart.Redraw();
      return Variant();
    });
    t.Get("HasLegend", [](Chart& c, Args) { return Variant(c.HasLegend()); });
    t.Put("HasLegend", [](Chart& c, Args a) {
      c.m_chart.Model().hasLegend = a.back().AsBool();
      c.m_chart.Redraw();
      return Variant();
    });
    t.Get("HasTitle", [](Chart& c, Args) { return Variant(c.m_chart.Model().hasTitle); });
    t.Put("HasTitle", [](Chart& c, Args a) {
      c.m_chart.Model().hasTitle = a.back().AsBool();
      c.m_chart.Redraw();
      return Variant();
    });
    t.Get("ChartTitle", [](Chart& c, Args) {
      c.m_chart.Model();
      return Variant(MakeCalcChartTitle(c.m_chart));
    });
    t.Get("SeriesCollection", [](Chart& c, Args a) {
      c.m_chart.Model();
      return office::excel::CollectionOrItem(MakeCalcSeriesCollection(c.m_chart), a[0]);
    });
    t.Get("HasAxis", [](Chart& c, Args a) {
      return Variant(c.DiagramFlag(AxisProperty(office::excel::AxisTypeOf(a[0]), office::excel::AxisGroupOf(a[1]))));
    });
    t.Put("HasAxis", [](Chart& c, Args a) {
      const model::AxisType type = office::excel::AxisTypeOf(a[0]);
      const model::AxisGroup group = office::excel::AxisGroupOf(a[1]);
      // HasAxis takes axis type and group before the value, so HasAxis(type, group) = False
      // arrives as three arguments, with the flag last.
      c.m_chart.Model().AxisOf(type, group).visible = a.back().AsBool();
      c.m_chart.Redraw();
      return Variant();
    });
    t.Get("Axes", [](Chart& c, Args a) {
      c.m_chart.Model();
      return Variant(MakeCalcAxis(c.m_chart, office::excel::AxisTypeOf(a[0]), office::excel::AxisGroupOf(a[1])));
    });
    t.Method("Location", [](Chart& c, Args a) { return c.Location(automation::CLng(a[0]), a[1]); });
    t.Get("Parent", [](Chart& c, Args) { return c.Parent(); });
    return std::move(t).Build();
  }();
  return table;
}

// Workbook.Charts: the stand-ins of chart sheets, in sheet order.
class Charts final : public office::excel::detail::TableObject<Charts> {
 public:
  Charts(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook)
      : m_session(std::move(session)), m_workbook(std::move(workbook)) {}

  static const automation::DispatchTable<Charts>& Table();

 private:
  std::vector<Reference<css::sheet::XSpreadsheet>> Listed() const {
    return m_session->Uno().Call("listing the chart sheets", [&] { return ChartSheets(*m_workbook); });
  }

  Variant ChartOf(const Reference<css::sheet::XSpreadsheet>& sheet) const {
    const std::optional<CalcChartRef> chart = m_session->Uno().Call("finding the chart", [&] {
      const std::optional<std::string> table = StandInChart(sheet);
      return table ? FindCalcChart(m_session, m_workbook, NameOf(sheet), *table) : std::nullopt;
    });
    if (!chart) throw OfficeFailure("the chart sheet was not made in this session");
    return Variant(MakeCalcChart(*chart));
  }

  Variant Item(const Variant& key) const {
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(key);
    const auto listed = Listed();
    if (item.index) {
      // Indexes count from 1: with two chart sheets, 1 and 2 give listed[0] and listed[1], while 0
      // and 3 are refused.
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(listed.size())) {
        office::excel::detail::ThrowNoItem("Charts", item);
      }
      return ChartOf(listed[static_cast<std::size_t>(*item.index - 1)]);
    }
    for (const auto& sheet : listed) {
      if (SameName(m_session->Uno().Call("reading a sheet's name", [&] { return NameOf(sheet); }), item.name)) {
        return ChartOf(sheet);
      }
    }
    office::excel::detail::ThrowNoItem("Charts", item);
  }

  // A new chart sheet "Chart<n>" before the active sheet (or Before / After), made active:
  // a column chart with one empty series, as the embedded engine starts one.
  Variant Add(const Variant& before, const Variant& after) const {
    const std::vector<std::string> names = SheetNames(*m_session, *m_workbook);
    std::string anchor = ActiveSheetName(*m_session, *m_workbook);
    bool afterAnchor = false;
    // After is looked at last, so it wins when both are given. A wrong argument throws before any
    // sheet is added.
    for (const Variant* given : {&before, &after}) {
      if (automation::IsMissing(*given)) continue;
      const auto sheet = SheetOfCalcWorksheet(*given, *m_workbook);
      if (!sheet) throw OfficeFailure(std::string(given == &before ? "Before" : "After") + " must be a sheet of this workbook");
      anchor = *sheet;
      afterAnchor = given == &after;
    }
    auto chart = std::make_shared<CalcChart>();
    chart->model.series.emplace_back();
    std::string name;
    m_session->Uno().Call("adding a chart sheet", [&] {
      name = NextChartName(*m_workbook);
      const Reference<css::sheet::XSpreadsheets> sheets = m_workbook->document.Document()->getSheets();
      sal_Int16 position = 0;
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Inserting at index i puts the new sheet before sheet i. With sheets A, B and C and
        // anchor B, Before gives 1 (between A and B) and After gives 2 (between B and C).
        if (SameName(names[i], anchor)) position = static_cast<sal_Int16>(i + (afterAnchor ? 1 : 0));
      }
      sheets->insertNewByName(ToUno(name), position);
      chart->sheet.set(sheets->getByName(ToUno(name)), UNO_QUERY_THROW);
      chart->tableName = NewStandInChartName(*m_workbook);
      AddTableChart(chart->sheet, chart->tableName, css::awt::Point(0, 0), kChartSheetSize);
    });
    // The chart has to be registered before Redraw, which calls Model() and would report an
    // unregistered chart as deleted.
    ChartBookOf(m_workbook)->charts.push_back(chart);
    const CalcChartRef ref{m_session, m_workbook, chart};
    ref.Redraw();
    m_workbook->activeSheet = name;
    return Variant(MakeCalcChart(ref));
  }

  std::shared_ptr<CalcSession> m_session;
  std::shared_ptr<CalcWorkbook> m_workbook;
};

// Uses the Sheets interface, of which Count, Item and Add are bound here.
const automation::DispatchTable<Charts>& Charts::Table() {
  static const automation::DispatchTable<Charts> table = [] {
    BoundTable<Charts> t(office::excel::SheetsInterface());
    t.Get("Count", [](Charts& c, Args) { return Variant(static_cast<std::int32_t>(c.Listed().size())); });
    t.Get("Item", [](Charts& c, Args a) { return c.Item(a[0]); });
    t.Method("Add", [](Charts& c, Args a) { return c.Add(a[0], a[1]); });
    return std::move(t).Build();
  }();
  return table;
}

}  // namespace

// The gate that chart calls pass through: it checks that the workbook is open, then that the chart
// is registered, then whether the listener left a failure. It makes no office call, so it may be
// used outside Call.
model::Chart& CalcChartRef::Model() const {
  if (!IsOpen(*session, *workbook)) throw OfficeFailure("the workbook " + workbook->name + " has been closed");
  const std::shared_ptr<ChartBook> book = ChartBookOf(workbook);
  if (std::find(book->charts.begin(), book->charts.end(), chart) == book->charts.end()) {
    throw OfficeFailure("The chart has been deleted");
  }
  if (!book->failure.empty()) {
    // Taken out as it is thrown, so one failed move fails one call and the next can go on.
    const std::string failure = std::exchange(book->failure, {});
    throw OfficeFailure("a chart could not follow its data: " + failure);
  }
  return chart->model;
}

Reference<css::chart::XChartDocument> CalcChartRef::Document() const { return ChartDocument(chart->sheet, chart->tableName); }

// Draws the whole chart anew, records the cells each series now points at for FollowData to
// compare with, and watches any cells the formulas read for the first time.
void CalcChartRef::Redraw() const {
  Model();
  session->Uno().Call("drawing the chart", [&] {
    const std::shared_ptr<ChartBook> book = ChartBookOf(workbook);
    CalcChartData data = book->Data(*workbook);
    chart->pointed = DrawChart(session->Uno(), data, Document(), chart->model);
    Watch(session, workbook, *book, data);
  });
}

CalcChartData CalcChartRef::Data() const { return ChartBookOf(workbook)->Data(*workbook); }

std::string CalcChartRef::SheetName() const {
  return session->Uno().Call("reading the chart's sheet", [&] { return NameOf(chart->sheet); });
}

automation::ObjectRef MakeCalcCharts(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook) {
  return std::make_shared<Charts>(std::move(session), std::move(workbook));
}

automation::ObjectRef MakeCalcChart(CalcChartRef chart) { return std::make_shared<Chart>(std::move(chart)); }

// Throws nothing of its own for an unknown chart: an empty result lets the caller decide whether
// that is an error.
std::optional<CalcChartRef> FindCalcChart(const std::shared_ptr<CalcSession>& session,
                                          const std::shared_ptr<CalcWorkbook>& workbook, const std::string& sheet,
                                          const std::string& tableName) {
  const std::shared_ptr<ChartBook> book = ChartBookOf(workbook);
  const auto found = session->Uno().Call("finding the chart", [&] {
    return Registered(*book, SheetNamed(*session, *workbook, sheet), tableName);
  });
  if (!found) return std::nullopt;
  return CalcChartRef{session, workbook, found};
}

automation::ObjectRef ChartOfStandIn(const std::shared_ptr<CalcSession>& session,
                                     const std::shared_ptr<CalcWorkbook>& workbook, const std::string& sheet) {
  const std::optional<std::string> table =
      session->Uno().Call("finding chart sheets", [&] { return StandInChart(SheetNamed(*session, *workbook, sheet)); });
  if (!table) return nullptr;
  const std::optional<CalcChartRef> chart = FindCalcChart(session, workbook, sheet, *table);
  if (!chart) throw OfficeFailure("the chart sheet " + sheet + " was not made in this session");
  return MakeCalcChart(*chart);
}

std::optional<std::string> StandInChart(const Reference<css::sheet::XSpreadsheet>& sheet) {
  for (const auto& name : TableCharts(sheet)->getElementNames()) {
    std::string text = FromUno(name);
    if (text.starts_with(kChartSheetChart)) return text;
  }
  return std::nullopt;
}

}  // namespace office::libreoffice::excel
