// The application, workbook, worksheet and range members over Calc's own API.
#include <cmath>
#include <regex>

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XArrayFormulaTokens.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/task/XStatusIndicatorFactory.hpp>
#include <com/sun/star/ui/UIElementType.hpp>
#include <com/sun/star/ui/XUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include "NativeWay.h"
#include "VbaObject.h"
#include "office/libreoffice/CalcDocument.h"
#include "office/libreoffice/OfficeAddress.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::probe {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// AppCommandBars creates the bar under this URL; AppControls changes and then removes the same
// one.
constexpr char kToolbar[] = "private:resource/toolbar/custom_meterbus";

std::string Number(double value) { return Show(Any(value)); }

// The frame is reached through the document's current controller, which a document loaded with
// Hidden has as well. The window, the status indicator and the layout manager are all taken from
// it.
Reference<css::frame::XFrame> FrameOf(const Reference<css::sheet::XSpreadsheetDocument>& book) {
  return Reference<css::frame::XModel>(book, UNO_QUERY_THROW)->getCurrentController()->getFrame();
}

// Counts the spreadsheets among everything open on the desktop; other components fail the query,
// give an empty reference and are skipped.
int Spreadsheets(UnoSession& session) {
  const Reference<css::container::XEnumeration> all = session.Desktop()->getComponents()->createEnumeration();
  int count = 0;
  while (all->hasMoreElements()) {
    if (Reference<css::sheet::XSpreadsheetDocument>(all->nextElement(), UNO_QUERY).is()) ++count;
  }
  return count;
}

// These are the sheet's own names. The document has a separate NamedRanges property for names that
// are valid in the whole workbook.
Reference<css::sheet::XNamedRanges> LocalNames(const Reference<css::sheet::XSpreadsheet>& sheet) {
  return Reference<css::sheet::XNamedRanges>(
      Reference<css::beans::XPropertySet>(sheet, UNO_QUERY_THROW)->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
}

// Checks a cell's result: an error code (#NAME? is 525) or a number other than expected.
std::string Wrong(const Reference<css::table::XCell>& cell, double expected) {
  // The error is looked at first, since the value of a failed formula says nothing. An empty
  // result means the cell is right, which lets callers join several results and test the whole for
  // emptiness.
  if (const sal_Int32 error = cell->getError(); error != 0) return "error " + std::to_string(error);
  // The tolerance absorbs binary rounding in computed values such as 0.099 / 10.
  if (std::abs(cell->getValue() - expected) > 1e-9) return Number(cell->getValue()) + " (not " + Number(expected) + ")";
  return {};
}

// Sets a formula as parsed tokens rather than as text, so the Excel notation, A1 or R1C1 as `r1c1`
// says, is read by st.formulas and not by Calc's own cell input.
void SetFormula(const NativeState& st, const char* a1, const std::string& formula, bool r1c1) {
  const Reference<css::table::XCell> cell = CellAt(st.sheet, a1);
  // The parser needs the cell's zero-based column and row, because relative references are stored
  // as distances from the cell that holds them. For D2 that is column 3, row 1.
  const Reference<css::sheet::XCellRangeAddressable> at(cell, UNO_QUERY_THROW);
  const css::table::CellRangeAddress address = at->getRangeAddress();
  Reference<css::sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)
      ->setTokens(st.formulas->Parse(formula, r1c1, address.StartColumn, address.StartRow));
}

// The texts as the server writes them refer to its local names as Sheet1!Name.
std::string WithoutSheetPrefix(const std::string& formula) { return std::regex_replace(formula, std::regex("Sheet1!Ctr"), "Ctr"); }

Outcome AppVisible(NativeState& st) {
  // On a document of its own, and alone: showing the window of a hidden document in a
  // headless office has taken the office down a moment later (an abort in its focus
  // handling), so the step closes another document to see.
  CalcDocument document = CalcDocument::New(st.session);
  const Reference<css::awt::XWindow2> window(FrameOf(document.Document())->getContainerWindow(), UNO_QUERY_THROW);
  window->setVisible(true);
  const bool shown = window->isVisible();
  window->setVisible(false);
  const bool hidden = !window->isVisible();
  document.Close();
  // Opening and closing one more document shows that the office still answers after the window was
  // shown.
  CalcDocument::New(st.session).Close();
  // Hiding is what must work; whether showing reads back True is reported and not required.
  Check(hidden, "the frame window stays visible");
  return Works(std::string("frame window: setVisible(true) reads back ") + (shown ? "True" : "False") +
               ", setVisible(false) reads back False; a headless office has no screen either way");
}

