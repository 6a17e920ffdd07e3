// Worksheet.Shapes of the LibreOffice back end: the shapes of the sheet's draw page, named
// as Excel names them. A scroll bar is a form control shape; a chart is the OLE shape of a
// table chart, whose own name is empty and whose PersistName is the table chart's name.
#include <algorithm>
#include <cmath>

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XControlModel.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XControlShape.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/form/binding/XBindableValue.hpp>
#include <com/sun/star/form/binding/XValueBinding.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>

#include "automation/Conversion.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/RangeAddress.h"
#include "office/excel/Shape.h"
#include "office/formula/Parser.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcCharts.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using office::excel::Args;
using office::excel::detail::SameName;
using Document = Reference<css::sheet::XSpreadsheetDocument>;

// An inch is 72 points or 2540 hundredths of a millimetre, the unit UNO gives shape positions and
// sizes in, so one point is about 35.28 units.
constexpr double kHundredthMmPerPoint = 2540.0 / 72.0;
// XlFormControl.
constexpr std::int32_t kScrollBar = 8;

// Rounds to the nearest whole unit because UNO takes integers. 10 points is 352.78 units and is
// stored as 353, which ToPoints gives back as about 10.006, so a value read after a write can
// differ slightly from the one written.
sal_Int32 ToHundredthMm(double points) { return static_cast<sal_Int32>(std::lround(points * kHundredthMmPerPoint)); }
double ToPoints(sal_Int32 hundredthMm) { return hundredthMm / kHundredthMmPerPoint; }

// The sheet's draw page is the document's page of the same number.
Reference<css::container::XIndexAccess> DrawPage(const Document& document, const Reference<css::sheet::XSpreadsheet>& sheet) {
  // The number is asked of the sheet each time and not kept, because adding, removing or moving
  // sheets shifts it.
  const sal_Int16 index = Reference<css::sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
  return Reference<css::container::XIndexAccess>(
      Reference<css::drawing::XDrawPagesSupplier>(document, UNO_QUERY_THROW)->getDrawPages()->getByIndex(index),
      UNO_QUERY_THROW);
}

// Excel's name of a shape: a control's own name, a chart's table chart name.
std::string ExcelName(const Reference<css::drawing::XShape>& shape) {
  std::string name = FromUno(Reference<css::container::XNamed>(shape, UNO_QUERY_THROW)->getName());
  const Reference<css::beans::XPropertySet> properties(shape, UNO_QUERY_THROW);
  // PersistName is tried only when the shape's own name is empty. The property is looked for first
  // because getPropertyValue throws on a name the shape does not have. A shape with neither name
  // gives an empty string.
  if (name.empty() && properties->getPropertySetInfo()->hasPropertyByName("PersistName")) {
    rtl::OUString persist;
    properties->getPropertyValue("PersistName") >>= persist;
    name = FromUno(persist);
  }
  return name;
}

// A snapshot in draw page order. Shapes.Item counts on that order: element 0 here is item 1 there.
// It makes UNO calls without a Call of its own, so its callers run it inside one.
std::vector<Reference<css::drawing::XShape>> ShapesOf(const Document& document, const Reference<css::sheet::XSpreadsheet>& sheet) {
  const Reference<css::container::XIndexAccess> page = DrawPage(document, sheet);
  std::vector<Reference<css::drawing::XShape>> shapes;
  for (sal_Int32 i = 0; i < page->getCount(); ++i) shapes.emplace_back(page->getByIndex(i), UNO_QUERY_THROW);
  return shapes;
}

// Inside Call: a shape by Excel's name, or nothing.
Reference<css::drawing::XShape> FindShape(const Document& document, const Reference<css::sheet::XSpreadsheet>& sheet,
                                          const std::string& name) {
  // Where two shapes answer to the same name, the first in draw page order is taken.
  for (const auto& shape : ShapesOf(document, sheet)) {
    if (SameName(ExcelName(shape), name)) return shape;
  }
  return nullptr;
}

// What every part holds: the sheet and the shape's name, looked up again on each call.
struct ShapeRef {
  CalcSheetRef sheet;
  // The name is the only link to the shape, as no UNO reference is kept between calls. Whatever
  // renames the shape in the document must also change this field, or the next Find throws.
  std::string name;

