// The dialog's texts and statements, value by value.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/records/view/RecordViewText.h"
#include "system/OleDate.h"

namespace frontpanel::records {
namespace {

TEST(StatisticTextTest, TrailingZerosAndThenThePointGo) {
  const std::vector<std::pair<double, std::string>> cases{
      {1000.5, "1000.5"}, {2.0, "2"},       {0.25, "0.25"},      {3.5, "3.5"},        {100.0, "100"},
      {0.0, "0"},         {-2.5, "-2.5"},   {1e-15, "0"},        {1.23456789012345, "1.23456789012345"},
      {10000000.5, "10000000.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(StatisticText(value), text) << value;
}

TEST(PageEntriesTest, FullPagesThenTheRest) {
  using Entries = std::vector<std::string>;
  EXPECT_EQ(PageEntries(25000), (Entries{" 1 - 10000 ", " 10001 - 20000 ", " 20001 - 25000 "}));
  EXPECT_EQ(PageEntries(20000), (Entries{" 1 - 10000 ", " 10001 - 20000 "}));
  EXPECT_EQ(PageEntries(10001), (Entries{" 1 - 10000 ", " 10001 - 10001 "}));
  EXPECT_EQ(PageEntries(10000), (Entries{" 1 - 10000 "}));
  EXPECT_EQ(PageEntries(3), (Entries{" 1 - 3 "}));
  EXPECT_EQ(PageEntries(1), (Entries{" 1 - 1 "}));
  EXPECT_EQ(PageEntries(0), (Entries{" 1 - 0 "}));
}

TEST(GridTextTest, ValueCutToSixteenCharactersAndTimeOfDay) {
  EXPECT_EQ(GridValueText(2.5), "2.50000000000000");
  EXPECT_EQ(GridValueText(10000000.0000000012), "10000000.0000000");
  EXPECT_EQ(GridValueText(-1.5), "-1.5000000000000");
  EXPECT_EQ(GridValueText(std::nullopt), "");
  EXPECT_EQ(GridTimeText((14 * 3600 + 3 * 60 + 22) / 86400.0), "14 : 03 : 22");
  EXPECT_EQ(GridTimeText(0.0), "00 : 00 : 00");
  EXPECT_EQ(GridTimeText(std::nullopt), "");
}

TEST(FilterStatementTest, BothLimitsWithSixDecimalsUpperFirst) {
  EXPECT_EQ(FilterStatement(2.5, -1.0), "select * from read where read_value <= 2.500000 and read_value >= -1.000000");
  // Below half a millionth both sides compare with zero.
  EXPECT_EQ(FilterStatement(0.0000004, 0.0), "select * from read where read_value <= 0.000000 and read_value >= 0.000000");
  EXPECT_EQ(FilterStatement(1e7, 1e7), "select * from read where read_value <= 10000000.000000 and read_value >= 10000000.000000");
}

TEST(FilterStatementTest, OnlyFiniteLimitsAreUsable) {
  EXPECT_TRUE(IsUsableLimit(0.0));
  EXPECT_TRUE(IsUsableLimit(-1e300));
  EXPECT_FALSE(IsUsableLimit(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsUsableLimit(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsUsableLimit(std::numeric_limits<double>::quiet_NaN()));
}

TEST(CsvTextTest, HeaderNamesTheRecordByItsDate) {
  EXPECT_EQ(CsvHeaderLine("Record 3            ( 09 / 12 / 15 -- 06 : 08 : 46 )"),
            "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )\r\n");
  EXPECT_EQ(CsvHeaderLine("Record 3"), "Time,Value, ,DateTime : \r\n");
}

TEST(CsvTextTest, DataLineIsQuotedTimeAndUncutValue) {
  const double time = (14 * 3600 + 3 * 60 + 22) / 86400.0;
  EXPECT_EQ(CsvDataLine(time, 2.5), "\"14 : 03 : 22\",2.50000000000000\r\n");
  EXPECT_EQ(CsvDataLine(time, 10000000.0000000012), "\"14 : 03 : 22\",10000000.00000000186265\r\n");
  EXPECT_EQ(CsvDataLine(std::nullopt, std::nullopt), "\"\",\r\n");
}

TEST(CsvTextTest, FileIsTheChosenNameWithCsvAddedInTheChosenFolder) {
  EXPECT_EQ(CsvPathFor("/tmp/out/data.csv"), "/tmp/out/data.csv.csv");
  EXPECT_EQ(CsvPathFor("/tmp/out/data"), "/tmp/out/data.csv");
  EXPECT_EQ(CsvPathFor("/tmp/out/DATA.CSV"), "/tmp/out/DATA.CSV.csv");
}

}  // namespace
}  // namespace frontpanel::records
