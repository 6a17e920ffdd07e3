// Record files as the front panel writes them, read back by our reader, mdbtools and
// mdb-reader; editing rows; tables of every column type; refused changes.
#include <gtest/gtest.h>

#include "FixturePaths.h"
#include "MdbTools.h"
#include "WriterTestSupport.h"
#include "jet/DatabaseCreator.h"
#include "jet/DatabaseReader.h"
#include "jet/DatabaseWriter.h"
#include "jet/Error.h"

namespace {

using jet::Value;

// Days since 30 December 1899 with the time of day as the fraction: 45293 is 2 January 2024, and
// .127835648 of a day is 11045 seconds, or 03:04:05.
constexpr double kCreated = 45293.127835648;
using jettest::AppendReadings;
using jettest::ExpectMdbReaderSeesReadings;
using jettest::ExpectMdbToolsSeesReadings;
using jettest::ExpectOurReaderSeesReadings;

TEST(RecordFile, IndependentReadersListTheTablesAndColumns) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB1.mdb";
  jettest::CreateRecordFile(path, kCreated);
  // A program that could not run gives an empty string here, which fails the comparison and does
  // not throw.
  EXPECT_EQ(jettest::RunProgram({"mdb-tables", "-1", path.string()}).value_or(""), "read\nread_date\n");
  const std::string schema = jettest::RunProgram({"mdb-schema", path.string()}).value_or("");
  EXPECT_NE(schema.find("CREATE TABLE [read]\n (\n\t[read_value]\t\t\tDouble, \n\t[read_time]\t\t\tDateTime\n);"),
            std::string::npos) << schema;
  EXPECT_NE(schema.find("CREATE TABLE [read_date]\n (\n\t[r_date]\t\t\tDateTime\n);"), std::string::npos);
  EXPECT_EQ(jettest::MdbReaderLines(path), std::vector<std::string>{R"(["read","read_date"])"});
  // The table is still empty, so the line of columns is all there is; each row would add a line,
  // as in the test of all column types.
  EXPECT_EQ(jettest::MdbReaderLines(path, "read_date"),
            std::vector<std::string>{R"([["r_date","datetime"]])"});
  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);
  EXPECT_EQ(db.UserTableNames(), (std::vector<std::string>{"read", "read_date"}));
  // The catalog indexes and counts stay exact: three ACEs per table, eight plus two
  // objects.
  const jet::TableDefinition objects = db.ReadTable("MSysObjects");
  EXPECT_EQ(objects.rowCount, 10u);
  EXPECT_EQ(objects.realIndexes[0].uniqueCount, 10u);
  EXPECT_EQ(objects.realIndexes[1].uniqueCount, 10u);
  const jet::TableDefinition aces = db.ReadTable("MSysACEs");
  // 16 ACEs of the new database plus two times three. The index below counts distinct keys and not
  // rows: the 22 ACEs share 10 keys, one for each object.
  EXPECT_EQ(aces.rowCount, 22u);
  EXPECT_EQ(aces.realIndexes[0].uniqueCount, 10u);
}

TEST(RecordFile, ShortRunReadsBackExactly) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB2.mdb";
  jettest::CreateRecordFile(path, kCreated);
  AppendReadings(path, 0, 1000);
  ExpectOurReaderSeesReadings(path, 1000);
  ExpectMdbToolsSeesReadings(path, 1000);
  ExpectMdbReaderSeesReadings(path, 1000);
}

TEST(RecordFile, ALaterRunAppendsAfterTheEarlierReadings) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB3.mdb";
  jettest::CreateRecordFile(path, kCreated);
  // The two numbers are the first reading and the one past the last, so the second call adds 200
  // readings and the total is 700, not 1200.
  AppendReadings(path, 0, 500);
  AppendReadings(path, 500, 700);  // a new writer finds the partly filled page and goes on
  ExpectOurReaderSeesReadings(path, 700);
  ExpectMdbToolsSeesReadings(path, 700);
}

TEST(RecordFile, StartStampIsEditedInPlace) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB5.mdb";
  jettest::CreateRecordFile(path, kCreated);
  {
    // The writer lives only in this block, so it has let go of the file before the readers open
    // it.
    jet::DatabaseWriter db(path, jet::SyncPolicy::Durable);
    jet::TableWriter dates = db.OpenTable("read_date");
    // Append tells where it stored the row, and Update needs that place. Both versions hold a
    // single 8-byte date, so the new one fits exactly where the old one was.
    const jet::RowPointer where = dates.Append(std::vector{Value::FromDate(40162.25595)});
    dates.Update(where, std::vector{Value::FromDate(45293.5)});
  }
  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);
  const auto rows = db.ReadAllRows("read_date");
  // A second row would mean that Update had added a row and not replaced one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], Value::FromDate(45293.5));
  EXPECT_EQ(jettest::ExportTable(path, "read_date"), "\"2024-01-02 12:00:00\"\n");
}

