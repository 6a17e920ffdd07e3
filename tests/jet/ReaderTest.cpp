// What the reader gives for particular real files: row order, moved and deleted rows,
// deleted columns, both text forms, the catalog, and the map and definition layouts
// that no fixture holds (built here by patching one).
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FixturePaths.h"
#include "jet/DatabaseHeader.h"
#include "jet/DatabaseReader.h"
#include "jet/Error.h"
#include "jet/PageFile.h"
#include "jet/TableDefinitionReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> TextColumn(const std::vector<std::vector<jet::Value>>& rows, std::size_t column) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row[column].IsNull() ? "<null>" : row[column].AsText());
  return out;
}

TEST(Reader, MovedRowsComeBackAtTheirInsertionPlace) {
  // Table1 had rows 3 and 5 grown and moved to other pages (their slots hold forwarding
  // pointers), two rows deleted, and column data2 deleted (max_cols 10, 9 columns).
  const jet::DatabaseReader db = jet::DatabaseReader::Open(jettest::Fixture("overflowTestV2000.mdb"));
  const jet::TableDefinition table = db.ReadTable("table1");  // names compare without case
  EXPECT_EQ(table.maxColumns, 10);
  ASSERT_EQ(table.columns.size(), 9u);
  EXPECT_EQ(table.columns[0].name, "data1");
  EXPECT_EQ(table.columns[1].name, "data3");
  EXPECT_EQ(table.columns[1].number, 2);  // number 1 belonged to the deleted column

  jet::TableScanner scanner = db.Scan(table);
  std::vector<std::vector<jet::Value>> rows;
  for (std::vector<jet::Value> row; scanner.Next(row);) rows.push_back(row);
  EXPECT_EQ(scanner.MovedRowsRead(), 2u);
  EXPECT_EQ(TextColumn(rows, 0), (std::vector<std::string>{"row1col1", "row2col1", "<null>", "row4col1",
                                                           "<null>", "<null>", "row7col1"}));
  EXPECT_EQ(TextColumn(rows, 1), (std::vector<std::string>{"<null>", "row2col3", "row3col3", "row4col2",
                                                           "row5col2", "row6col2", "<null>"}));
  EXPECT_EQ(rows[2][7].AsText(), "row3col9");
}

TEST(Reader, DecodesCompressedAndPlainTextAndSkipsDeletedRows) {
  const jet::DatabaseReader db = jet::DatabaseReader::Open(jettest::Fixture("testUnicodeCompV2003.mdb"));
  EXPECT_EQ(db.UserTableNames(), (std::vector<std::string>{"Table"}));
  const auto rows = db.ReadAllRows("Table");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0][1].AsText(), "only ascii chars");
  EXPECT_EQ(rows[1][1].AsText(), "\xC3\xA4\xC3\xA4kk\xC3\xB6si\xC3\xA4");  // ääkkösiä
  EXPECT_EQ(rows[2][1].AsText(), "\xD0\x9C\xD0\xB8\xD1\x80");                // Мир

  const jet::DatabaseReader deleted = jet::DatabaseReader::Open(jettest::Fixture("delTestV2000.mdb"));
  EXPECT_EQ(deleted.ReadAllRows("Table").size(), 2u);  // a third row is flagged deleted
}

TEST(Reader, CatalogListsTablesWithTheirDefinitionPages) {
  const jet::DatabaseReader db = jet::DatabaseReader::Open(jettest::Fixture("adox_jet4.mdb"));
  EXPECT_EQ(db.Header().codePage, 1252);
  ASSERT_EQ(db.Catalog().size(), 8u);
  std::vector<std::pair<std::string, std::uint32_t>> tables;
  for (const jet::CatalogEntry& entry : db.Tables()) {
    EXPECT_TRUE(entry.IsSystemTable()) << entry.name;
    tables.emplace_back(entry.name, entry.TdefPage());
  }
  EXPECT_EQ(tables, (std::vector<std::pair<std::string, std::uint32_t>>{
                        {"MSysObjects", 2}, {"MSysACEs", 3}, {"MSysQueries", 4}, {"MSysRelationships", 5}}));
  EXPECT_TRUE(db.UserTableNames().empty());
  EXPECT_EQ(db.FindTable("msysqueries")->id, 4);
  EXPECT_EQ(db.FindTable("Tables"), nullptr);  // a container, not a table

  const jet::TableDefinition objects = db.ReadTable("MSysObjects");
  ASSERT_EQ(objects.realIndexes.size(), 2u);
  EXPECT_EQ(objects.realIndexes[1].rootPage, 8u);
  EXPECT_EQ(objects.realIndexes[1].uniqueCount, 8u);
  ASSERT_EQ(objects.logicalIndexes.size(), 2u);
  EXPECT_EQ(objects.logicalIndexes[0].name, "Id");
  EXPECT_EQ(objects.logicalIndexes[0].type, 1);  // primary key
  EXPECT_EQ(objects.longValueMaps.size(), 7u);
  try {
    db.ReadTable("nothing");
    ADD_FAILURE() << "unknown table opened";
  } catch (const jet::Error& e) {
    EXPECT_EQ(e.GetKind(), jet::Error::Kind::Usage);
  }
}

