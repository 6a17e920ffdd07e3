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

// Entries cover 10000 readings each, and the last one ends at the total. A total that is an exact
// multiple gets no extra entry (20000 makes two), one reading over makes a page of its own ("
// 10001 - 10001 "), and zero still gives one entry, " 1 - 0 ".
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
  // Eight digits, the point and seven decimals fill the sixteen characters, so the tiny remainder
  // is lost.
  EXPECT_EQ(GridValueText(10000000.0000000012), "10000000.0000000");
  // The sign takes one of the sixteen characters, which leaves a decimal fewer than for 2.5.
  EXPECT_EQ(GridValueText(-1.5), "-1.5000000000000");
  EXPECT_EQ(GridValueText(std::nullopt), "");
  // Times are fractions of a day: 50602 seconds / 86400 gives 14 : 03 : 22.
  EXPECT_EQ(GridTimeText((14 * 3600 + 3 * 60 + 22) / 86400.0), "14 : 03 : 22");
  // Zero is midnight and must print; only a missing time gives empty text.
  EXPECT_EQ(GridTimeText(0.0), "00 : 00 : 00");
  EXPECT_EQ(GridTimeText(std::nullopt), "");
}

TEST(FilterStatementTest, BothLimitsWithSixDecimalsUpperFirst) {
  EXPECT_EQ(FilterStatement(2.5, -1.0), "select * from read where read_value <= 2.500000 and read_value >= -1.000000");
  // Below half a millionth both sides compare with zero.
  EXPECT_EQ(FilterStatement(0.0000004, 0.0), "select * from read where read_value <= 0.000000 and read_value >= 0.000000");
  // Large limits must stay in fixed notation, without an exponent.
  EXPECT_EQ(FilterStatement(1e7, 1e7), "select * from read where read_value <= 10000000.000000 and read_value >= 10000000.000000");
}

TEST(FilterStatementTest, OnlyFiniteLimitsAreUsable) {
  EXPECT_TRUE(IsUsableLimit(0.0));
  EXPECT_TRUE(IsUsableLimit(-1e300));
  EXPECT_FALSE(IsUsableLimit(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsUsableLimit(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsUsableLimit(std::numeric_limits<double>::quiet_NaN()));
}

TEST(CsvTextTest, FileIsTheChosenNameWithCsvAddedInTheChosenFolder) {
  // The extension is added even when the name already ends in it, in either case.
  EXPECT_EQ(CsvPathFor("/tmp/out/data.csv"), "/tmp/out/data.csv.csv");
  EXPECT_EQ(CsvPathFor("/tmp/out/data"), "/tmp/out/data.csv");
  EXPECT_EQ(CsvPathFor("/tmp/out/DATA.CSV"), "/tmp/out/DATA.CSV.csv");
}

}  // namespace
}  // namespace frontpanel::records