TEST(RecordFile, EveryStoredColumnTypeRoundTrips) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "types.mdb";
  jet::CreateDatabase(path, kCreated);
  jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
  db.CreateTable("mixed", {{"flag", jet::ColumnType::Boolean},
                           {"small", jet::ColumnType::Byte},
                           {"count", jet::ColumnType::Integer},
                           {"id", jet::ColumnType::Long},
                           {"money", jet::ColumnType::Currency},
                           {"ratio", jet::ColumnType::Single},
                           {"label", jet::ColumnType::Text, 40},
                           {"raw", jet::ColumnType::Binary, 16},
                           {"note", jet::ColumnType::Memo},
                           {"when", jet::ColumnType::DateTime}},
                 kCreated);
  // Currency counts ten-thousandths, so 123456789 stands for 12345.6789. The second row leaves
  // most columns null, but its flag is false: Jet keeps a Boolean in the row's null mask, which
  // leaves no room for a null.
  const std::vector<std::vector<Value>> rows = {
      {Value::FromBool(true), Value::FromByte(200), Value::FromInt16(-1234), Value::FromInt32(70000),
       Value::FromCurrency({123456789}), Value::FromSingle(0.5f), Value::FromText("Counter \xc3\xa9t\xc3\xa9"),
       Value::FromBinary({1, 2, 3}), Value::FromText("a short memo"), Value::FromDate(45293.5)},
      {Value::FromBool(false), Value(), Value(), Value::FromInt32(-1), Value(), Value(),
       Value::FromText("\xce\xb1\xce\xb2\xce\xb3"), Value(), Value(), Value()},
  };
  jet::TableWriter mixed = db.OpenTable("mixed");
  for (const auto& row : rows) mixed.Append(row);

  // The writer is still open at this point, so appended rows have to be visible to other readers
  // of the file without closing it.
  EXPECT_EQ(jet::DatabaseReader::Open(path).ReadAllRows("mixed"), rows);
  const std::string csv = jettest::RunProgram({"mdb-export", "-H", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex",
                                               path.string(), "mixed"}).value_or("");
  // Nulls appear as empty fields without quotes, Booleans as 1 and 0, and binary data as hex
  // digits because of -b hex.
  EXPECT_EQ(csv,
            "1,200,-1234,70000,12345.6789,0.5,\"Counter \xc3\xa9t\xc3\xa9\",\"010203\",\"a short memo\","
            "\"2024-01-02 12:00:00\"\n"
            "0,,,-1,,,\"\xce\xb1\xce\xb2\xce\xb3\",,,\n");
  const auto lines = jettest::MdbReaderLines(path, "mixed");
  // The line of columns and the two rows.
  ASSERT_EQ(lines.size(), 3u);
  // The date is in milliseconds since 1970: 45293.5 less 25569 days is 19724.5 days, times
  // 86400000 gives 1704196800000.
  EXPECT_EQ(lines[1], "[true,200,-1234,70000,\"12345.6789\",0.5,\"Counter \xc3\xa9t\xc3\xa9\",\"010203\","
                      "\"a short memo\",1704196800000]");
}

// When nothing is thrown, it is the recorded failure that counts. The returned Io alone could pass
// for the expected result, as in the check of a second writer.
template <typename F>
jet::Error::Kind KindOf(F&& f) {
  try {
    f();
  } catch (const jet::Error& e) {
    return e.GetKind();
  }
  ADD_FAILURE() << "no error";
  return jet::Error::Kind::Io;
}