Outcome AppVersion(NativeState& st) {
  const Reference<css::lang::XMultiServiceFactory> provider =
      css::configuration::theDefaultProvider::get(st.session.Context());
  // ConfigurationAccess gives a read-only view of one configuration node, and the node is chosen
  // by this "nodepath" argument.
  css::beans::NamedValue path;
  path.Name = "nodepath";
  path.Value <<= ToUno("/org.openoffice.Setup/Product");
  const Any argument(path);
  const Reference<css::container::XNameAccess> product(
      provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", Sequence<Any>(&argument, 1)),
      UNO_QUERY_THROW);
  const std::string version = TextOf(product->getByName("ooSetupVersion"));
  return Partly("LibreOffice's own version \"" + version +
                "\" (configuration ooSetupVersion); Excel's version must be our setting, since callers read "
                "11 or less as 65,536 rows");
}

// The indicator has no way to read its text, so this step has nothing to check: it passes when
// none of the calls throws.
Outcome AppStatusBar(NativeState& st) {
  const Reference<css::task::XStatusIndicatorFactory> factory(FrameOf(st.book), UNO_QUERY_THROW);
  const Reference<css::task::XStatusIndicator> indicator = factory->createStatusIndicator();
  indicator->start("Reading...", 0);
  indicator->setText("Waiting time...");
  indicator->end();
  return Partly("the frame's status indicator takes the text (start / setText / end); it cannot be read back, so "
                "the text read must be kept by us, and a headless office shows nothing");
}

Outcome AppWorkbooks(NativeState& st) {
  // Counted before and after, because the desktop already holds other spreadsheets, among them the
  // one the steps share.
  const int before = Spreadsheets(st.session);
  CalcDocument added = CalcDocument::New(st.session);
  const int after = Spreadsheets(st.session);
  // Closed ahead of the check, so a wrong count does not leave the extra document behind.
  added.Close();
  Check(after == before + 1, "the desktop counts " + std::to_string(after) + " spreadsheets after Add");
  return Works("new hidden document from private:factory/scalc; Count = spreadsheet documents among the desktop's "
               "components (" + std::to_string(before) + " -> " + std::to_string(after) + ")");
}

Outcome AppWorkbooksOpen(NativeState& st) {
  CalcDocument written = CalcDocument::New(st.session);
  // Sheet, column and row count from 0, so (0, 1, 1) is B2 on the first sheet. 12.5 has an exact
  // binary form, which makes the plain comparison after the trip through the file sound.
  written.Cell(0, 1, 1)->setValue(12.5);
  written.SaveAs(st.folder / "Opened.xlsx");
  written.Close();
  CalcDocument opened = CalcDocument::Open(st.session, st.folder / "Opened.xlsx");
  const double value = opened.Cell(0, 1, 1)->getValue();
  opened.Close();
  Check(value == 12.5, "B2 reads " + Number(value));
  return Works("loadComponentFromURL of the file URL (Hidden); B2 reads back 12.5");
}

Outcome AppAddIns(NativeState& st) {
  // The shipped add-in is an Office Open XML workbook under the .xla name, which type
  // detection alone does not take for a spreadsheet.
  const css::beans::PropertyValue arguments[] = {Property("Hidden", Any(true)),
                                                 Property("FilterName", Any(ToUno("Calc MS Excel 2007 XML")))};
  const Reference<css::sheet::XSpreadsheetDocument> addIn(
      st.session.Desktop()->loadComponentFromURL(ToUno(FileUrl(st.addIn)), "_blank", 0,
                                                 Sequence<css::beans::PropertyValue>(arguments, 2)),
      UNO_QUERY_THROW);
  // The sheets are counted while the add-in is open; the number goes into the text returned after
  // it is closed.
  const int sheets = Reference<css::container::XIndexAccess>(addIn->getSheets(), UNO_QUERY_THROW)->getCount();
  Reference<css::util::XCloseable>(addIn, UNO_QUERY_THROW)->close(true);
  return Partly("no add-in list in LibreOffice: AddIns.Add/Installed/Item must stay in our profile, as the embedded "
                "engine keeps them; the .xla opens as a hidden workbook (" + std::to_string(sheets) +
                " sheet) with the filter named (\"Calc MS Excel 2007 XML\"), which is what Installed = True can do");
}

