// The record side's arithmetic and texts, apart from any file: the folder rule, record
// paths, labels, stored values and the viewer's and export's texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/RecordText.h"
#include "frontpanel/records/RecordValues.h"
#include "system/OleDate.h"

namespace {

using namespace frontpanel::records;

// 15 December 2009 06:08:46
double DecemberFifteenth() {
  // An OLE date is whole days since 30 December 1899 plus the time as a fraction of a day. The
  // result is dereferenced at once, so the calendar date given here has to be a valid one.
  return *sys::OleDateFromCalendar({2009, 12, 15, 6, 8, 46});
}

TEST(RecordFolderRule, TheWorkingDirectoryIsTheFolderOnlyWhenItsPathHoldsCapitalDB) {
  struct Case {
    const char* workingDirectory;
    const char* folder;
  };
  // A path with "DB" anywhere is taken as it is; otherwise "/DB" is added, with no second slash
  // when the path already ends in one, so "/" gives "/DB".
  const Case cases[] = {
      {"/home/u/MyDBData", "/home/u/MyDBData"},
      {"/home/u/tools", "/home/u/tools/DB"},
      {"/home/u/db", "/home/u/db/DB"},  // capitals only
      {"/home/u/tools/", "/home/u/tools/DB"},
      {"/", "/DB"},
      {"/opt/DB/sub", "/opt/DB/sub"},  // anywhere in the path
  };
  for (const Case& c : cases) EXPECT_EQ(RecordFolderFor(c.workingDirectory), c.folder) << c.workingDirectory;
  EXPECT_EQ(RecordFilePath("/r/DB", 3), "/r/DB/DBfile_DB3.mdb");
  EXPECT_EQ(RecordFilePath("/r/DB/", 10), "/r/DB/DBfile_DB10.mdb");
}

TEST(RecordLabels, BothListFormsAndTheNumberReadBack) {
  const double date = DecemberFifteenth();
  EXPECT_EQ(FormatRecordDate(date), "09 / 12 / 15 -- 06 : 08 : 46");
  EXPECT_EQ(RecordLabel(3, date, LabelStyle::Settings), "Record 3        ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  EXPECT_EQ(RecordLabel(3, date, LabelStyle::Listing), "Record 3            ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  EXPECT_EQ(RecordLabel(7, std::nullopt, LabelStyle::Settings), "Record 7");
  EXPECT_EQ(RecordLabel(10, std::nullopt, LabelStyle::Listing), "Record 10");

  struct Case {
    std::string label;
    int number;
  };
  // The number is read whole, so "Record 10" is 10 and not 1, and a text without a number gives 0.
  const Case cases[] = {
      {RecordLabel(3, date, LabelStyle::Listing), 3},
      {RecordLabel(10, date, LabelStyle::Settings), 10},
      {"Record 1", 1},
      {"Record 10", 10},
      {"Please select a record.", 0},  // the prompt in a list's edit field
      {"Record", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordNumberFromLabel(c.label), c.number) << c.label;
}

TEST(StoredValues, ReadingsAreRoundedToFifteenDecimalsAndTimesKeepOnlyTheTimeOfDay) {
  struct Case {
    const char* answer;
    double stored;
  };
  // Rounding is to the fifteenth decimal: 3.14159E-12 is 0.00000000000314159 and becomes
  // 0.000000000003142, while 1.2E-16 is under half of 1E-15 and becomes 0. Text after the number
  // is ignored, and an answer without a number is stored as 0.
  const Case cases[] = {
      {"+1.00000000012E+07", 10000000.00120000},
      {"3.14159E-12", 3.142e-12},
      {"1.2E-16", 0.0},
      {"  -2.5 Hz", -2.5},
      {"garbage", 0.0},
      {"", 0.0},
      {"-6E-16", -1e-15},  // rounds away to the fifteenth place
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StoredReadingValue(c.answer), c.stored) << c.answer;

  EXPECT_DOUBLE_EQ(TimeOfDayValue({2026, 12, 16, 12, 0, 0}), 0.5);
  // 06:08:46 is 22126 seconds, so the value is 22126 / 86400, about 0.256; the day is dropped.
  const double time = TimeOfDayValue({2009, 12, 15, 6, 8, 46});
  EXPECT_LT(time, 1.0);
  EXPECT_EQ(sys::FormatOleDate(time, "%H:%M:%S"), "06:08:46");
}

TEST(ViewerTexts, StatisticsAreTrimmedAndExportLinesKeepFourteenDecimals) {
  struct Case {
    double value;
    const char* shown;
  };
  // Values are written with 14 decimals, then trailing zeros and a bare point are cut. 3.142E-12
  // keeps only the digits 314, and 1E-15 leaves nothing but zeros and is shown as 0.
  const Case cases[] = {
      {1000.5, "1000.5"},
      {2.0, "2"},
      {0.25, "0.25"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {10000000.0012, "10000000.00119999982417"},  // 14 decimals of the binary value
      {3.142e-12, "0.00000000000314"},
      {1e20, "100000000000000000000"},
      {100.0, "100"},  // zeros of the whole part stay: trimming stops at the point
      {3.5, "3.5"},
      {1e-15, "0"},
      {1.23456789012345, "1.23456789012345"},
      {10000000.5, "10000000.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedNumber(c.value), c.shown) << c.value;

  const std::string label = RecordLabel(3, DecemberFifteenth(), LabelStyle::Listing);
  EXPECT_EQ(CsvHeader(label), "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  // Without a date in the label there is no bracketed part to copy, and the header ends after the
  // colon and space.
  EXPECT_EQ(CsvHeader("Record 4"), "Time,Value, ,DateTime : ");
  const double time = (14 * 3600 + 3 * 60 + 22) / 86400.0;
  EXPECT_EQ(CsvLine(time, 2.5), "\"14 : 03 : 22\",2.50000000000000");
  EXPECT_EQ(CsvLine(time, -1e-3), "\"14 : 03 : 22\",-0.00100000000000");
  // Doubles near ten million are 2^-29 apart, about 1.86E-9, so a fraction of 1.2E-9 lands on the
  // first step above and prints as 0.00000000186265.
  EXPECT_EQ(CsvLine(time, 10000000.0000000012), "\"14 : 03 : 22\",10000000.00000000186265");  // not cut
  EXPECT_EQ(CsvLine(std::nullopt, std::nullopt), "\"\",");
}

}  // namespace