  UnoSession& Uno() const { return sheet.session->Uno(); }
  // Inside Call.
  Reference<css::drawing::XShape> Find() const {
    const Reference<css::drawing::XShape> shape =
        FindShape(sheet.workbook->document.Document(), SheetNamed(*sheet.session, *sheet.workbook, sheet.name), name);
    if (!shape.is()) throw OfficeFailure("The shape " + name + " has been deleted");
    return shape;
  }
  // Inside Call: the scroll bar's control model.
  Reference<css::beans::XPropertySet> Control() const {
    // A plain query, so that a shape without a control, such as a chart, gives an empty reference
    // and the clear message below instead of a general UNO exception.
    const Reference<css::drawing::XControlShape> control(Find(), UNO_QUERY);
    if (!control.is()) throw OfficeFailure("The shape " + name + " is not a form control");
    // The throwing query also covers a control shape that has no model yet, so callers never get
    // an empty reference.
    return Reference<css::beans::XPropertySet>(control->getControl(), UNO_QUERY_THROW);
  }
};

// Reads and writes a scroll bar through its control model. The five numeric members share Setting
// and Set, told apart by the UNO property name that Table binds to each, while LinkedCell has its
// own pair because the link is a binding object and not a plain property.
class ControlFormat final : public office::excel::detail::TableObject<ControlFormat> {
 public:
  explicit ControlFormat(ShapeRef shape) : m_shape(std::move(shape)) {}

  static const automation::DispatchTable<ControlFormat>& Table();

 private:
  Variant Setting(const char* property) const {
    return m_shape.Uno().Call("reading the scroll bar's " + std::string(property), [&] {
      // The extraction below leaves this untouched when the property holds no fitting integer, so
      // such a property reads as 0.
      sal_Int32 value = 0;
      m_shape.Control()->getPropertyValue(ToUno(property)) >>= value;
      return Variant(value);
    });
  }
  void Set(const char* property, const Variant& value) const {
    // Converted before Call, so a value that is no number fails before the document is touched.
    // The result is a sal_Int32 because the model's scroll properties are of that type.
    const sal_Int32 number = automation::CLng(value);
    m_shape.Uno().Call("setting the scroll bar's " + std::string(property), [&] {
      m_shape.Control()->setPropertyValue(ToUno(property), Any(number));
    });
  }

  // The bound cell as Excel writes it, "$F$6"; empty when not linked.
  std::string LinkedCell() const {
    return m_shape.Uno().Call("reading the scroll bar's linked cell", [&] {
      const Reference<css::form::binding::XBindableValue> bindable(m_shape.Control(), UNO_QUERY_THROW);
      // A bar without a link has no binding at all, so the query must accept an empty reference;
      // that case gives the empty string.
      const Reference<css::beans::XPropertySet> binding(bindable->getValueBinding(), UNO_QUERY);
      if (!binding.is()) return std::string();
      css::table::CellAddress cell;
      binding->getPropertyValue("BoundCell") >>= cell;
      // CellAddress counts from 0 and Excel from 1: column 5, row 5 becomes "$F$6". The sheet
      // number in the address is not shown in the text.
      return "$" + formula::ColumnLetters(cell.Column + 1) + "$" + std::to_string(cell.Row + 1);
    });
  }

