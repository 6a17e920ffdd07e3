// The application, its workbooks, sheets and names through the automation layer:
// collections by index and name, what is active, files, and the errors of each.
#include <gmock/gmock.h>

#include "BackEnds.h"
#include "automation/Conversion.h"
#include "office/model/NameRules.h"
#include "office/model/Worksheet.h"
#include "office/xlsx/Xlsx.h"

namespace office::excel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

std::string Text(const Variant& value) { return automation::CStr(value); }

using ApplicationTest = BackEndFixture;

TEST_P(ApplicationTest, StatusBarIsFalseUntilGivenATextAndFalseGivesItBack) {
  EXPECT_EQ(app.Get("StatusBar"), Variant(false));
  app.Put("StatusBar", "Reading 12 of 100");
  EXPECT_EQ(app.Get("StatusBar"), Variant("Reading 12 of 100"));
  app.Put("StatusBar", false);
  EXPECT_EQ(app.Get("StatusBar"), Variant(false));
  app.Put("Visible", true);
  EXPECT_EQ(app.Get("Visible"), Variant(true));
  EXPECT_EQ(app.Get("Version"), Variant("16.0"));
}

TEST_P(ApplicationTest, WorkbooksAreNamedInTurnAndFoundByIndexOrName) {
  const LateBound workbooks = app.Object("Workbooks");
  EXPECT_EQ(workbooks.Get("Count"), Variant(0));
  EXPECT_FALSE(LateBound::FromVariant(app.Get("ActiveWorkbook")));
  EXPECT_FALSE(LateBound::FromVariant(app.Get("ActiveSheet")));
  AddWorkbook();
  AddWorkbook();
  EXPECT_EQ(workbooks.Get("Count"), Variant(2));
  EXPECT_EQ(workbooks.Object("Item", {2}).Get("Name"), Variant("Book2"));
  EXPECT_EQ(app.Object("Workbooks", {"book1"}).Get("Name"), Variant("Book1"));
  EXPECT_EQ(app.Object("ActiveWorkbook").Get("Name"), Variant("Book2"));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet1"));

  const struct {
    Variant key;
    const char* says;
  } missing[] = {{Variant(3), "3"}, {Variant(0), "0"}, {Variant("Book3"), "Book3"}};
  for (const auto& m : missing) {
    const automation::ErrorInfo error = ErrorOf([&] { workbooks.Get("Item", {m.key}); });
    EXPECT_EQ(error.number, 9);
    EXPECT_THAT(error.description, AllOf(HasSubstr("Workbooks"), HasSubstr(m.says)));
  }
}

TEST_P(ApplicationTest, ClosingAWorkbookDropsItAndItsObjectsFailAfterwards) {
  const LateBound first = AddWorkbook();
  const LateBound sheet = FirstSheet(first);
  AddWorkbook();
  first.Call("Close");
  EXPECT_EQ(app.Object("Workbooks").Get("Count"), Variant(1));
  for (const auto& call : std::vector<std::function<void()>>{[&] { first.Get("Name"); },
                                                            [&] { sheet.Get("Name"); },
                                                            [&] { sheet.Object("Range", {"A1"}); }}) {
    const automation::ErrorInfo error = ErrorOf(call);
    EXPECT_EQ(error.number, 1004);
    EXPECT_THAT(error.description, HasSubstr("closed"));
  }
  app.Call("Quit");
  EXPECT_EQ(app.Object("Workbooks").Get("Count"), Variant(0));
  EXPECT_FALSE(LateBound::FromVariant(app.Get("ActiveWorkbook")));
}