TEST(Reader, FollowsReferenceUsageMapsThroughBitmapPages) {
  // Turn MSysObjects' owned map (page 6, row 0 at 0xFBB) of empty.mdb into a reference map
  // whose one bitmap page, appended as page 24, lists the catalog's data page 14.
  Bytes file = jettest::ReadAll(jettest::Fixture("empty.mdb"));
  const std::size_t record = 6 * jet::kPageSize + 0xFBB;
  std::fill(file.begin() + record, file.begin() + record + 69, 0);
  file[record] = jet::usagemap::kReference;
  file[record + 1] = 24;
  Bytes bitmap(jet::kPageSize, 0);
  bitmap[0] = static_cast<std::uint8_t>(jet::PageType::UsageBitmap);
  bitmap[1] = 0x01;
  bitmap[4 + 14 / 8] = 1u << (14 % 8);
  file.insert(file.end(), bitmap.begin(), bitmap.end());
  EXPECT_EQ(jet::DatabaseReader::FromBytes(file).Catalog().size(), 18u);

  file[24 * jet::kPageSize] = 0x01;  // the "bitmap" is now a data page
  try {
    jet::DatabaseReader::FromBytes(file);
    ADD_FAILURE() << "bitmap page of the wrong type accepted";
  } catch (const jet::Error& e) {
    EXPECT_STREQ(e.what(), "damaged page 24: expected a usage bitmap page, found page type 1");
  }
}

TEST(Reader, DecryptsDatabasesWithAPageKey) {
  // Give empty.mdb a database key: page 0 carries it under the header mask, and every
  // other page n is RC4-encrypted with the key (key XOR n).
  const Bytes plain = jettest::ReadAll(jettest::Fixture("empty.mdb"));
  Bytes file = plain;
  constexpr std::uint32_t kKey = 0x5EC2E7A1;
  std::span<std::uint8_t> page0(file.data(), jet::kPageSize);
  jet::ApplyHeaderMask(page0);
  std::memcpy(page0.data() + jet::header::kDatabaseKey, &kKey, sizeof kKey);
  jet::ApplyHeaderMask(page0);
  for (std::uint32_t n = 1; n * jet::kPageSize < file.size(); ++n) {
    jet::DecryptPage(kKey, n, std::span<std::uint8_t>(file.data() + n * jet::kPageSize, jet::kPageSize));
  }
  ASSERT_NE(file, plain);

  const jet::DatabaseReader db = jet::DatabaseReader::FromBytes(file);
  EXPECT_EQ(db.Header().databaseKey, kKey);
  EXPECT_EQ(db.ReadAllRows("MSysACEs"), jet::DatabaseReader::FromBytes(plain).ReadAllRows("MSysACEs"));
}

TEST(Reader, JoinsATableDefinitionSpreadOverSeveralPages) {
  // Page 1 holds the first 4096 bytes of the stream, page 2 the next 4088 after its own
  // 8-byte header.
  Bytes file(3 * jet::kPageSize, 0);
  for (std::uint32_t page : {1u, 2u}) {
    std::uint8_t* p = file.data() + page * jet::kPageSize;
    p[0] = static_cast<std::uint8_t>(jet::PageType::TableDef);
    p[1] = 0x01;
    for (std::size_t i = 8; i < jet::kPageSize; ++i) p[i] = static_cast<std::uint8_t>(page * 16 + i % 7);
  }
  file[jet::kPageSize + jet::tdef::kNextPage] = 2;
  const jet::PageFile pages = jet::PageFile::FromBytes(file);
  const Bytes stream = jet::ReadTableDefinitionBytes(pages, 1);
  ASSERT_EQ(stream.size(), jet::kPageSize + jet::kPageSize - 8);
  EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + jet::kPageSize, file.begin() + jet::kPageSize));
  EXPECT_TRUE(std::equal(stream.begin() + jet::kPageSize, stream.end(), file.begin() + 2 * jet::kPageSize + 8));
}

}  // namespace
