#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/records/RecordFolder.h"
#include "tools/records/RecordFormat.h"

namespace {

using namespace records;

TEST(RecordFormat, StatisticsAreTrimmedLikeTheViewer) {
  struct Case {
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {1000.5, "1000.5"}, {2.0, "2"},        {0.25, "0.25"},
      {0.0, "0"},         {-2.5, "-2.5"},
      {10000000.0012, "10000000.00119999982417"},  // 14 decimals of the binary value
      {3.142e-12, "0.00000000000314"},        {1e20, "100000000000000000000"},
      {100.0, "100"},  // zeros of the whole part stay: trimming stops at the point
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedNumber(c.value), c.shown) << c.value;
}

TEST(RecordFormat, LabelsAndCsvLines) {
  // 15 December 2009 06:08:46
  const double date = 40162.0 + (6 * 3600 + 8 * 60 + 46) / 86400.0;
  EXPECT_EQ(RecordLabel(3, date), "Record 3            ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  EXPECT_EQ(RecordLabel(10, std::nullopt), "Record 10");
  EXPECT_EQ(CsvHeader(RecordLabel(3, date)), "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  EXPECT_EQ(CsvHeader("Record 4"), "Time,Value, ,DateTime : ");
  const double time = (14 * 3600 + 3 * 60 + 22) / 86400.0;
  EXPECT_EQ(CsvLine(time, 2.5), "\"14 : 03 : 22\",2.50000000000000");
  EXPECT_EQ(CsvLine(time, -1e-3), "\"14 : 03 : 22\",-0.00100000000000");
  EXPECT_EQ(CsvLine(std::nullopt, std::nullopt), "\"\",");
}

TEST(RecordFolder, FolderRuleAndRecordArguments) {
  EXPECT_EQ(RecordFolderFor("/home/u/MyDBData"), "/home/u/MyDBData");
  EXPECT_EQ(RecordFolderFor("/home/u/tools"), "/home/u/tools/DB");
  EXPECT_EQ(RecordFolderFor("/home/u/db"), "/home/u/db/DB");  // capitals only
  EXPECT_EQ(RecordFilePath("/r", 7), "/r/DBfile_DB7.mdb");

  struct Case {
    const char* argument;
    std::optional<std::filesystem::path> path;
  };
  const Case cases[] = {
      {"1", "/r/DBfile_DB1.mdb"},   {"10", "/r/DBfile_DB10.mdb"}, {"0", std::nullopt},
      {"11", std::nullopt},         {"", std::nullopt},           {"x.mdb", "x.mdb"},
      {"/a/DBfile_DB2.mdb", "/a/DBfile_DB2.mdb"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveRecordArgument(c.argument, "/r"), c.path) << c.argument;
}

}  // namespace