// Builds a document toolbar with one button, finds it again by its name and shows it. The bar is
// left in place on purpose: AppControls works on its first item.
Outcome AppCommandBars(NativeState& st) {
  const Reference<css::ui::XUIConfigurationManager> manager =
      Reference<css::ui::XUIConfigurationManagerSupplier>(st.book, UNO_QUERY_THROW)->getUIConfigurationManager();
  const auto before = manager->getUIElementsInfo(css::ui::UIElementType::TOOLBAR).getLength();
  // An empty, writable container that belongs to no toolbar yet; insertSettings below ties it to
  // kToolbar.
  const Reference<css::container::XIndexContainer> settings = manager->createSettings();
  const css::beans::PropertyValue item[] = {Property("CommandURL", Any(ToUno(".uno:Save"))),
                                            Property("Label", Any(ToUno("Connect"))), Property("Type", Any(sal_Int16(0))),
                                            Property("IsVisible", Any(true))};
  settings->insertByIndex(0, Any(Sequence<css::beans::PropertyValue>(item, 4)));
  // The name sits on the container, not on a button. It comes back as the UIName property in
  // getUIElementsInfo, which is how an item can be looked up by name.
  Reference<css::beans::XPropertySet>(settings, UNO_QUERY_THROW)->setPropertyValue("UIName", Any(ToUno("MeterBus")));
  manager->insertSettings(kToolbar, Reference<css::container::XIndexAccess>(settings, UNO_QUERY_THROW));
  const auto after = manager->getUIElementsInfo(css::ui::UIElementType::TOOLBAR);
  bool named = false;
  for (const auto& info : after) {
    for (const auto& property : info) {
      rtl::OUString name;
      // The extraction fails when the property holds something other than a string, so such an
      // entry counts as not matching.
      if (property.Name == "UIName" && (property.Value >>= name) && name == "MeterBus") named = true;
    }
  }
  // Both parts are needed: the name shows the bar is listed, the count shows it was added once and
  // replaced nothing.
  Check(named && after.getLength() == before + 1, "the new bar is not listed by its name");
  const Reference<css::frame::XLayoutManager> layout(
      Reference<css::beans::XPropertySet>(FrameOf(st.book), UNO_QUERY_THROW)->getPropertyValue("LayoutManager"),
      UNO_QUERY_THROW);
  // The layout manager builds the bar for the frame before it can show it. What showElement and
  // isElementVisible answer is reported, not checked.
  layout->createElement(kToolbar);
  const bool shown = layout->showElement(kToolbar);
  const bool visible = layout->isElementVisible(kToolbar);
  return Partly("document toolbars of the UI configuration manager: insertSettings / getUIElementsInfo (Count, Item by "
                "UIName) / removeSettings (Delete) work; Visible through the frame's layout manager: showElement " +
                std::string(shown ? "True" : "False") + ", isElementVisible " + (visible ? "True" : "False") +
                " (headless); only the document's bars, not the application's, and kept only in .ods");
}