TEST_P(ApplicationTest, SaveAsWritesTheFileAndRenamesTheWorkbook) {
  const LateBound workbook = AddWorkbook();
  FirstSheet(workbook).Object("Range", {"B2"}).Put("Value", 12.5);
  const automation::ErrorInfo unsaved = ErrorOf([&] { workbook.Call("Save"); });
  EXPECT_EQ(unsaved.number, 1004);
  EXPECT_THAT(unsaved.description, HasSubstr("Book1"));

  workbook.Call("SaveAs", {(folder / "run").string()});
  const fs::path file = folder / "run.xlsx";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(workbook.Get("Name"), Variant("run.xlsx"));
  EXPECT_EQ(workbook.Get("FullName"), Variant(file.string()));
  EXPECT_EQ(workbook.Get("Path"), Variant(folder.string()));
  EXPECT_EQ(xlsx::LoadWorkbook(file)->CellValue(0, {2, 2}), formula::Value(12.5));

  const fs::path blocked = folder / "no-such-folder" / "run.xlsx";
  const automation::ErrorInfo error = ErrorOf([&] { workbook.Call("SaveAs", {blocked.string()}); });
  EXPECT_EQ(error.number, 1004);
  EXPECT_THAT(error.description, HasSubstr(blocked.string()));
  EXPECT_EQ(workbook.Get("Name"), Variant("run.xlsx"));

  FirstSheet(workbook).Object("Range", {"B2"}).Put("Value", 7.0);
  workbook.Call("Close", {true});
  EXPECT_EQ(xlsx::LoadWorkbook(file)->CellValue(0, {2, 2}), formula::Value(7.0));
}

TEST_P(ApplicationTest, OpenListsAWorkbookAndKeepsAnAddInApartWithItsToolbars) {
  model::Workbook book;
  book.AddWorksheet("Data").SetNumber({1, 1}, 3.0);
  xlsx::SaveWorkbook(book, folder / "data.xlsx");
  model::Workbook addIn;
  addIn.AddWorksheet("Sheet1");
  addIn.Toolbars().push_back({"Counter Tools", {{"Connect", "CTRConnect", "Connect to Device", true, true}}});
  xlsx::SaveWorkbook(addIn, folder / "Tools.xla");

  const LateBound workbooks = app.Object("Workbooks");
  const LateBound data = LateBound::FromVariant(workbooks.Call("Open", {(folder / "data.xlsx").string()}));
  EXPECT_EQ(data.Get("Name"), Variant("data.xlsx"));
  EXPECT_EQ(data.Object("Worksheets", {"Data"}).Object("Range", {"A1"}).Get("Value"), Variant(3.0));
  EXPECT_EQ(app.Object("ActiveWorkbook").Get("Name"), Variant("data.xlsx"));

  const automation::ErrorInfo missing = ErrorOf([&] { workbooks.Call("Open", {(folder / "none.xlsx").string()}); });
  EXPECT_EQ(missing.number, 1004);
  EXPECT_THAT(missing.description, HasSubstr("none.xlsx"));

  workbooks.Call("Open", {(folder / "Tools.xla").string()});
  EXPECT_EQ(workbooks.Get("Count"), Variant(1));
  const LateBound tools = app.Object("Workbooks", {"tools.xla"});
  EXPECT_EQ(tools.Get("Name"), Variant("Tools.xla"));
  EXPECT_EQ(tools.Object("Worksheets").Get("Count"), Variant(1));
  EXPECT_EQ(app.Object("ActiveWorkbook").Get("Name"), Variant("data.xlsx"));
  EXPECT_EQ(app.Object("CommandBars", {"Counter Tools"}).Object("Controls").Object("Item", {1}).Get("OnAction"),
            Variant("CTRConnect"));
}

TEST_P(ApplicationTest, AWorkbookSavedAsOdsOrXlsxOpensAgainWithItsValuesAndFormulas) {
  if (!OnCalc()) GTEST_SKIP() << "the embedded engine writes .xlsx only; its .xlsx round trip is tested above";
  for (const char* name : {"run.ods", "run.xlsx"}) {
    SCOPED_TRACE(name);
    const LateBound workbook = AddWorkbook();
    const LateBound sheet = FirstSheet(workbook);
    sheet.Put("Name", "Log");
    sheet.Object("Range", {"B2"}).Put("Value", 12.5);
    sheet.Object("Range", {"B3"}).Put("Value", "=B2*2");
    workbook.Call("SaveAs", {(folder / name).string()});
    workbook.Call("Close");

    const LateBound opened = LateBound::FromVariant(app.Object("Workbooks").Call("Open", {(folder / name).string()}));
    EXPECT_EQ(opened.Get("Name"), Variant(name));
    const LateBound log = opened.Object("Worksheets", {"Log"});
    EXPECT_EQ(log.Object("Range", {"B3"}).Get("Value"), Variant(25.0));
    EXPECT_EQ(log.Object("Range", {"B3"}).Get("Formula"), Variant("=B2*2"));
    opened.Call("Close");
  }
}