  // A CellValueBinding: moving the bar writes the cell, and the cell's value moves the bar.
  void Link(const std::string& address) const {
    // An empty address means unlink, as in Excel. It is handled ahead of the parser, and a null
    // binding removes the old one.
    if (address.empty()) {
      m_shape.Uno().Call("unlinking the scroll bar", [&] {
        Reference<css::form::binding::XBindableValue>(m_shape.Control(), UNO_QUERY_THROW)->setValueBinding(nullptr);
      });
      return;
    }
    const auto area = office::excel::ParseA1Area(address, m_shape.sheet.session->MaxRows());
    // A single cell has equal corners. "F6:G7" parses as an area too, but its corners differ and
    // it is refused, since the binding holds one cell.
    if (!area || area->first != area->last) throw OfficeFailure("LinkedCell \"" + address + "\" is not one cell");
    m_shape.Uno().Call("linking the scroll bar to " + address, [&] {
      const Reference<css::sheet::XSpreadsheet> sheet =
          SheetNamed(*m_shape.sheet.session, *m_shape.sheet.workbook, m_shape.sheet.name);
      // The bound cell lies on the sheet that holds the scroll bar. Only row and column are taken
      // from the parsed address, each less one because CellAddress counts from 0: F6 on the first
      // sheet becomes (0, 5, 5).
      const sal_Int16 index = Reference<css::sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress().Sheet;
      css::beans::NamedValue cell;
      cell.Name = "BoundCell";
      cell.Value <<= css::table::CellAddress(index, area->first.column - 1, area->first.row - 1);
      // The service learns its cell from a creation argument, a NamedValue called BoundCell
      // wrapped in an Any, so a new link needs a new binding object and not a change to the old
      // one.
      const Any argument(cell);
      const Reference<css::form::binding::XValueBinding> binding(
          Reference<css::lang::XMultiServiceFactory>(m_shape.sheet.workbook->document.Document(), UNO_QUERY_THROW)
              ->createInstanceWithArguments("com.sun.star.table.CellValueBinding", css::uno::Sequence<Any>(&argument, 1)),
          UNO_QUERY_THROW);
      const Reference<css::beans::XPropertySet> control = m_shape.Control();
      // Must be read before setValueBinding, which replaces the bar's value with the cell's.
      const Any value = control->getPropertyValue("ScrollValue");
      Reference<css::form::binding::XBindableValue>(control, UNO_QUERY_THROW)->setValueBinding(binding);
      // Bound, the bar shows its cell; an empty cell would put the bar at nothing, so it
      // gets the bar's value instead and the two agree.
      if (sheet->getCellByPosition(area->first.column - 1, area->first.row - 1)->getType() ==
          css::table::CellContentType_EMPTY) {
        // Set while bound, the value also goes through the binding to the cell: a bar at 40 linked
        // to an empty F6 leaves 40 in F6. A cell that has content is left alone and moves the bar
        // instead.
        control->setPropertyValue("ScrollValue", value);
      }
    });
  }

  // Held by value, so this object works on without the Shape it was read from.
  ShapeRef m_shape;
};

const automation::DispatchTable<ControlFormat>& ControlFormat::Table() {
  // Built on first use and then shared by all ControlFormat objects. The handlers get the object
  // as their first argument and must not capture one.
  static const automation::DispatchTable<ControlFormat> table = [] {
    BoundTable<ControlFormat> t(office::excel::ControlFormatInterface());
    const struct {
      const char* member;
      const char* property;
    } settings[] = {{"Max", "ScrollValueMax"},
                    {"Min", "ScrollValueMin"},
                    {"Value", "ScrollValue"},
                    {"SmallChange", "LineIncrement"},
                    {"LargeChange", "BlockIncrement"}};
    for (const auto& s : settings) {
      // Copied out of the loop so that the handlers capture the pointer by value. The settings
      // array is gone once the builder returns, but the string literals it points to last as long
      // as the program.
      const char* property = s.property;
      t.Get(s.member, [property](ControlFormat& c, Args) { return c.Setting(property); });
      t.Put(s.member, [property](ControlFormat& c, Args a) {
        // In a property put the assigned value is the last argument, after any index arguments.
        c.Set(property, a.back());
        return Variant();
      });
    }
    t.Get("LinkedCell", [](ControlFormat& c, Args) { return Variant(c.LinkedCell()); });
    t.Put("LinkedCell", [](ControlFormat& c, Args a) {
      c.Link(automation::CStr(a.back()));
      return Variant();
    });
    return std::move(t).Build();
  }();
  return table;
}

// A shape of either kind, scroll bar or chart. Position and size work the same for both;
// ControlFormat and Chart each succeed for one kind only and throw for the other.
class Shape final : public office::excel::detail::TableObject<Shape> {
 public:
  explicit Shape(ShapeRef shape) : m_shape(std::move(shape)) {}

  static const automation::DispatchTable<Shape>& Table();