// Rewrites the button left by AppCommandBars, reads it back and removes the bar, so it has to run
// after that step.
Outcome AppControls(NativeState& st) {
  const Reference<css::ui::XUIConfigurationManager> manager =
      Reference<css::ui::XUIConfigurationManagerSupplier>(st.book, UNO_QUERY_THROW)->getUIConfigurationManager();
  // With true the manager hands out a writable copy. Changes to it reach the toolbar through
  // replaceSettings below, not by themselves.
  const Reference<css::container::XIndexContainer> settings(manager->getSettings(kToolbar, true), UNO_QUERY_THROW);
  const std::string macro = "vnd.sun.star.script:Standard.MeterBus.StartTimer?language=Basic&location=document";
  const css::beans::PropertyValue item[] = {Property("CommandURL", Any(ToUno(macro))),
                                            Property("Label", Any(ToUno("START"))), Property("Type", Any(sal_Int16(0))),
                                            Property("Tooltip", Any(ToUno("Start logging"))),
                                            Property("IsVisible", Any(false))};
  settings->replaceByIndex(0, Any(Sequence<css::beans::PropertyValue>(item, 5)));
  manager->replaceSettings(kToolbar, Reference<css::container::XIndexAccess>(settings, UNO_QUERY_THROW));
  Sequence<css::beans::PropertyValue> stored;
  // Read afresh from the manager, so the properties are those it kept and not the local array.
  Reference<css::container::XIndexAccess>(manager->getSettings(kToolbar, false), UNO_QUERY_THROW)->getByIndex(0) >>= stored;
  std::string url;
  std::string tip;
  // Starts as true although the item was stored with false: a False in the report therefore really
  // came from the stored property.
  bool visible = true;
  for (const auto& property : stored) {
    rtl::OUString text;
    if (property.Name == "CommandURL" && (property.Value >>= text)) url = FromUno(text);
    if (property.Name == "Tooltip" && (property.Value >>= text)) tip = FromUno(text);
    if (property.Name == "IsVisible") property.Value >>= visible;
  }
  // Removed before the check, so the shared document loses the bar whatever the check finds.
  manager->removeSettings(kToolbar);
  Check(url == macro, "CommandURL reads " + url);
  return Partly("OnAction = the item's CommandURL (a vnd.sun.star.script URL of a Basic macro), ToolTipText = "
                "Tooltip (\"" + tip + "\"), Visible = IsVisible (" + (visible ? "True" : "False") +
                "); Enabled has no item property: a command is enabled by whoever dispatches it, so it needs a "
                "dispatch interceptor of ours answering the state; a click runs a Basic macro only in a document "
                "loaded with MacroExecutionMode 4");
}

// Later steps write "Sheet1" into names and formulas, so they rely on the sheet name confirmed
// here.
Outcome SheetNameParent(NativeState& st) {
  const std::string name = FromUno(Reference<css::container::XNamed>(st.sheet, UNO_QUERY_THROW)->getName());
  Check(name == "Sheet1", "the sheet is named " + name);
  return Works("XNamed.getName = \"Sheet1\"; Parent is the document the sheet came from (the object keeps it)");
}

Outcome RangeValue(NativeState& st) {
  // A value with many digits would show any detour through text or rounding. The comparison below
  // is exact for that reason, with no tolerance.
  CellAt(st.sheet, "B2")->setValue(10.000000000123);
  CellAt(st.sheet, "A2")->setValue(TimeStamp(1));
  const double reading = CellAt(st.sheet, "B2")->getValue();
  const double stamp = CellAt(st.sheet, "A2")->getValue();
  // Puts the reading back, since later steps take the minimum, maximum and distribution of
  // B2:B101.
  CellAt(st.sheet, "B2")->setValue(Reading(1));
  Check(reading == 10.000000000123 && stamp == TimeStamp(1), "values changed on the way");
  return Works("XCell.setValue / getValue, every digit kept; dates are the same serial numbers as Excel's (days "
               "since 1899-12-30)");
}