class SheetsTest : public BackEndFixture {
 protected:
  SheetsTest() : workbook(AddWorkbook()) {}
  std::vector<std::string> SheetNames() const {
    std::vector<std::string> names;
    const LateBound sheets = workbook.Object("Sheets");
    const std::int32_t count = automation::CLng(sheets.Get("Count"));
    for (std::int32_t i = 1; i <= count; ++i) names.push_back(Text(sheets.Object("Item", {i}).Get("Name")));
    return names;
  }
  LateBound workbook;
};

TEST_P(SheetsTest, AddPutsANewSheetBeforeTheActiveOneOrWhereToldAndActivatesIt) {
  const LateBound worksheets = workbook.Object("Worksheets");
  worksheets.Call("Add");
  EXPECT_THAT(SheetNames(), ::testing::ElementsAre("Sheet2", "Sheet1"));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet2"));
  worksheets.Call("Add", {Missing(), worksheets.Get("Item", {"Sheet1"})});
  EXPECT_THAT(SheetNames(), ::testing::ElementsAre("Sheet2", "Sheet1", "Sheet3"));
  worksheets.Object("Item", {"sheet1"}).Call("Select");
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Sheet1"));
  EXPECT_EQ(ErrorOf([&] { worksheets.Get("Item", {4}); }).number, 9);
  EXPECT_EQ(ErrorOf([&] { worksheets.Call("Add", {Variant(1.0)}); }).number, 1004);

  workbook.Object("Charts").Call("Add");
  EXPECT_THAT(SheetNames(), ::testing::ElementsAre("Sheet2", "Chart1", "Sheet1", "Sheet3"));
  EXPECT_EQ(worksheets.Get("Count"), Variant(3));
  EXPECT_EQ(workbook.Object("Charts").Get("Count"), Variant(1));
  EXPECT_EQ(workbook.Object("Sheets", {2}).Get("ChartType"), Variant(xlColumnClustered));
  EXPECT_EQ(app.Object("ActiveSheet").Get("Name"), Variant("Chart1"));

  const automation::ErrorInfo chartAsWorksheet = ErrorOf([&] { worksheets.Get("Item", {"Chart1"}); });
  EXPECT_EQ(chartAsWorksheet.number, 9);
  EXPECT_THAT(chartAsWorksheet.description, AllOf(HasSubstr("Worksheets"), HasSubstr("Chart1")));
}

TEST_P(SheetsTest, SheetNamesFollowExcelsRules) {
  const LateBound sheet = FirstSheet(workbook);
  sheet.Put("Name", "Log 1");
  EXPECT_EQ(sheet.Get("Name"), Variant("Log 1"));
  EXPECT_EQ(sheet.Object("Parent").Get("Name"), Variant("Book1"));
  workbook.Object("Worksheets").Call("Add");
  sheet.Put("Name", "LOG 1");  // its own name in other letters is no clash; the new sheet took "Sheet1"
  for (const char* refused : {"", "a/b", "sheet1", "[x]", "0123456789012345678901234567890123"}) {
    EXPECT_EQ(ErrorOf([&] { sheet.Put("Name", refused); }).number, 1004) << refused;
  }
  EXPECT_EQ(sheet.Get("Name"), Variant("LOG 1"));
}