TEST(RecordFile, RefusedChangesLeaveTheFileAsItWas) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB6.mdb";
  jettest::CreateRecordFile(path, kCreated);
  AppendReadings(path, 0, 3);
  // Taken after the readings are written and before the writer opens, so it is the state that all
  // the refused calls together must preserve.
  const std::vector<std::uint8_t> before = jettest::ReadAll(path);
  {
    jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
    using Kind = jet::Error::Kind;
    // Table names compare without case, so "READ" collides with the existing "read"; the same goes
    // for the columns "x" and "X" further down.
    EXPECT_EQ(KindOf([&] { db.CreateTable("READ", {{"x", jet::ColumnType::Long}}, kCreated); }), Kind::Usage);
    EXPECT_EQ(KindOf([&] { db.CreateTable("bad.name", {{"x", jet::ColumnType::Long}}, kCreated); }), Kind::Usage);
    EXPECT_EQ(KindOf([&] { db.CreateTable("t", {}, kCreated); }), Kind::Usage);
    EXPECT_EQ(KindOf([&] { db.CreateTable("t", {{"x", jet::ColumnType::Long}, {"X", jet::ColumnType::Long}}, kCreated); }),
              Kind::Usage);
    // A Jet text column holds at most 255 characters.
    EXPECT_EQ(KindOf([&] { db.CreateTable("t", {{"s", jet::ColumnType::Text, 300}}, kCreated); }), Kind::Usage);
    // Unsupported and not Usage: an accented name is no misuse, but this writer does not take it.
    EXPECT_EQ(KindOf([&] { db.CreateTable("caf\xc3\xa9", {{"x", jet::ColumnType::Long}}, kCreated); }),
              Kind::Unsupported);
    EXPECT_EQ(KindOf([&] { db.OpenTable("missing"); }), Kind::Usage);
    jet::TableWriter read = db.OpenTable("read");
    // The first column is a Double, and a Long value is refused rather than converted.
    EXPECT_EQ(KindOf([&] { read.Append(std::vector{Value::FromInt32(1), Value::FromDate(0)}); }), Kind::Usage);
    // No such row exists in this file, and a row pointer that leads nowhere is reported as
    // Damaged, not as Usage.
    EXPECT_EQ(KindOf([&] { read.Update({999, 0}, jettest::ReadingRow(0)); }), Kind::Damaged);
    // A second writer on the same file is turned away while the first holds it.
    EXPECT_EQ(KindOf([&] { jet::DatabaseWriter second(path, jet::SyncPolicy::OsCache); }), Kind::Io);
  }
  // Compared once the writer is gone, so anything written while closing would show too.
  EXPECT_EQ(jettest::ReadAll(path), before);
}

TEST(RecordFile, RowsThatWouldGrowAreRefused) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "grow.mdb";
  jet::CreateDatabase(path, kCreated);
  jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
  db.CreateTable("notes", {{"text", jet::ColumnType::Text, 100}}, kCreated);
  jet::TableWriter notes = db.OpenTable("notes");
  const jet::RowPointer where = notes.Append(std::vector{Value::FromText("abcdef")});
  notes.Update(where, std::vector{Value::FromText("abc")});  // shrinks: padded in place
  // The text is well within the column's length of 100, so the refusal comes from the room the
  // stored row has and not from the column's limit.
  EXPECT_EQ(KindOf([&] { notes.Update(where, std::vector{Value::FromText("a much longer text")}); }),
            jet::Error::Kind::Unsupported);
  // Shows two things: the refused update changed nothing, and the padding left by the shorter text
  // is not read back as part of the value.
  EXPECT_EQ(jet::DatabaseReader::Open(path).ReadAllRows("notes"),
            (std::vector<std::vector<Value>>{{Value::FromText("abc")}}));
  EXPECT_EQ(jettest::ExportTable(path, "notes"), "\"abc\"\n");
}

// Files written by Access: rows appended to an existing table, and a new table beside
// Access's own objects, with the ACEs Access's Tables container hands down.
TEST(RecordFile, WritesIntoFilesAccessMade) {
  jettest::TempDir dir;
  const auto copy = dir.Path() / "access.mdb";
  std::filesystem::copy_file(jettest::Fixture("delTestV2000.mdb"), copy);
  // copy_file carries the permissions over, so the copy of a read-only fixture could not be opened
  // for writing without this.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  {
    jet::DatabaseWriter db(copy, jet::SyncPolicy::OsCache);
    jet::TableWriter table = db.OpenTable("Table");
    table.Append(std::vector{Value::FromText("new a"), Value::FromText("new b")});
    db.CreateTable("read", {{"read_value", jet::ColumnType::Double, 20},
                            {"read_time", jet::ColumnType::DateTime, 20}}, kCreated);
  }
  // Opens a writer of its own, so the block above must have ended first: a second writer on a file
  // still held is refused.
  AppendReadings(copy, 0, 300);
  // The new row follows the two that were there; the row flagged as deleted in this fixture stays
  // hidden.
  EXPECT_EQ(jettest::RunProgram({"mdb-export", "-H", copy.string(), "Table"}).value_or(""),
            "\"z\",\"y\"\n\"v\",\"u\"\n\"new a\",\"new b\"\n");
  ExpectOurReaderSeesReadings(copy, 300);
  ExpectMdbToolsSeesReadings(copy, 300);
  ExpectMdbReaderSeesReadings(copy, 300);
  const jet::DatabaseReader db = jet::DatabaseReader::Open(copy);
  // A table's id in the catalog is the number of its definition page, and the ACE rows carry that
  // id in their first column.
  const std::int32_t readId = static_cast<std::int32_t>(db.FindTable("read")->TdefPage());
  std::size_t aces = 0;
  for (const auto& row : db.ReadAllRows("MSysACEs")) aces += row[0] == Value::FromInt32(readId) ? 1 : 0;
  // A lower bound and not the three of a new database, as the number depends on what the container
  // in this file hands down.
  EXPECT_GE(aces, 2u);
}

}  // namespace