// Defines the sheet-local names that the formulas of NamesAdd and RangeValueNames refer to, so it
// comes before both.
Outcome RangeName(NativeState& st) {
  const Reference<css::sheet::XNamedRanges> names = LocalNames(st.sheet);
  const std::pair<const char*, const char*> cells[] = {
      {"CtrDataRef", "$A$1"},   {"CtrCount", "$G$6"},     {"CtrPoints", "$G$8"},   {"CtrBinsRef", "$C$1"},
      {"CtrFirstBin", "$C$2"},  {"CtrDistrRef", "$D$1"},  {"CtrAccumRef", "$E$1"}, {"CtrMinlimit", "$G$11"},
      {"CtrMaxlimit", "$G$12"}, {"CtrBinSize", "$G$13"},  {"CtrTotBins", "$G$14"},
      {"CtrxHistoAxis", "$C$2:$C$11"}, {"CtryHisto1Axis", "$D$2:$D$11"}, {"CtryHisto2Axis", "$E$2:$E$11"}};
  for (const auto& [name, cell] : cells) {
    // An existing definition is taken out first, so the name ends up with the content given here.
    if (names->hasByName(ToUno(name))) names->removeByName(ToUno(name));
    const std::string range = cell;
    // Calc's notation wants the sheet on both ends of a range: "$C$2:$C$11" becomes
    // "$Sheet1.$C$2:$Sheet1.$C$11", while "$G$6" becomes "$Sheet1.$G$6".
    const std::size_t colon = range.find(':');
    const std::string content = colon == std::string::npos
                                    ? "$Sheet1." + range
                                    : "$Sheet1." + range.substr(0, colon) + ":$Sheet1." + range.substr(colon + 1);
    // The cell address is the base for relative references. These contents are absolute, so A1 of
    // the first sheet does for all of them.
    names->addNewByName(ToUno(name), ToUno(content), css::table::CellAddress(0, 0, 0), 0);
  }
  // A formula proves that the name resolves, not just that it is listed. G6 must already hold the
  // count of readings: 100 gives 200.
  SetFormula(st, "I1", "=CtrCount*2", false);
  const std::string wrong = Wrong(CellAt(st.sheet, "I1"), 2.0 * kReadings);
  Check(wrong.empty(), "=CtrCount*2 gives " + wrong);
  return Works("the sheet's NamedRanges (an XNamedRanges, sheet-local) addNewByName(\"CtrCount\", \"$Sheet1.$G$6\"): "
               "the \"Sheet1!\" of the Excel name picks the sheet; =CtrCount*2 gives 200");
}

// Defines names whose content is a formula giving a range. When CtrPoints is at most CtrCount they
// cover the last CtrPoints rows, otherwise all readings. With a count of 100 and 20 points,
// CtryAxis starts 80 rows below A2 and one column to the right, which is B82:B101; CtrxAxis is the
// same window in column A.
Outcome NamesAdd(NativeState& st) {
  const std::string count = "Sheet1!CtrCount";
  const std::string points = "Sheet1!CtrPoints";
  // CtrisStripChart stands first because the other two formulas use it.
  const std::pair<const char*, std::string> formulas[] = {
      {"CtrisStripChart", "=" + points + "<=" + count},
      {"CtryAxis", "=IF(Sheet1!CtrisStripChart,OFFSET(Sheet1!R2C1," + count + "-" + points + ",1," + points +
                       ",1),OFFSET(Sheet1!R2C1,0,1," + count + ",1))"},
      {"CtrxAxis", "=IF(Sheet1!CtrisStripChart,OFFSET(Sheet1!R2C1," + count + "-" + points + ",0," + points +
                       ",1),OFFSET(Sheet1!R2C1,0,0," + count + ",1))"},
  };
  const Reference<css::sheet::XNamedRanges> names = LocalNames(st.sheet);
  std::string asWritten;
  // The first pass takes the texts as the server writes them, the second drops "Sheet1!" before
  // names starting with Ctr. Sheet1!R2C1 keeps its prefix in both. The second pass is reached when
  // the first gives a wrong sum.
  for (const bool stripped : {false, true}) {
    for (const auto& [name, formula] : formulas) {
      if (names->hasByName(ToUno(name))) names->removeByName(ToUno(name));
      // The name is created with a dummy content and gets its real one as tokens, because
      // addNewByName would read the text in Calc's notation and not as Excel's R1C1.
      names->addNewByName(ToUno(name), "0", css::table::CellAddress(0, 0, 0), 0);
      const std::string text = stripped ? WithoutSheetPrefix(formula) : formula;
      // A name has no cell of its own, so the base is column 0, row 0. The absolute R2C1 does not
      // depend on it.
      Reference<css::sheet::XFormulaTokens>(names->getByName(ToUno(name)), UNO_QUERY_THROW)
          ->setTokens(st.formulas->Parse(text, true, 0, 0));
    }
    // SUM makes the name's range visible as one number, which can be compared with the sum
    // expected for the window.
    SetFormula(st, "I2", "=SUM(CtryAxis)", false);
    const std::string wrong = Wrong(CellAt(st.sheet, "I2"), WindowSum());
    if (wrong.empty() && !stripped) return Works("R1C1 text parsed by the FormulaParser into the name's tokens");
    if (wrong.empty()) {
      return Partly("as written, =SUM(CtryAxis) gives " + asWritten +
                    "; with \"Sheet1!\" taken off the local names inside the formula (OFFSET(Sheet1!R2C1,CtrCount-"
                    "CtrPoints,...)) the R1C1 text parsed into the name's tokens gives the window's sum");
    }
    // Keeps the first pass's failure for the text of the second. If both fail, the exception below
    // carries the second one.
    asWritten = wrong;
  }
  throw Mismatch("=SUM(CtryAxis) gives " + asWritten);
}

