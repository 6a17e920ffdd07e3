// The parts of a chart of the LibreOffice back end: titles, series and axes. Each change
// goes into the chart's description and the chart is drawn again from it.
#include <functional>
#include <limits>

#include "automation/Conversion.h"
#include "office/excel/ChartParts.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/RangeAddress.h"
#include "office/excel/RangeValue.h"
#include "office/formula/Parser.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcChartData.h"
#include "office/libreoffice/excel/CalcCharts.h"

namespace office::libreoffice::excel {
namespace {

using automation::IsMissing;
using automation::Variant;
using office::excel::Args;

// Which text of the chart a title object shows.
using TextSlot = std::function<std::string&(model::Chart&)>;

// Characters(Start, Length): the part of a title from character Start (from 1) on, the
// whole text when both are left out; counted in bytes, which is characters for the
// suite's texts.
class Characters final : public office::excel::detail::TableObject<Characters> {
 public:
  // `start` counts from 0 here, one less than the caller's Start, and a length of npos means up to
  // the end of the text.
  Characters(CalcChartRef chart, TextSlot slot, std::size_t start, std::size_t length)
      : m_chart(std::move(chart)), m_slot(std::move(slot)), m_start(start), m_length(length) {}

  static const automation::DispatchTable<Characters>& Table() {
    static const automation::DispatchTable<Characters> table = [] {
      BoundTable<Characters> t(office::excel::CharactersInterface());
      // Start() never exceeds the text's size, so substr cannot throw. For "Sales" and Start 9,
      // m_start is 8, cut to 5, and the result is empty.
      t.Get("Text", [](Characters& c, Args) { return Variant(c.Text().substr(c.Start(), c.m_length)); });
      t.Put("Text", [](Characters& c, Args a) {
        // The new value is the last argument of a put. In "Sales 2020" with Start 7 and Length 4,
        // putting "2021" replaces the four characters from offset 6. A start past the end appends,
        // and a length past the end stops there.
        c.Text().replace(c.Start(), c.m_length, automation::CStr(a.back()));
        c.m_chart.Redraw();
        return Variant();
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  // Looked up through the slot on each use, so the object sees changes made elsewhere and holds no
  // reference into the model that could go stale.
  std::string& Text() const { return m_slot(m_chart.Model()); }
  std::size_t Start() const { return std::min(m_start, Text().size()); }

  CalcChartRef m_chart;
  TextSlot m_slot;
  std::size_t m_start;
  std::size_t m_length;
};

// Checks and converts the caller's numbers: Start 7 becomes offset 6. The largest 32-bit value
// stands for a missing Length and is turned into npos, so passing that number explicitly also
// means the rest of the text.
Variant MakeCharacters(const CalcChartRef& chart, const TextSlot& slot, const Variant& start, const Variant& length) {
  const std::int32_t first = IsMissing(start) ? 1 : automation::CLng(start);
  const std::int32_t count = IsMissing(length) ? std::numeric_limits<std::int32_t>::max() : automation::CLng(length);
  // Checked before the subtraction and the casts to size_t below, where a negative number would
  // become a huge one.
  if (first < 1 || count < 0) throw OfficeFailure("Characters: Start counts from 1 and Length cannot be negative");
  return Variant(std::make_shared<Characters>(chart, slot, static_cast<std::size_t>(first - 1),
                                              count == std::numeric_limits<std::int32_t>::max()
                                                  ? std::string::npos
                                                  : static_cast<std::size_t>(count)));
}

// ChartTitle and AxisTitle: the same members over different texts, under each one's own
// interface (`Describe`).
template <const automation::InterfaceDesc& (*Describe)()>
class Title final : public office::excel::detail::TableObject<Title<Describe>> {
 public:
  // The slot picks the text out of whichever model it is given, so one class serves the chart's
  // title and every axis title.
  Title(CalcChartRef chart, TextSlot slot) : m_chart(std::move(chart)), m_slot(std::move(slot)) {}

  static const automation::DispatchTable<Title>& Table() {
    static const automation::DispatchTable<Title> table = [] {
      BoundTable<Title> t(Describe());
      t.Get("Text", [](Title& s, Args) { return Variant(s.m_slot(s.m_chart.Model())); });
      t.Put("Text", [](Title& s, Args a) {
        // The model is changed first, because Redraw draws from it.
        s.m_slot(s.m_chart.Model()) = automation::CStr(a.back());
        s.m_chart.Redraw();
        return Variant();
      });
      // Passes the slot on rather than the text, so a change made through Characters lands in the
      // same string of the model.
      t.Get("Characters", [](Title& s, Args a) { return MakeCharacters(s.m_chart, s.m_slot, a[0], a[1]); });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  CalcChartRef m_chart;
  TextSlot m_slot;
};
using ChartTitle = Title<office::excel::ChartTitleInterface>;
using AxisTitle = Title<office::excel::AxisTitleInterface>;

// Names an axis by type and group and looks up its data on each call; no pointer to the model's
// axis is kept between calls.
class Axis final : public office::excel::detail::TableObject<Axis> {
 public:
  Axis(CalcChartRef chart, model::AxisType type, model::AxisGroup group)
      : m_chart(std::move(chart)), m_type(type), m_group(group) {}

  static const automation::DispatchTable<Axis>& Table() {
    static const automation::DispatchTable<Axis> table = [] {
      BoundTable<Axis> t(office::excel::AxisInterface());
      t.Get("HasTitle", [](Axis& x, Args) { return Variant(x.Data().hasTitle); });
      t.Put("HasTitle", [](Axis& x, Args a) {
        x.Data().hasTitle = a.back().AsBool();
        x.m_chart.Redraw();
        return Variant();
      });
      t.Get("AxisTitle", [](Axis& x, Args) {
        // The result is not used; reaching the axis now makes a failing lookup surface here
        // instead of at the first use of the title.
        x.Data();
        const model::AxisType type = x.m_type;
        const model::AxisGroup group = x.m_group;
        // Type and group are captured by value, so the title goes on working after this Axis
        // object is gone.
        return Variant(std::make_shared<AxisTitle>(
            x.m_chart, [type, group](model::Chart& c) -> std::string& { return c.AxisOf(type, group).title; }));
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  model::Axis& Data() const { return m_chart.Model().AxisOf(m_type, m_group); }

  CalcChartRef m_chart;
  model::AxisType m_type;
  model::AxisGroup m_group;
};

// A series' name or values as the description keeps them: a formula (read as a cell's
// formula is, kept in R1C1), or a constant as given. A formula must parse: error 1004
// otherwise, before anything changes.
std::string SeriesSource(const Variant& value) {
  // A range object comes first: it becomes an absolute reference, so the stored formula does not
  // depend on any base cell.
  if (const auto range = AreaOfCalcRangeAnySheet(value)) {
    return "=" + formula::PrintR1C1(*office::excel::AbsoluteReference(range->first, range->second));
  }
  const std::string text = automation::CStr(value);
  // Constants, the empty text among them, pass through unparsed; an empty name is what later makes
  // ShownName answer "Series<n>".
  if (text.empty() || text.front() != '=') return text;
  // The notation is judged from the text itself, and row 1, column 1 is the base for relative
  // references. "=Sheet1!$B$1" is kept as "=Sheet1!R1C2".
  return "=" + formula::PrintR1C1(*formula::ParseFormula(text, office::excel::NotationOf(text, {1, 1}), {1, 1}));
}

// The name a series shows: its formula's value (the text of the cell it names), a
// constant as it is, Excel's "Series<n>" when it has none.
std::string ShownName(const CalcChartRef& chart, std::size_t index) {
  const std::string name = chart.Model().series.at(index).name;
  // Index 0 gives "Series1", as Excel counts from 1.
  if (name.empty()) return "Series" + std::to_string(index + 1);
  if (name.front() != '=') return name;
  // Evaluating the formula reads cells from Calc, which CalcChartData requires to happen inside
  // UnoSession::Call.
  const formula::Value value = chart.session->Uno().Call("reading the series' name", [&] {
    return chart.Data().ValueOf(name);
  });
  if (const auto* text = value.Text()) return *text;
  if (const auto* number = value.Number()) return automation::CStr(Variant(*number));
  // A value that is neither text nor number has no name to show, so the stored R1C1 formula is
  // returned instead.
  return name;
}

// Refers to its series by position, since a pointer into the model's vector would dangle once
// NewSeries makes it grow.
class Series final : public office::excel::detail::TableObject<Series> {
 public:
  Series(CalcChartRef chart, std::size_t index) : m_chart(std::move(chart)), m_index(index) {}

  static const automation::DispatchTable<Series>& Table() {
    static const automation::DispatchTable<Series> table = [] {
      BoundTable<Series> t(office::excel::SeriesInterface());
      t.Get("Name", [](Series& s, Args) {
        // Run for its check alone: an index past the end then fails with the message in Data() and
        // not with the exception of vector::at in ShownName.
        s.Data();
        return Variant(ShownName(s.m_chart, s.m_index));
      });
      // SeriesSource finishes before the assignment, so a formula that does not parse leaves the
      // old name in place and nothing is redrawn.
      t.Put("Name", [](Series& s, Args a) { return s.Change([&](model::Series& x) { x.name = SeriesSource(a.back()); }); });
      t.Put("Values", [](Series& s, Args a) { return s.Change([&](model::Series& x) { x.values = SeriesSource(a.back()); }); });
      t.Get("ChartType", [](Series& s, Args) {
        const model::Series& series = s.Data();
        // A series without a type of its own reports the chart's.
        return Variant(static_cast<std::int32_t>(series.chartType.value_or(s.m_chart.Model().type)));
      });
      t.Put("ChartType", [](Series& s, Args a) {
        return s.Change([&](model::Series& x) { x.chartType = office::excel::ChartTypeOf(a.back()); });
      });
      t.Get("AxisGroup", [](Series& s, Args) { return Variant(static_cast<std::int32_t>(s.Data().axisGroup)); });
      t.Put("AxisGroup", [](Series& s, Args a) {
        return s.Change([&](model::Series& x) { x.axisGroup = office::excel::AxisGroupOf(a.back()); });
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  model::Series& Data() const {
    model::Chart& chart = m_chart.Model();
    if (m_index >= chart.series.size()) throw OfficeFailure("The series has been deleted");
    return chart.series[m_index];
  }

  template <typename Edit>
  Variant Change(Edit&& edit) const {
    // The reference is good only for this call, and `edit` must not add or remove series. If
    // `edit` throws, the redraw is skipped.
    model::Series& series = Data();
    edit(series);
    m_chart.Redraw();
    return Variant();
  }

  CalcChartRef m_chart;
  std::size_t m_index;
};

class SeriesCollection final : public office::excel::detail::TableObject<SeriesCollection> {
 public:
  explicit SeriesCollection(CalcChartRef chart) : m_chart(std::move(chart)) {}

  static const automation::DispatchTable<SeriesCollection>& Table() {
    static const automation::DispatchTable<SeriesCollection> table = [] {
      BoundTable<SeriesCollection> t(office::excel::SeriesCollectionInterface());
      t.Get("Count", [](SeriesCollection& c, Args) {
        return Variant(static_cast<std::int32_t>(c.m_chart.Model().series.size()));
      });
      t.Get("Item", [](SeriesCollection& c, Args a) { return c.Item(a[0]); });
      t.Method("NewSeries", [](SeriesCollection& c, Args) {
        auto& series = c.m_chart.Model().series;
        // The new series has neither name nor values yet. SetSeries in CalcChartDocument.cpp still
        // adds it to the drawing, so its index is valid at once and a script can fill it in
        // through the returned object.
        series.emplace_back();
        c.m_chart.Redraw();
        return Variant(std::make_shared<Series>(c.m_chart, series.size() - 1));
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  Variant Item(const Variant& key) const {
    // The key holds either a number or a name; the number is tried first.
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(key);
    const auto& series = m_chart.Model().series;
    if (item.index) {
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(series.size())) {
        office::excel::detail::ThrowNoItem("SeriesCollection", item);
      }
      // From Excel's count to the vector's: with two series, Item(2) gives index 1, while 0 and 3
      // are refused above.
      return Variant(std::make_shared<Series>(m_chart, static_cast<std::size_t>(*item.index - 1)));
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
      // Compares with the name shown, so "Series2" finds an unnamed second series, and a formula's
      // name is found by its cell's text. Names need not be unique: the first match wins. Each
      // formula name costs a call into Calc.
      if (office::excel::detail::SameName(ShownName(m_chart, i), item.name)) return Variant(std::make_shared<Series>(m_chart, i));
    }
    // Has to throw, as the function has no value to return after it.
    office::excel::detail::ThrowNoItem("SeriesCollection", item);
  }

  CalcChartRef m_chart;
};

}  // namespace

automation::ObjectRef MakeCalcChartTitle(CalcChartRef chart) {
  return std::make_shared<ChartTitle>(std::move(chart), [](model::Chart& c) -> std::string& { return c.title; });
}

automation::ObjectRef MakeCalcSeriesCollection(CalcChartRef chart) {
  return std::make_shared<SeriesCollection>(std::move(chart));
}

// Only makes the handle: the model's axis is first looked up when a member is used.
automation::ObjectRef MakeCalcAxis(CalcChartRef chart, model::AxisType type, model::AxisGroup group) {
  return std::make_shared<Axis>(std::move(chart), type, group);
}

}  // namespace office::libreoffice::excel