 private:
  // One function for two members: top true reads Y for Top, false reads X for Left. Extent does
  // the same with height and width.
  double Position(bool top) const {
    return m_shape.Uno().Call("reading the position of shape " + m_shape.name, [&] {
      const css::awt::Point at = m_shape.Find()->getPosition();
      return ToPoints(top ? at.Y : at.X);
    });
  }
  void Move(bool top, double points) const {
    m_shape.Uno().Call("moving shape " + m_shape.name, [&] {
      const Reference<css::drawing::XShape> shape = m_shape.Find();
      // setPosition takes both coordinates, so the current point is read and only one is replaced.
      // The other keeps its exact value, with no rounding through points. The point is a copy, so
      // nothing moves until it is set.
      css::awt::Point at = shape->getPosition();
      (top ? at.Y : at.X) = ToHundredthMm(points);
      shape->setPosition(at);
    });
  }
  double Extent(bool height) const {
    return m_shape.Uno().Call("reading the size of shape " + m_shape.name, [&] {
      const css::awt::Size size = m_shape.Find()->getSize();
      return ToPoints(height ? size.Height : size.Width);
    });
  }
  void Resize(bool height, double points) const {
    m_shape.Uno().Call("resizing shape " + m_shape.name, [&] {
      const Reference<css::drawing::XShape> shape = m_shape.Find();
      // As in Move, both dimensions are set together, and the one not asked for is passed back as
      // it was.
      css::awt::Size size = shape->getSize();
      (height ? size.Height : size.Width) = ToHundredthMm(points);
      shape->setSize(size);
    });
  }

  // Checks for a clash first, then changes the document, and last the held name. A chart always
  // ends in a throw, so only control shapes get a new name.
  void Rename(const std::string& name) {
    m_shape.Uno().Call("renaming shape " + m_shape.name, [&] {
      const Reference<css::drawing::XShape> shape = m_shape.Find();
      const Reference<css::drawing::XShape> other =
          FindShape(m_shape.sheet.workbook->document.Document(),
                    SheetNamed(*m_shape.sheet.session, *m_shape.sheet.workbook, m_shape.sheet.name), name);
      // UNO references compare by object identity. A new name that matches this shape's present
      // one finds the shape itself, which is no clash.
      if (other.is() && other != shape) throw OfficeFailure("The sheet already has a shape named " + name);
      const Reference<css::drawing::XControlShape> control(shape, UNO_QUERY);
      if (control.is()) {
        // Both names are kept alike, as AddFormControl sets them: the shape's is the one ExcelName
        // reads, and the control model has a separate Name property.
        Reference<css::container::XNamed>(shape, UNO_QUERY_THROW)->setName(ToUno(name));
        Reference<css::beans::XPropertySet>(control->getControl(), UNO_QUERY_THROW)->setPropertyValue("Name", Any(ToUno(name)));
        return;
      }
      // A table chart's name is its embedded object's, which Calc does not let change.
      throw OfficeFailure("Calc cannot rename the chart " + m_shape.name);
    });
    // Left until Call has returned. After a refused rename the old name is still held and still
    // finds the shape.
    m_shape.name = name;
  }

  Variant ControlFormatOf() const {
    // The control is fetched only for its checks: a deleted shape or a chart fails here, and not
    // later at the first use of the returned object.
    m_shape.Uno().Call("finding shape " + m_shape.name, [&] { m_shape.Control(); });
    return Variant(std::make_shared<ControlFormat>(m_shape));
  }

  Variant ChartOf() const {
    // Finding the shape first separates two failures: a shape that is gone throws here, while one
    // that is there but has no known chart, such as a scroll bar, reaches the message below.
    m_shape.Uno().Call("finding shape " + m_shape.name, [&] { m_shape.Find(); });
    const auto chart = FindCalcChart(m_shape.sheet.session, m_shape.sheet.workbook, m_shape.sheet.name, m_shape.name);
    if (!chart) throw OfficeFailure("The shape " + m_shape.name + " holds no chart made in this session");
    return Variant(MakeCalcChart(*chart));
  }

  ShapeRef m_shape;
};