// Writes the minimum, maximum and count as R1C1 text. The formulas stay in G11 and G12, which
// RangeName has named CtrMinlimit and CtrMaxlimit, and RangeValueNames computes its bins from
// them.
Outcome RangeValueR1C1(NativeState& st) {
  SetFormula(st, "G11", "=Min(R2C2:R101C2)", true);
  SetFormula(st, "G12", "=Max(R2C2:R101C2)", true);
  SetFormula(st, "G6", "=COUNTA(R2C1:R101C1)", true);
  // The three results are joined, so the check passes when all are empty and otherwise shows what
  // went wrong in any of them.
  const std::string wrong = Wrong(CellAt(st.sheet, "G11"), 10.0) + Wrong(CellAt(st.sheet, "G12"), 10.099) +
                            Wrong(CellAt(st.sheet, "G6"), kReadings);
  Check(wrong.empty(), wrong);
  return Works("the text is a formula in R1C1 (our formula reader tells A1 from R1C1), parsed by the FormulaParser "
               "(XL_R1C1, Excel English) and set as the cell's tokens: 10, 10.099, 100");
}

// Writes the bin width and the bin edges through the local names, first with the "Sheet1!" prefix
// and, if that gives wrong values, without it. It needs the names from RangeName and the limits
// from RangeValueR1C1.
Outcome RangeValueNames(NativeState& st) {
  const std::string binSize =
      "=IF(Sheet1!CtrMaxlimit >Sheet1!CtrMinlimit, (Sheet1!CtrMaxlimit - Sheet1!CtrMinlimit)/Sheet1!CtrTotBins,0)";
  const std::string firstBin =
      "=IF(Sheet1!CtrMinlimit < Sheet1!CtrMaxlimit,Sheet1!CtrMinlimit + Sheet1!CtrBinSize ,Sheet1!CtrMaxlimit)";
  // CtrTotBins divides the span in G13, so it has to be set before the results are read. With 10
  // bins the width is (10.099 - 10.0) / 10 = 0.0099.
  CellAt(st.sheet, "G14")->setValue(kBins);
  std::string asWritten;
  for (const bool stripped : {false, true}) {
    const auto text = [&](const std::string& formula) { return stripped ? WithoutSheetPrefix(formula) : formula; };
    SetFormula(st, "G13", text(binSize), false);
    SetFormula(st, "C2", text(firstBin), false);
    // Every edge is the one above it plus the width. With 10 bins, d runs from 0 to 7: d = 0 fills
    // C3 from C2, and d = 7 fills C10 from C9.
    for (int d = 0; d <= kBins - 3; ++d) {
      SetFormula(st, ("C" + std::to_string(d + 3)).c_str(),
                 text("=(OFFSET(Sheet1!CtrFirstBin," + std::to_string(d) + ",0) + Sheet1!CtrBinSize)"), false);
    }
    // The last row has no upper edge of its own and repeats the one before: with 10 bins, C11
    // looks 8 rows below C2 and so takes C10's value. RangeNumberFormat later shows it with ">"
    // instead of "<=".
    SetFormula(st, ("C" + std::to_string(kBins + 1)).c_str(),
               text("=(OFFSET(Sheet1!CtrFirstBin," + std::to_string(kBins - 2) + ",0))"), false);
    const double size = 0.099 / kBins;
    // C2 is one width above the minimum, 10.0099; C10 and C11 are both nine widths above it,
    // 10.0891.
    const std::string wrong = Wrong(CellAt(st.sheet, "G13"), size) + Wrong(CellAt(st.sheet, "C2"), 10.0 + size) +
                              Wrong(CellAt(st.sheet, "C10"), 10.0 + 9 * size) +
                              Wrong(CellAt(st.sheet, "C11"), 10.0 + 9 * size);
    if (wrong.empty() && !stripped) return Works("A1 text with Sheet1!Name parsed into the cells' tokens");
    if (wrong.empty()) {
      return Partly("as written: " + asWritten + "; with \"Sheet1!\" taken off the local names the bin formulas "
                    "give the bin width and edges");
    }
    asWritten = wrong;
  }
  throw Mismatch(asWritten);
}

