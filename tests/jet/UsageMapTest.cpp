// Tables past 512 pages: their page maps become reference maps, the global page map grows,
// and every reader still finds every row.
#include <gtest/gtest.h>

#include "FixturePaths.h"
#include "MdbTools.h"
#include "WriterTestSupport.h"
#include "jet/ByteReader.h"
#include "jet/DatabaseCreator.h"
#include "jet/DatabaseReader.h"
#include "jet/DatabaseWriter.h"
#include "jet/PageStore.h"
#include "jet/UsageMap.h"

namespace {

using jet::Value;

// 255 characters outside Latin-1 are stored as 510 bytes, so a page holds 7 rows.
std::string WideText(std::size_t i) {
  std::string text;
  for (std::size_t k = 0; k < 255; ++k) text += (k + i) % 2 == 0 ? "\xce\xb1" : "\xce\xb2";
  return text;
}

TEST(UsageMaps, LargeTableSwitchesToReferenceMapsAndStaysReadable) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "wide.mdb";
  jet::CreateDatabase(path, 45293.5);
  jet::TableDefinition wide;
  constexpr std::size_t kRows = 7 * 600;  // about 600 data pages
  {
    jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
    wide = db.CreateTable("wide", {{"n", jet::ColumnType::Long}, {"s", jet::ColumnType::Text, 255}}, 45293.5);
    jet::TableWriter writer = db.OpenTable("wide");
    for (std::size_t i = 0; i < kRows; ++i) {
      writer.Append(std::vector{Value::FromInt32(static_cast<std::int32_t>(i)), Value::FromText(WideText(i))});
    }
  }

  jet::FilePageStore store(path, jet::SyncPolicy::OsCache);
  const std::vector<std::uint8_t> mapPage = store.ReadPage(wide.ownedMap.page);
  for (const jet::RowPointer map : {wide.ownedMap, wide.freeMap}) {
    const std::size_t start = jet::ByteReader(mapPage, map.page).U16(jet::datapage::kRowTable + 2u * map.row);
    EXPECT_EQ(mapPage[start], jet::usagemap::kReference) << int{map.row};
  }
  const std::vector<std::uint32_t> owned = jet::UsageMap(store, wide.ownedMap).Pages();
  ASSERT_GT(owned.size(), 590u);
  EXPECT_GT(owned.back(), 512u);
  // Only the last page still takes rows.
  EXPECT_EQ(jet::UsageMap(store, wide.freeMap).Pages(), std::vector<std::uint32_t>{owned.back()});

  // Page 1's map grew to cover the file; every page of it is marked in use.
  const std::vector<std::uint8_t> global = store.ReadPage(1);
  const jet::ByteReader in(global, 1);
  const std::size_t recordStart = in.U16(jet::datapage::kRowTable) & jet::datapage::kOffsetMask;
  const std::size_t bitmapBytes = jet::kPageSize - recordStart - 5;
  EXPECT_GE(bitmapBytes * 8, store.PageCount());
  EXPECT_EQ(bitmapBytes % 4, 0u);
  for (std::uint32_t page = 0; page < store.PageCount(); ++page) {
    ASSERT_EQ(global[recordStart + 5 + page / 8] & (1u << (page % 8)), 0) << page;
  }

  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);
  const auto rows = db.ReadAllRows("wide");
  ASSERT_EQ(rows.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    ASSERT_EQ(rows[i][0], Value::FromInt32(static_cast<std::int32_t>(i)));
    ASSERT_EQ(rows[i][1], Value::FromText(WideText(i)));
  }
  const std::string csv = jettest::RunProgram({"mdb-export", "-H", path.string(), "wide"}).value_or("");
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), kRows);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "0,\"" + WideText(0) + "\"");
  EXPECT_EQ(jettest::MdbReaderLines(path, "wide").size(), kRows + 1);
}

}  // namespace