const automation::DispatchTable<Shape>& Shape::Table() {
  static const automation::DispatchTable<Shape> table = [] {
    BoundTable<Shape> t(office::excel::ShapeInterface());
    t.Get("Name", [](Shape& s, Args) {
      // The result is dropped. The lookup makes Name fail for a deleted shape, where the held
      // string alone would still answer.
      s.m_shape.Uno().Call("finding shape " + s.m_shape.name, [&] { s.m_shape.Find(); });
      return Variant(s.m_shape.name);
    });
    t.Put("Name", [](Shape& s, Args a) {
      s.Rename(automation::CStr(a.back()));
      return Variant();
    });
    // Two flags choose among four functions. Top is vertical and no extent, so it goes to
    // Position(true) or Move(true) and uses Y; Width is an extent and not vertical, so it goes to
    // Extent(false) or Resize(false).
    const struct {
      const char* member;
      bool vertical;
      bool extent;
    } positions[] = {{"Top", true, false}, {"Left", false, false}, {"Height", true, true}, {"Width", false, true}};
    for (const auto& p : positions) {
      // Copied so that the handlers do not refer to the local array, which ends with the builder.
      const bool vertical = p.vertical;
      const bool extent = p.extent;
      t.Get(p.member, [vertical, extent](Shape& s, Args) {
        return Variant(extent ? s.Extent(vertical) : s.Position(vertical));
      });
      t.Put(p.member, [vertical, extent](Shape& s, Args a) {
        const double points = automation::CDbl(a.back());
        extent ? s.Resize(vertical, points) : s.Move(vertical, points);
        return Variant();
      });
    }
    t.Get("ControlFormat", [](Shape& s, Args) { return s.ControlFormatOf(); });
    t.Get("Chart", [](Shape& s, Args) { return s.ChartOf(); });
    return std::move(t).Build();
  }();
  return table;
}

// The collection keeps only the sheet. Each use lists the draw page afresh, so shapes added or
// deleted in between are seen, and the Shape objects it hands out carry a name and no position.
class Shapes final : public office::excel::detail::TableObject<Shapes> {
 public:
  explicit Shapes(CalcSheetRef sheet) : m_sheet(std::move(sheet)) {}

  static const automation::DispatchTable<Shapes>& Table();

 private:
  std::vector<std::string> Names() const {
    return m_sheet.session->Uno().Call("listing the shapes", [&] {
      std::vector<std::string> names;
      for (const auto& shape :
           ShapesOf(m_sheet.workbook->document.Document(), SheetNamed(*m_sheet.session, *m_sheet.workbook, m_sheet.name))) {
        // A shape with no name still gets an entry, so the list stays in step with the draw page
        // and Count includes it.
        names.push_back(ExcelName(shape));
      }
      return names;
    });
  }