// Fills D2:D11 with the counts per bin and E2:E11 with the running share, from the bin edges
// RangeValueNames has left in column C.
Outcome RangeFormulaArray(NativeState& st) {
  const Reference<css::sheet::XArrayFormulaTokens> range(st.sheet->getCellRangeByName("D2:D11"), UNO_QUERY_THROW);
  // One array formula covers the whole range, parsed for its top left cell D2 (column 3, row 1).
  // The ranges come out as B2:B101 and C2:C10: nine edges give ten counts, the tenth for readings
  // above the last edge.
  range->setArrayTokens(st.formulas->Parse("=FREQUENCY(B2:OFFSET(B1,COUNT(B2:B101),0),C2:OFFSET(C1,9,0))", false, 3, 1));
  SetFormula(st, "E2", "=R2C4/SUM(R2C4:R11C4)", true);
  // Each share adds its own bin to the share above: k = 2 writes E3 as E2 + D3 / SUM(D2:D11), and
  // k = 10 writes E11, which must reach 1.
  for (int k = 2; k <= kBins; ++k) {
    SetFormula(st, ("E" + std::to_string(k + 1)).c_str(),
               "=R" + std::to_string(k) + "C5+R" + std::to_string(k + 1) + "C4/SUM(R2C4:R11C4)", true);
  }
  double total = 0;
  // Rows count from 0 here, so 1 to kBins is D2 downwards. The counts are whole numbers, which is
  // why the total may be compared exactly.
  for (int row = 1; row <= kBins; ++row) total += st.sheet->getCellByPosition(3, row)->getValue();
  const std::string wrong = Wrong(CellAt(st.sheet, "D2"), 10) + Wrong(CellAt(st.sheet, "E11"), 1.0);
  Check(wrong.empty() && total == kReadings, wrong + " total " + Number(total));
  return Works("XArrayFormulaTokens.setArrayTokens with the A1 text parsed: D2 = 10, D2:D11 count all 100 readings, "
               "E11 = 1");
}

// Depends on earlier steps for what it shows: A2 holds the first time stamp from RangeValue, and
// E11 the full share from RangeFormulaArray.
Outcome RangeNumberFormat(NativeState& st) {
  const Reference<css::util::XNumberFormats> formats =
      Reference<css::util::XNumberFormatsSupplier>(st.book, UNO_QUERY_THROW)->getNumberFormats();
  // The codes are written in the English notation, so they are looked up and added under en-US
  // whatever locale the office runs in.
  const css::lang::Locale english("en", "US", "");
  const auto apply = [&](const char* range, const char* code) {
    // queryKey answers a negative key for a code the document does not have. Looking first avoids
    // adding one that is already there.
    sal_Int32 key = formats->queryKey(ToUno(code), english, false);
    if (key < 0) key = formats->addNew(ToUno(code), english);
    Reference<css::beans::XPropertySet>(st.sheet->getCellRangeByName(ToUno(range)), UNO_QUERY_THROW)
        ->setPropertyValue("NumberFormat", Any(key));
  };
  apply("A2", "hh:mm:ss.0");
  // The part after the semicolon applies to negative numbers and has to write its own minus sign;
  // without it, such an edge would look positive.
  apply("C2:C10", "<= 0.000000000E+00;<= -0.000000000E+00");
  apply("C11", "> 0.000000000E+00;> -0.000000000E+00");
  apply("E2:E11", "0.00%");
  const std::string time = ShownText(CellAt(st.sheet, "A2"));
  const std::string bin = ShownText(CellAt(st.sheet, "C2"));
  const std::string last = ShownText(CellAt(st.sheet, "C11"));
  const std::string percent = ShownText(CellAt(st.sheet, "E11"));
  // The texts of C2 and C11 are put into the report without being checked.
  Check(time == "12:00:01.5" && percent == "100.00%", "shown as " + time + ", " + percent);
  return Works("queryKey / addNew (en-US) and the range's NumberFormat: A2 shows \"" + time + "\", C2 \"" + bin +
               "\", C11 \"" + last + "\", E11 \"" + percent + "\"");
}