TEST_P(SheetsTest, NamesAddTakesPositionalArgumentsWithMissingOnesSkipped) {
  const LateBound sheet = FirstSheet(workbook);
  sheet.Object("Range", {"F6"}).Put("Name", "Sheet1!CtrCount");
  sheet.Object("Range", {"F8"}).Put("Name", "Sheet1!CtrPoints");
  const LateBound names = sheet.Object("Names");
  const std::string axis = "=IF(Sheet1!CtrisStripChart,OFFSET(Sheet1!R2C1,Sheet1!CtrCount-Sheet1!CtrPoints,1,"
                           "Sheet1!CtrPoints,1),OFFSET(Sheet1!R2C1,0,1,Sheet1!CtrCount,1))";
  const Variant m = Missing();
  const LateBound added =
      LateBound::FromVariant(names.Call("Add", {"Sheet1!CtryAxis", m, m, m, m, m, m, m, m, axis}));
  names.Call("Add", {"Sheet1!CtrisStripChart", m, m, m, m, m, m, m, m, "=Sheet1!CtrPoints<=Sheet1!CtrCount"});
  EXPECT_EQ(added.Get("Name"), Variant("Sheet1!CtryAxis"));
  // CtryAxis uses CtrisStripChart, which came after it: it resolves all the same.
  EXPECT_EQ(Text(added.Get("RefersToR1C1")), axis);
  EXPECT_EQ(names.Get("Count"), Variant(4));
  EXPECT_EQ(names.Object("Item", {"CtrisStripChart"}).Get("RefersTo"), Variant("=Sheet1!CtrPoints<=Sheet1!CtrCount"));
  EXPECT_EQ(workbook.Object("Names", {"Sheet1!CtrPoints"}).Get("Value"), Variant("=Sheet1!$F$8"));

  // A plain name added to a worksheet's Names is local; to the workbook's, global.
  names.Call("Add", {"Local", "=Sheet1!$A$1"});
  workbook.Object("Names").Call("Add", {"Global", sheet.Get("Range", {"B2:B5"})});
  EXPECT_EQ(names.Get("Count"), Variant(5));
  EXPECT_EQ(workbook.Object("Names").Get("Count"), Variant(6));
  EXPECT_EQ(workbook.Object("Names", {"Sheet1!Local"}).Get("RefersTo"), Variant("=Sheet1!$A$1"));
  EXPECT_EQ(workbook.Object("Names", {"Global"}).Get("RefersToR1C1"), Variant("=Sheet1!R2C2:R5C2"));

  sheet.Object("Range", {"F8"}).Put("Value", 20.0);
  sheet.Object("Range", {"F6"}).Put("Value", 35.0);
  sheet.Object("Range", {"A1"}).Put("Value", "=Sheet1!CtrisStripChart");
  EXPECT_EQ(sheet.Object("Range", {"A1"}).Get("Value"), Variant(true));
  for (std::int32_t row = 2; row <= 40; ++row) sheet.Object("Cells", {row, 2}).Put("Value", row);
  sheet.Object("Range", {"A2"}).Put("Value", "=SUM(Sheet1!CtryAxis)");
  EXPECT_EQ(sheet.Object("Range", {"A2"}).Get("Value"), Variant(530.0));  // rows 17 to 36, the last 20 of 35

  if (OnCalc()) {
    GTEST_SKIP() << "after its local name is deleted, a Calc cell naming it keeps the local name's value instead "
                    "of taking the workbook's name of the same spelling";
  }
  // Deleting a local name leaves the workbook's name of the same spelling alone.
  workbook.Object("Names").Call("Add", {"CtrisStripChart", "=FALSE"});
  names.Object("Item", {"CtrisStripChart"}).Call("Delete");
  EXPECT_EQ(names.Get("Count"), Variant(4));
  EXPECT_EQ(ErrorOf([&] { names.Get("Item", {"CtrisStripChart"}); }).number, 9);
  EXPECT_EQ(sheet.Object("Range", {"A1"}).Get("Value"), Variant(false));
}

TEST_P(SheetsTest, NamesAddRefusesWhatItCannotKeepAndNamesWithoutAReference) {
  const LateBound names = workbook.Object("Names");
  const Variant m = Missing();
  const struct {
    std::vector<Variant> args;
    const char* says;
  } cases[] = {
      {{"X"}, "RefersTo"},
      {{m, "=1"}, "Name"},
      {{"X", "=1", false}, "hidden"},
      {{"X", "=1", m, 1}, "macro"},
      {{"X", "=1+"}, "formula"},
      {{"Nowhere!X", "=1"}, "Nowhere"},
  };
  for (const auto& c : cases) {
    std::vector<automation::Argument> args;
    for (const Variant& v : c.args) args.push_back(automation::ByVal(v));
    const automation::ErrorInfo error = ErrorOf([&] { names.Call("Add", args); });
    EXPECT_EQ(error.number, 1004) << c.says;
    EXPECT_THAT(error.description, HasSubstr(c.says));
  }
  EXPECT_EQ(names.Get("Count"), Variant(0));
  const automation::ErrorInfo missing = ErrorOf([&] { names.Get("Item", {"X"}); });
  EXPECT_EQ(missing.number, 9);
  EXPECT_THAT(missing.description, HasSubstr("X"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ApplicationTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);
INSTANTIATE_TEST_SUITE_P(BackEnds, SheetsTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);

}  // namespace
}  // namespace office::excel::testing