  Variant Item(const Variant& key) const {
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(key);
    const std::vector<std::string> names = Names();
    if (item.index) {
      // Excel's index starts at 1: with three shapes 1 to 3 are accepted, and 1 becomes names[0].
      // The check comes before the cast to an unsigned type, where 0 or a negative number would
      // turn into a huge index.
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(names.size())) {
        office::excel::detail::ThrowNoItem("Shapes", item);
      }
      return Variant(MakeCalcShape(m_sheet, names[static_cast<std::size_t>(*item.index - 1)]));
    }
    for (const std::string& name : names) {
      // The new object gets the name as the document spells it, not as the caller's key does.
      if (SameName(name, item.name)) return Variant(MakeCalcShape(m_sheet, name));
    }
    office::excel::detail::ThrowNoItem("Shapes", item);
  }

  // A scroll bar form control "Scroll Bar N" at Left, Top, Width, Height (points).
  Variant AddFormControl(Args a) const {
    const std::int32_t type = automation::CLng(a[0]);
    if (type != kScrollBar) throw OfficeFailure("Form control type " + std::to_string(type) + " is not supported (8 xlScrollBar)");
    // All four measures are converted before Call, so a bad argument fails before anything is
    // created and leaves no half-made shape on the sheet. A width of 72 points becomes 2540.
    const css::awt::Point at(ToHundredthMm(automation::CDbl(a[1])), ToHundredthMm(automation::CDbl(a[2])));
    const css::awt::Size size(ToHundredthMm(automation::CDbl(a[3])), ToHundredthMm(automation::CDbl(a[4])));
    const std::string name = m_sheet.session->Uno().Call("adding a scroll bar", [&] {
      const Reference<css::sheet::XSpreadsheet> sheet = SheetNamed(*m_sheet.session, *m_sheet.workbook, m_sheet.name);
      // The number is one above the highest that ends any shape's name on this sheet, charts
      // included: beside "Scroll Bar 3" and "Chart 5" the new bar is "Scroll Bar 6".
      const std::string added = "Scroll Bar " + std::to_string(NextShapeNumber(m_sheet.workbook->document.Document(), sheet));
      const Reference<css::lang::XMultiServiceFactory> factory(m_sheet.workbook->document.Document(), UNO_QUERY_THROW);
      // A form control comes in two parts, both made by the document's factory: this shape gives
      // it a place on the draw page, and the model below holds the scroll bar's settings.
      // setControl joins them.
      const Reference<css::drawing::XControlShape> shape(factory->createInstance("com.sun.star.drawing.ControlShape"),
                                                         UNO_QUERY_THROW);
      const Reference<css::awt::XControlModel> model(factory->createInstance("com.sun.star.form.component.ScrollBar"),
                                                     UNO_QUERY_THROW);
      const Reference<css::beans::XPropertySet> settings(model, UNO_QUERY_THROW);
      settings->setPropertyValue("Name", Any(ToUno(added)));
      // Excel's scroll bar starts at 0 to 100 in steps of 1 and 10.
      settings->setPropertyValue("ScrollValueMin", Any(sal_Int32(0)));
      settings->setPropertyValue("ScrollValueMax", Any(sal_Int32(100)));
      settings->setPropertyValue("LineIncrement", Any(sal_Int32(1)));
      settings->setPropertyValue("BlockIncrement", Any(sal_Int32(10)));
      shape->setControl(model);
      shape->setPosition(at);
      shape->setSize(size);
      // Until it is added to the sheet's draw page the shape belongs to no sheet, and ShapesOf
      // would not list it.
      Reference<css::drawing::XShapes>(DrawPage(m_sheet.workbook->document.Document(), sheet), UNO_QUERY_THROW)->add(Reference<css::drawing::XShape>(shape, UNO_QUERY_THROW));
      // The model's Name set above is not the shape's. ExcelName reads this one, so the Shape
      // returned below can find the bar only once it is set.
      Reference<css::container::XNamed>(shape, UNO_QUERY_THROW)->setName(ToUno(added));
      return added;
    });
    return Variant(MakeCalcShape(m_sheet, name));
  }

  CalcSheetRef m_sheet;
};

const automation::DispatchTable<Shapes>& Shapes::Table() {
  static const automation::DispatchTable<Shapes> table = [] {
    BoundTable<Shapes> t(office::excel::ShapesInterface());
    t.Get("Count", [](Shapes& s, Args) { return Variant(static_cast<std::int32_t>(s.Names().size())); });
    t.Get("Item", [](Shapes& s, Args a) { return s.Item(a[0]); });
    t.Method("AddFormControl", [](Shapes& s, Args a) { return s.AddFormControl(a); });
    return std::move(t).Build();
  }();
  return table;
}

}  // namespace

automation::ObjectRef MakeCalcShapes(CalcSheetRef sheet) { return std::make_shared<Shapes>(std::move(sheet)); }

// Does not check that the shape exists; that shows at the object's first call, when Find looks for
// the name.
automation::ObjectRef MakeCalcShape(CalcSheetRef sheet, std::string name) {
  return std::make_shared<Shape>(ShapeRef{std::move(sheet), std::move(name)});
}

// Gives 1 for a sheet without numbered shapes, and otherwise one above the highest number. Gaps
// are not filled: after 1 and 3 comes 4. It opens no Call itself, so a caller runs it inside one.
int NextShapeNumber(const Document& document, const Reference<css::sheet::XSpreadsheet>& sheet) {
  int highest = 0;
  for (const auto& shape : ShapesOf(document, sheet)) {
    const std::string name = ExcelName(shape);
    // Finds the last character that is no digit. In "Scroll Bar 12" that is the space at 10, so
    // the number starts at 11. A name of digits only gives npos and is taken whole; one that ends
    // in a letter gives an empty number and is passed over.
    const std::size_t digits = name.find_last_not_of("0123456789");
    const std::string number = name.substr(digits == std::string::npos ? 0 : digits + 1);
    // At most eight digits are accepted, so the value stays within 99999999 and stoi cannot
    // overflow an int. Longer runs of digits do not count towards the highest.
    if (!number.empty() && number.size() < 9) highest = std::max(highest, std::stoi(number));
  }
  return highest + 1;
}

}  // namespace office::libreoffice::excel