Outcome SheetRowsColumns(NativeState& st) {
  const Reference<css::table::XColumnRowRange> parts(st.sheet, UNO_QUERY_THROW);
  // Both points start at zero, so a Position that cannot be extracted fails the check below
  // instead of passing with a stray value.
  css::awt::Point row;
  css::awt::Point column;
  // The index counts from 0: 9 is row 10 and, below, 2 is column 3.
  Reference<css::beans::XPropertySet>(parts->getRows()->getByIndex(9), UNO_QUERY_THROW)->getPropertyValue("Position") >>= row;
  Reference<css::beans::XPropertySet>(parts->getColumns()->getByIndex(2), UNO_QUERY_THROW)->getPropertyValue("Position") >>=
      column;
  // An inch is 2540 hundredths of a millimetre and 72 points, so a Y of 900 gives about 25.5
  // points.
  const double top = row.Y * 72.0 / 2540.0;
  const double left = column.X * 72.0 / 2540.0;
  Check(top > 0 && left > 0, "no position");
  return Works("the row's and column's Position (1/100 mm) in points: Rows(10).Top = " + Number(std::round(top * 10) / 10) +
               ", Columns(3).Left = " + Number(std::round(left * 10) / 10) +
               " (Calc's default row height and column width, not Excel's 15 and 48 pt)");
}

Outcome SheetSelect(NativeState& st) {
  const Reference<css::sheet::XSpreadsheetView> view(
      Reference<css::frame::XModel>(st.book, UNO_QUERY_THROW)->getCurrentController(), UNO_QUERY_THROW);
  // The active sheet belongs to the view and not to the document, hence the way through the
  // controller. Reading it back checks that the view took it.
  view->setActiveSheet(st.sheet);
  const std::string active = FromUno(Reference<css::container::XNamed>(view->getActiveSheet(), UNO_QUERY_THROW)->getName());
  Check(active == "Sheet1", "active sheet " + active);
  return Works("the controller's XSpreadsheetView.setActiveSheet");
}

}  // namespace

// Kept apart from the other steps because showing a window can take the office down with it.
std::vector<Step<NativeState>> NativeAloneSteps() { return {{"App.Visible", AppVisible}}; }

// The order matters, because the steps share one document and build on what earlier ones leave
// there: App.Controls needs the toolbar of App.CommandBars, Names.Add the names of Range.Name,
// Range.ValueNames the limits of Range.ValueR1C1, Range.FormulaArray the bin edges of
// Range.ValueNames, and Range.NumberFormat the shares of Range.FormulaArray.
std::vector<Step<NativeState>> NativeBookSteps() {
  return {{"App.Version", AppVersion},
          {"App.StatusBar", AppStatusBar},
          {"App.Workbooks", AppWorkbooks},
          {"App.WorkbooksOpen", AppWorkbooksOpen},
          {"App.AddIns", AppAddIns},
          {"App.CommandBars", AppCommandBars},
          {"App.Controls", AppControls},
          {"Sheet.NameParent", SheetNameParent},
          {"Range.Value", RangeValue},
          {"Range.Name", RangeName},
          {"Names.Add", NamesAdd},
          {"Range.ValueR1C1", RangeValueR1C1},
          {"Range.ValueNames", RangeValueNames},
          {"Range.FormulaArray", RangeFormulaArray},
          {"Range.NumberFormat", RangeNumberFormat},
          {"Sheet.RowsColumns", SheetRowsColumns},
          {"Sheet.Select", SheetSelect}};
}

}  // namespace office::libreoffice::probe
