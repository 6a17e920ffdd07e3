// Range through the automation layer: what Value, Formula and their R1C1 and array forms
// store and give back, names given to ranges, addresses and positions.
#include <gmock/gmock.h>

#include "BackEnds.h"
#include "automation/Conversion.h"

namespace office::excel::testing {
namespace {

using automation::Date;
using automation::ErrorCode;
using automation::HResultOfVbError;
using ::testing::HasSubstr;

class RangeTest : public BackEndFixture {
 protected:
  RangeTest() : sheet(FirstSheet(AddWorkbook())) {}

  LateBound Range(const char* address) const { return sheet.Object("Range", {address}); }
  Variant ValueOf(const char* address) const { return Range(address).Get("Value"); }
  std::string Text(const char* address, const char* member) const { return automation::CStr(Range(address).Get(member)); }

  LateBound sheet;
};

Variant CellError(std::int32_t cvErr) { return Variant(ErrorCode{HResultOfVbError(cvErr)}); }

TEST_P(RangeTest, AFormulaTextInValueIsA1UnlessItsA1ReadingNamesR1C1Cells) {
  for (std::int32_t row = 2; row <= 4; ++row) sheet.Object("Cells", {row, 2}).Put("Value", 10.0 * row);
  const struct {
    const char* cell;
    const char* put;
    const char* a1;
    const char* r1c1;
    double value;
  } cases[] = {
      {"G7", "=Min(R2C2:R4C2)", "=MIN($B$2:$B$4)", "=MIN(R2C2:R4C2)", 20},
      {"E2", "=R2C2/SUM(R2C2:R4C2)", "=$B$2/SUM($B$2:$B$4)", "=R2C2/SUM(R2C2:R4C2)", 20.0 / 90},
      {"E3", "=R2C5+R3C2/SUM(R2C2:R4C2)", "=$E$2+$B$3/SUM($B$2:$B$4)", "=R2C5+R3C2/SUM(R2C2:R4C2)", 50.0 / 90},
      {"C2", "=R[1]C[-1]", "=B3", "=R[1]C[-1]", 30},
      {"C4", "=R4C[-1]+1", "=B$4+1", "=R4C[-1]+1", 41},
      // A valid A1 reference stays one: RC2 is the cell in column RC, empty here.
      {"C8", "=RC2", "=RC2", "=R[-6]C[468]", 0},
      {"C6", "=Sheet1!R3C2*2", "=Sheet1!$B$3*2", "=Sheet1!R3C2*2", 60},
      {"C5", "=SUM(B2:B4)", "=SUM(B2:B4)", "=SUM(R[-3]C[-1]:R[-1]C[-1])", 90},
      {"C7", "=B4-B2", "=B4-B2", "=R[-3]C[-1]-R[-5]C[-1]", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.put);
    Range(c.cell).Put("Value", c.put);
    EXPECT_EQ(Text(c.cell, "Formula"), c.a1);
    EXPECT_EQ(Text(c.cell, "FormulaR1C1"), c.r1c1);
    ASSERT_EQ(ValueOf(c.cell).Type(), automation::VarType::R8);
    EXPECT_DOUBLE_EQ(ValueOf(c.cell).AsR8(), c.value);
  }
}

TEST_P(RangeTest, FormulaAndFormulaR1C1PutsReadTheirOwnNotation) {
  Range("B2").Put("Value", 5.0);
  Range("C2").Put("FormulaR1C1", "=RC[-1]*3");
  EXPECT_EQ(Text("C2", "Formula"), "=B2*3");
  EXPECT_EQ(ValueOf("C2"), Variant(15.0));
  Range("D2").Put("Formula", "=C2+1");
  EXPECT_EQ(Text("D2", "FormulaR1C1"), "=RC[-1]+1");
  EXPECT_EQ(ValueOf("D2"), Variant(16.0));
  // Written over an area, relative references move with each cell, as when typed.
  Range("B3:B4").Put("Value", 1.0);
  Range("C3:C4").Put("Formula", "=B3*2");
  EXPECT_EQ(Text("C4", "Formula"), "=B4*2");
}

TEST_P(RangeTest, AFormulaNamingNoDefinedNameShowsNameError) {
  Range("A1").Put("Value", "=CtrCount+1");
  EXPECT_EQ(ValueOf("A1"), CellError(2029));
  // Calc keeps a name it does not know in lower case; Excel as it was written.
  EXPECT_EQ(Text("A1", "Formula"), OnCalc() ? "=ctrcount+1" : "=CtrCount+1");
}

TEST_P(RangeTest, ValuePutsAreReadAsTypedIntoACell) {
  const struct {
    Variant put;
    Variant value;
    const char* formula;
  } cases[] = {
      {Variant(12.5), Variant(12.5), "12.5"},
      {Variant(std::int32_t{7}), Variant(7.0), "7"},
      {Variant(std::int16_t{-3}), Variant(-3.0), "-3"},
      {Variant("text"), Variant("text"), "text"},
      {Variant(" -1.5e3 "), Variant(-1500.0), "-1500"},
      {Variant("+.25"), Variant(0.25), "0.25"},
      {Variant("1,5"), Variant("1,5"), "1,5"},
      {Variant("12abc"), Variant("12abc"), "12abc"},
      {Variant("TRUE"), Variant(true), "TRUE"},
      {Variant("false"), Variant(false), "FALSE"},
      {Variant(true), Variant(true), "TRUE"},
      {Variant("'12"), Variant("12"), "12"},
      {Variant(""), Variant(), ""},
      {Variant(), Variant(), ""},
      {CellError(2042), CellError(2042), "#N/A"},
      {Variant(ErrorCode{2007}), CellError(2007), "#DIV/0!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(automation::CStr(c.formula));
    Range("B2").Put("Value", 99.0);
    if (OnCalc() && c.put.Type() == automation::VarType::Error) {
      // Calc's cells hold no error constants, only formulas that fail: refused, the cell kept.
      EXPECT_EQ(ErrorOf([&] { Range("B2").Put("Value", c.put); }).number, 1004);
      EXPECT_EQ(ValueOf("B2"), Variant(99.0));
      continue;
    }
    Range("B2").Put("Value", c.put);
    EXPECT_EQ(ValueOf("B2"), c.value);
    EXPECT_EQ(Text("B2", "Formula"), c.formula);
  }
}

TEST_P(RangeTest, WhatACellCannotHoldIsRefusedAndTheCellKept) {
  Range("B2").Put("Value", 1.0);
  EXPECT_EQ(ErrorOf([&] { Range("B2").Put("Value", Variant(ErrorCode{12345})); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { Range("B2").Put("Value", app.Ref()); }).number, 13);
  const automation::ErrorInfo badFormula = ErrorOf([&] { Range("B2").Put("Value", "=SUM(B3:"); });
  EXPECT_EQ(badFormula.number, 1004);
  EXPECT_THAT(badFormula.description, HasSubstr("formula"));
  EXPECT_EQ(ValueOf("B2"), Variant(1.0));
}

TEST_P(RangeTest, FormulaResultsAndErrorsComeAsExcelGivesThem) {
  Range("A1").Put("Value", "=1/0");
  EXPECT_EQ(ValueOf("A1"), CellError(2007));
  EXPECT_EQ(ValueOf("A1").AsError().scode, static_cast<std::int32_t>(0x800A07D7u));
  Range("A2").Put("Value", "=\"a\"&\"b\"");
  EXPECT_EQ(ValueOf("A2"), Variant("ab"));
  Range("A3").Put("Value", "=3>2");
  EXPECT_EQ(ValueOf("A3"), Variant(true));
  Range("A4").Put("Value", "=Z99");  // an empty cell reads as 0
  EXPECT_EQ(ValueOf("A4"), Variant(0.0));
}

TEST_P(RangeTest, ADatePutOnAGeneralCellGetsADateFormatAndDateCellsGiveDates) {
  const struct {
    const char* cell;
    double date;
    const char* format;
  } cases[] = {
      {"A2", 45000.0, "m/d/yyyy"},
      {"A3", 45000.5, "m/d/yyyy h:mm"},
      {"A4", 0.25, "h:mm:ss AM/PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    Range(c.cell).Put("Value", Date{c.date});
    EXPECT_EQ(Text(c.cell, "NumberFormat"), c.format);
    EXPECT_EQ(ValueOf(c.cell), Variant(Date{c.date}));
  }
  // A format already chosen stays; a plain number in a time format is a date too.
  Range("A5:A6").Put("NumberFormat", "hh:mm:ss.0");
  Range("A5").Put("Value", Date{45000.75});
  Range("A6").Put("Value", 0.5);
  EXPECT_EQ(Text("A5", "NumberFormat"), "hh:mm:ss.0");
  EXPECT_EQ(ValueOf("A5"), Variant(Date{45000.75}));
  EXPECT_EQ(ValueOf("A6"), Variant(Date{0.5}));
  // Neither percentages nor the server's quoted "<= " scientific format are dates.
  Range("B2").Put("NumberFormat", "0.00%");
  Range("B3").Put("NumberFormat", "\"<= \"0.000000000E+00;\"<= -\"0.000000000E+00");
  Range("B2:B3").Put("Value", 0.5);
  EXPECT_EQ(ValueOf("B2"), Variant(0.5));
  EXPECT_EQ(ValueOf("B3"), Variant(0.5));
}

TEST_P(RangeTest, AnAreaTakesAValueInEveryCellAndGivesItsFirstCell) {
  Range("C2:D3").Put("Value", 7.0);
  for (const char* cell : {"C2", "C3", "D2", "D3"}) EXPECT_EQ(ValueOf(cell), Variant(7.0)) << cell;
  EXPECT_EQ(ValueOf("C4"), Variant());
  Range("C2").Put("Value", 1.0);
  EXPECT_EQ(ValueOf("C2:D3"), Variant(1.0));
}

TEST_P(RangeTest, NumberFormatOfAnAreaIsEmptyWhenItsCellsDiffer) {
  Range("E2:E11").Put("NumberFormat", "0.00%");
  EXPECT_EQ(Text("E2:E11", "NumberFormat"), "0.00%");
  EXPECT_EQ(Text("E12", "NumberFormat"), "General");
  Range("E5").Put("NumberFormat", "General");
  EXPECT_EQ(Range("E2:E11").Get("NumberFormat"), Variant());
}

// The histogram's bin labels: formulas put first, each label's own format given after. Calc
// gives a formula on a General cell its result's format when it first works it out, which
// must not undo a format given in between.
TEST_P(RangeTest, AFormatGivenAfterItsFormulaStays) {
  Range("C2").Put("Value", 5);
  for (int row = 3; row <= 10; ++row) {
    Range(("C" + std::to_string(row)).c_str()).Put("Value", "=(OFFSET(C2," + std::to_string(row - 3) + ",0) + 1)");
  }
  Range("C11").Put("Value", "=(OFFSET(C2,8,0))");
  Range("C2:C10").Put("NumberFormat", "<= 0.000000000E+00;<= -0.000000000E+00");
  Range("C11").Put("NumberFormat", "> 0.000000000E+00;> -0.000000000E+00");
  EXPECT_EQ(Text("C11", "NumberFormat"), "> 0.000000000E+00;> -0.000000000E+00");
  EXPECT_EQ(Text("C10", "NumberFormat"), "<= 0.000000000E+00;<= -0.000000000E+00");
  EXPECT_EQ(Range("C11").Get("Value"), Variant(13.0));
}

TEST_P(RangeTest, AnArrayFormulaFillsItsAreaAndCannotBeChangedInPart) {
  const double readings[] = {1, 2, 2, 5, 9};
  for (std::int32_t i = 0; i < 5; ++i) sheet.Object("Cells", {i + 2, 2}).Put("Value", readings[i]);
  Range("C2").Put("Value", 2.0);
  Range("C3").Put("Value", 5.0);
  Range("D2:D4").Put("FormulaArray", "=FREQUENCY(B2:B6,C2:C3)");
  EXPECT_EQ(ValueOf("D2"), Variant(3.0));
  EXPECT_EQ(ValueOf("D3"), Variant(1.0));
  EXPECT_EQ(ValueOf("D4"), Variant(1.0));
  EXPECT_EQ(Text("D3", "FormulaArray"), "=FREQUENCY(B2:B6,C2:C3)");

  // The same array formula in R1C1, as the server's texts may come.
  Range("E2:E4").Put("FormulaArray", "=FREQUENCY(R2C2:R6C2,R2C3:R3C3)");
  EXPECT_EQ(ValueOf("E2"), Variant(3.0));
  EXPECT_EQ(Text("E2", "Formula"), "=FREQUENCY($B$2:$B$6,$C$2:$C$3)");

  if (OnCalc()) {
    GTEST_SKIP() << "Calc's API lets a value overwrite one cell of an array formula; the LibreOffice back end "
                    "does not guard against it yet";
  }
  const automation::ErrorInfo part = ErrorOf([&] { Range("D3").Put("Value", 0.0); });
  EXPECT_EQ(part.number, 1004);
  EXPECT_THAT(part.description, HasSubstr("array"));
  EXPECT_EQ(ValueOf("D3"), Variant(1.0));
}

TEST_P(RangeTest, NamingARangeDefinesAnAbsoluteNameLocalOrGlobal) {
  Range("F6").Put("Value", 21.0);
  Range("F6").Put("Name", "Sheet1!CtrCount");
  Range("C2:C11").Put("Name", "Bins");
  const LateBound local = Range("F6").Object("Name");
  EXPECT_EQ(automation::CStr(local.Get("Name")), "Sheet1!CtrCount");
  EXPECT_EQ(automation::CStr(local.Get("RefersTo")), "=Sheet1!$F$6");
  EXPECT_EQ(automation::CStr(local.Get("RefersToR1C1")), "=Sheet1!R6C6");
  const LateBound global = Range("C2:C11").Object("Name");
  EXPECT_EQ(automation::CStr(global.Get("Name")), "Bins");
  EXPECT_EQ(automation::CStr(global.Get("RefersToR1C1")), "=Sheet1!R2C3:R11C3");

  EXPECT_EQ(sheet.Object("Names").Get("Count"), Variant(1));
  EXPECT_EQ(sheet.Object("Parent").Object("Names").Get("Count"), Variant(2));

  Range("G1").Put("Value", "=Sheet1!CtrCount*2");
  EXPECT_EQ(ValueOf("G1"), Variant(42.0));
  Range("F6").Put("Value", 5.0);  // names follow their cells
  EXPECT_EQ(ValueOf("G1"), Variant(10.0));
}

TEST_P(RangeTest, NamesExcelRefusesAndCellsWithoutANameAreErrors) {
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"1abc", "1abc"}, {"A1", "A1"}, {"R2C2", "R2C2"}, {"NoSheet!X", "NoSheet"}, {"with blank", "blank"}};
  for (const auto& r : refused) {
    const automation::ErrorInfo error = ErrorOf([&] { Range("B2").Put("Name", r.name); });
    EXPECT_EQ(error.number, 1004) << r.name;
    EXPECT_THAT(error.description, HasSubstr(r.says));
  }
  EXPECT_EQ(sheet.Object("Parent").Object("Names").Get("Count"), Variant(0));
  EXPECT_EQ(ErrorOf([&] { Range("B2").Get("Name"); }).number, 1004);
}

TEST_P(RangeTest, AddressRowColumnAndCountOfTheAreasRangeAccepts) {
  const struct {
    const char* text;
    const char* address;
    std::int32_t row;
    std::int32_t column;
    std::int32_t count;
  } cases[] = {
      {"A1", "$A$1", 1, 1, 1},       {"$F$6", "$F$6", 6, 6, 1},       {"C2:C11", "$C$2:$C$11", 2, 3, 10},
      {"c11:a9", "$A$9:$C$11", 9, 1, 9}, {"$B$2:D$3", "$B$2:$D$3", 2, 2, 6}, {"XFD1048576", "$XFD$1048576", 1048576, 16384, 1},
      {"A:A", "$A:$A", 1, 1, 1048576},  {"$D:b", "$B:$D", 1, 2, 3 * 1048576}, {"5:$2", "$2:$5", 2, 1, 4 * 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LateBound range = Range(c.text);
    EXPECT_EQ(automation::CStr(range.Get("Address")), c.address);
    EXPECT_EQ(range.Get("Row"), Variant(c.row));
    EXPECT_EQ(range.Get("Column"), Variant(c.column));
    EXPECT_EQ(range.Get("Count"), Variant(c.count));
  }
  for (const char* bad : {"", "A0", "XFE1", "A1048577", "B2:", "Sheet1", "A1:B2:C3", "1A", "A", "A:1", "0:1", "A:XFE",
                          "1:1048577"}) {
    const automation::ErrorInfo error = ErrorOf([&] { Range(bad); });
    EXPECT_EQ(error.number, 1004) << bad;
  }
}

TEST_P(RangeTest, CellsAndCornersCountFromWhereTheyStart) {
  EXPECT_EQ(automation::CStr(sheet.Object("Range", {"B2", "D4"}).Get("Address")), "$B$2:$D$4");
  const Variant corner1 = sheet.Get("Cells", {4, 4});
  const Variant corner2 = sheet.Get("Cells", {2, "B"});
  EXPECT_EQ(automation::CStr(sheet.Object("Range", {corner1, corner2}).Get("Address")), "$B$2:$D$4");
  EXPECT_EQ(automation::CStr(Range("C2:C11").Object("Cells", {2, 1}).Get("Address")), "$C$3");
  EXPECT_EQ(automation::CStr(Range("B2:C3").Object("Cells", {3}).Get("Address")), "$B$3");
  EXPECT_EQ(automation::CStr(Range("B2:C3").Object("Cells").Get("Address")), "$B$2:$C$3");
  EXPECT_EQ(ErrorOf([&] { sheet.Get("Cells", {0, 1}); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Get("Cells", {1, "ZZZZ"}); }).number, 1004);
}

TEST_P(RangeTest, RowsAndColumnsAreWholeRangesPlacedInPoints) {
  // Excel's default grid: rows 15 points high, columns 48 points wide. Calc's own grid is
  // 12.8 by 64 points, and positions follow the sheet as it is.
  const LateBound row10 = sheet.Object("Rows", {10});
  const LateBound column3 = sheet.Object("Columns", {3});
  const double rowHeight = OnCalc() ? automation::CDbl(sheet.Object("Rows", {2}).Get("Top")) : 15.0;
  const double columnWidth = OnCalc() ? automation::CDbl(sheet.Object("Columns", {2}).Get("Left")) : 48.0;
  EXPECT_GT(rowHeight, 10.0);
  EXPECT_GT(columnWidth, 40.0);
  // Calc keeps positions in 1/100 mm: a few hundredths of a point of rounding.
  EXPECT_NEAR(automation::CDbl(row10.Get("Top")), 9 * rowHeight, 0.5);
  EXPECT_EQ(row10.Get("Left"), Variant(0.0));
  EXPECT_NEAR(automation::CDbl(column3.Get("Left")), 2 * columnWidth, 0.5);
  EXPECT_EQ(column3.Get("Top"), Variant(0.0));
  EXPECT_EQ(automation::CStr(row10.Get("Address")), "$10:$10");
  EXPECT_EQ(automation::CStr(column3.Get("Address")), "$C:$C");
  EXPECT_EQ(Range("E12").Get("Top"), sheet.Object("Rows", {12}).Get("Top"));
  EXPECT_EQ(Range("E12").Get("Left"), sheet.Object("Columns", {"E"}).Get("Left"));
}

// Widths in characters as Excel snaps them to pixels; a cell's width is its column's; the
// columns' Left follows the widths before them.
TEST_P(RangeTest, ColumnWidthSetsTheColumnsAndMovesTheColumnsAfterThem) {
  sheet.Object("Columns", {1}).Put("ColumnWidth", 12.0);
  EXPECT_EQ(sheet.Object("Columns", {1}).Get("ColumnWidth"), Variant(12.0));
  EXPECT_EQ(Range("A7").Get("ColumnWidth"), Variant(12.0));
  if (OnCalc()) {
    GTEST_SKIP() << "Calc's standard column is 64 pt (11.43 characters), not Excel's 48 pt (8.43): the widths and "
                    "positions below are Excel's grid";
  }
  EXPECT_EQ(Range("B1").Get("ColumnWidth"), Variant(8.43));
  EXPECT_EQ(Range("B7").Get("Left"), Variant(66.75));

  Range("B:D").Put("ColumnWidth", "20");
  EXPECT_EQ(sheet.Object("Columns", {"C"}).Get("ColumnWidth"), Variant(20.0));
  EXPECT_EQ(Range("B2:D9").Get("ColumnWidth"), Variant(20.0));
  EXPECT_EQ(sheet.Object("Columns", {5}).Get("Left"), Variant(66.75 + 3 * 108.75));
  EXPECT_EQ(Range("E1").Get("Left"), Variant(393.0));
  // Columns of different widths have none: Excel's Null, Empty here.
  EXPECT_TRUE(Range("A1:B1").Get("ColumnWidth").IsEmpty());
  EXPECT_TRUE(sheet.Object("Rows", {3}).Get("ColumnWidth").IsEmpty());

  Range("F5:G5").Put("ColumnWidth", 8.4);
  EXPECT_EQ(Range("F1:G1").Get("ColumnWidth"), Variant(8.43));
  sheet.Object("Rows", {1}).Put("ColumnWidth", 0.5);
  EXPECT_EQ(sheet.Object("Rows", {1}).Get("ColumnWidth"), Variant(0.5));
  EXPECT_EQ(sheet.Object("Columns", {16384}).Get("Left"), Variant(16383 * 4.5));
}

TEST_P(RangeTest, ColumnWidthsOutsideExcelsLimitsAreRefusedAndTheWidthKept) {
  const Variant standard = Range("B1").Get("ColumnWidth");
  if (!OnCalc()) {
    EXPECT_EQ(standard, Variant(8.43));
  }
  Range("C1").Put("ColumnWidth", 15.0);
  for (const double width : {-1.0, 255.5, 1000.0}) {
    const automation::ErrorInfo error = ErrorOf([&] { Range("B1:C1").Put("ColumnWidth", width); });
    EXPECT_EQ(error.number, 1004) << width;
    EXPECT_THAT(error.description, HasSubstr("column width")) << width;
  }
  EXPECT_EQ(ErrorOf([&] { Range("C1").Put("ColumnWidth", "wide"); }).number, 13);
  EXPECT_EQ(Range("C1").Get("ColumnWidth"), Variant(15.0));
  EXPECT_EQ(Range("B1").Get("ColumnWidth"), standard);
  Range("C1").Put("ColumnWidth", 255.0);
  EXPECT_EQ(Range("C1").Get("ColumnWidth"), Variant(255.0));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RangeTest, ::testing::ValuesIn(BuiltBackEnds()), BackEndName);

class OldExcelRangeTest : public ExcelFixture {
 protected:
  OldExcelRangeTest() : ExcelFixture("11.0") {}
};

TEST_F(OldExcelRangeTest, Version11WorkbooksEndAtRow65536) {
  const LateBound sheet = FirstSheet(AddWorkbook());
  EXPECT_EQ(sheet.Object("Range", {"A65536"}).Get("Row"), Variant(65536));
  EXPECT_EQ(ErrorOf([&] { sheet.Object("Range", {"A65537"}); }).number, 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Get("Cells", {65537, 1}); }).number, 1004);
  EXPECT_EQ(automation::CStr(sheet.Object("Columns", {2}).Get("Address")), "$B:$B");
}

}  // namespace
}  // namespace office::excel::testing
