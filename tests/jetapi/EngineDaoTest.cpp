/*
 * Drives the DAO layer over real files in a temporary directory and checks the results by reading
 * them back through the same layer and, in several tests, through mdbtools. Each test gets a fresh
 * directory and first creates its record file there, unless it reads a fixture instead. Fields are
 * set between AddNew or Edit and the Update that stores them. Other tests let a second engine
 * write to a file already open for reading, and check that errors reach the caller.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ExternalTool.h"
#include "RecordSchema.h"
#include "jet/Error.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/DaoError.h"
#include "jet/dao/EngineStorage.h"
#include "system/Clock.h"

namespace {

namespace fs = std::filesystem;
using jet::Value;
using jet::dao::Database;
using jet::dao::Recordset;

// The fixtures lie in a directory beside the source tree, found through the environment variable
// or, without it, relative to the working directory.
fs::path SharedFixtures() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return fs::path(root == nullptr ? "." : root) / ".." / "shared" / "fixtures" / "jet4";
}

// Record files written by our engine through the DAO layer, read back through it and by
// mdbtools.
class EngineDao : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "jetdao-XXXXXX").string();
    // mkdtemp replaces the X characters in place and creates the directory, so it needs the
    // writable buffer from data(), and the pattern holds the final name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    m_path = m_dir / "DBfile_DB1.mdb";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // CreateRecordFile as the panel does it.
  void CreateRecordFile() {
    Database db = m_engine.CreateDatabase(m_path, jet::dao::dbLangGeneral, jet::dao::dbVersion40);
    jettest::CreateRecordTables(db);
    db.Close();
  }

  std::string Export(const std::string& table) {
    const jettest::ToolResult result = jettest::RunTool(
        {"mdb-export", "-T", "%Y-%m-%d %H:%M:%S", m_path.string(), table});
    EXPECT_EQ(result.exitCode, 0) << "mdb-export " << table;
    return result.output;
  }

  void RequireMdbTools() {
    if (!jettest::HaveTool("mdb-export")) GTEST_SKIP() << "mdbtools is not installed (scripts/setup installs it)";
  }

  // m_storage is built from m_clock and m_engine from m_storage. Members are initialised in
  // declaration order, so this order must stay.
  sys::ManualClock m_clock;
  jet::EngineStorage m_storage{m_clock, jet::SyncPolicy::OsCache};
  jet::dao::DBEngine m_engine{m_storage};
  fs::path m_dir;
  fs::path m_path;
};

TEST_F(EngineDao, RecordFileRoundTripAndMdbToolsAgree) {
  RequireMdbTools();
  CreateRecordFile();
  {
    // PrepareRecord and three AppendReading calls.
    Database db = m_engine.OpenDatabase(m_path, false, false, "");
    Recordset dates = db.OpenRecordset("select * from read_date");
    ASSERT_TRUE(dates.IsEOF());
    dates.AddNew();
    dates.SetFieldValue("r_date", Value::FromDate(40162.25590277778));  // 2009-12-15 06:08:30
    dates.Update();
    dates.Close();
    Recordset rows = db.OpenRecordset("select * from read");
    const double values[] = {10000000.0012, -2.5, 3.142e-12};
    for (int i = 0; i < 3; ++i) {
      rows.AddNew();
      rows.SetFieldValue("read_value", Value::FromDouble(values[i]));
      // A time of day without a date counts from day 0, so 14:03:22 is 50602 / 86400, and
      // mdb-export prints it as 1899-12-30 14:03:22.
      rows.SetFieldValue("read_time", Value::FromDate((14 * 3600 + 3 * 60 + 22 + i) / 86400.0));
      rows.Update();
    }
    // mdbtools reads the file from other processes next, so the writer is closed first.
    db.Close();
  }

  const jettest::ToolResult tables = jettest::RunTool({"mdb-tables", "-1", m_path.string()});
  EXPECT_EQ(tables.output, "read\nread_date\n");
  EXPECT_EQ(Export("read"),
            "read_value,read_time\n"
            "10000000.0012,\"1899-12-30 14:03:22\"\n"
            "-2.5,\"1899-12-30 14:03:23\"\n"
            "3.142e-12,\"1899-12-30 14:03:24\"\n");
  EXPECT_EQ(Export("read_date"), "r_date\n\"2009-12-15 06:08:30\"\n");

  Database db = m_engine.OpenDatabase(m_path, false, true, "");
  // Despite its alias, sum_num is the number of readings, here 3.
  Recordset stats = db.OpenRecordset(
      "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as "
      "max_num ,min(read_value) as min_num from read");
  EXPECT_EQ(stats.GetFieldValue("sum_num"), Value::FromInt32(3));
  EXPECT_EQ(stats.GetFieldValue("max_num"), Value::FromDouble(10000000.0012));
  EXPECT_EQ(stats.GetFieldValue("min_num"), Value::FromDouble(-2.5));
  // Without a join condition each reading is paired with the single read_date row, so the first
  // row carries both the date and the first reading.
  Recordset marker = db.OpenRecordset("select * from read,read_date");
  EXPECT_EQ(marker.GetFieldValue("r_date"), Value::FromDate(40162.25590277778));
  EXPECT_EQ(marker.GetFieldValue("read_value"), Value::FromDouble(10000000.0012));
}

TEST_F(EngineDao, ManyRowsAcrossPagesKeepTheirOrderAndEditsStayInPlace) {
  RequireMdbTools();
  CreateRecordFile();
  constexpr int kRows = 3000;  // a few hundred rows fill a page
  {
    Database db = m_engine.OpenDatabase(m_path);
    Recordset rows = db.OpenRecordset("select * from read");
    for (int i = 0; i < kRows; ++i) {
      rows.AddNew();
      rows.SetFieldValue(0, Value::FromDouble(i));
      rows.SetFieldValue(1, Value::FromDate(i / 86400.0));
      rows.Update();
    }
    // Rows written through this recordset are reached by it, and can be edited.
    rows.MoveFirst();
    // From row 0, Move(1234) reaches the row holding 1234. Only read_value is set between Edit and
    // Update, so the time must survive: 1234 seconds is 00:20:34, which the CSV check at the end
    // looks for beside -1.
    rows.Move(1234);
    rows.Edit();
    rows.SetFieldValue("read_value", Value::FromDouble(-1.0));
    rows.Update();
    rows.MoveLast();
    EXPECT_EQ(rows.GetRecordCount(), kRows);
    EXPECT_EQ(rows.GetFieldValue(0), Value::FromDouble(kRows - 1));
  }
  Database db = m_engine.OpenDatabase(m_path, false, true, "");
  Recordset rows = db.OpenRecordset("select read_value from read");
  int expected = 0;
  // Rows carry their own index as value, so a lost, doubled or reordered row shows at once; row
  // 1234 must hold -1 in its old place.
  for (; !rows.IsEOF(); rows.MoveNext(), ++expected) {
    const double want = expected == 1234 ? -1.0 : expected;
    ASSERT_EQ(rows.GetFieldValue(0), Value::FromDouble(want)) << "row " << expected;
  }
  EXPECT_EQ(expected, kRows);
  const jettest::ToolResult count = jettest::RunTool({"mdb-count", m_path.string(), "read"});
  EXPECT_EQ(count.output, std::to_string(kRows) + "\n");
  const std::string csv = Export("read");
  EXPECT_NE(csv.find("\n-1,\"1899-12-30 00:20:34\"\n"), std::string::npos);
}

TEST_F(EngineDao, ReopenedRecordKeepsItsReadingsAndTakesNewOnes) {
  CreateRecordFile();
  for (int run = 0; run < 2; ++run) {
    Database db = m_engine.OpenDatabase(m_path);
    Recordset dates = db.OpenRecordset("select * from read_date");
    // The first run finds read_date empty and adds the row; the second edits it. The table must
    // therefore end with one row holding 40001, which MoveNext to EOF confirms below.
    if (dates.IsEOF()) {
      dates.AddNew();
    } else {
      dates.Edit();
    }
    dates.SetFieldValue("r_date", Value::FromDate(40000.0 + run));
    dates.Update();
    dates.Close();
    Recordset rows = db.OpenRecordset("select * from read");
    for (int i = 0; i < 500; ++i) {
      rows.AddNew();
      // Run 0 stores 0 to 499 and run 1 stores 1000 to 1499, so the last query can pick out the
      // first reading of the second run. read_time is left unset here.
      rows.SetFieldValue("read_value", Value::FromDouble(run * 1000 + i));
      rows.Update();
    }
  }
  Database db = m_engine.OpenDatabase(m_path, false, true, "");
  Recordset count = db.OpenRecordset("select count(read_value) as sum_num from read");
  EXPECT_EQ(count.GetFieldValue("sum_num"), Value::FromInt32(1000));
  Recordset dates = db.OpenRecordset("select * from read_date");
  EXPECT_EQ(dates.GetFieldValue(0), Value::FromDate(40001.0));
  dates.MoveNext();
  EXPECT_TRUE(dates.IsEOF());
  Recordset second = db.OpenRecordset("select * from read where read_value >= 1000 and read_value < 1001");
  EXPECT_EQ(second.GetFieldValue(0), Value::FromDouble(1000));
}

TEST_F(EngineDao, AReaderFollowsAFileAnotherWriterIsGrowing) {
  CreateRecordFile();
  // The viewer or the records tool reading while the panel records.
  Database reader = m_engine.OpenDatabase(m_path, false, true, "");
  // This query runs before there are rows, so the reader has already seen the short file when it
  // grows; a count over no rows still gives one row with 0.
  Recordset first = reader.OpenRecordset("select count(read_value) as n from read");
  EXPECT_EQ(first.GetFieldValue(0), Value::FromInt32(0));

  // The writer has its own clock, storage and engine, so the two sides have only the file in
  // common.
  sys::ManualClock clock;
  jet::EngineStorage otherStorage(clock, jet::SyncPolicy::OsCache);
  jet::dao::DBEngine otherEngine(otherStorage);
  Database writer = otherEngine.OpenDatabase(m_path);
  Recordset rows = writer.OpenRecordset("select * from read");
  for (int i = 0; i < 1500; ++i) {  // several new pages past the length the reader saw
    rows.AddNew();
    rows.SetFieldValue(0, Value::FromDouble(i));
    rows.Update();
  }
  // The writer is still open here, and the reader has not been reopened.
  Recordset again = reader.OpenRecordset("select count(read_value) as n, max(read_value) as m from read");
  EXPECT_EQ(again.GetFieldValue("n"), Value::FromInt32(1500));
  EXPECT_EQ(again.GetFieldValue("m"), Value::FromDouble(1499));
}

TEST_F(EngineDao, FilesOfTheOriginalEngineAreRead) {
  RequireMdbTools();
  const fs::path fixture = SharedFixtures() / "overflowTestV2000.mdb";
  ASSERT_TRUE(fs::exists(fixture)) << fixture;
  Database db = m_engine.OpenDatabase(fixture, false, true, "");
  EXPECT_EQ(db.GetTableNames(), std::vector<std::string>{"Table1"});
  // The same rows as mdb-export gives, deleted rows and the deleted column left out. The
  // order differs on purpose: mdb-export lists a moved (overflow) row where its data now
  // lies, we list it where it was inserted, so the rows come as row1 .. row7.
  Recordset rows = db.OpenRecordset("select * from Table1");
  // Rebuilds the layout of mdb-export: a header line, text in quotes and nothing at all for a
  // null.
  std::string csv;
  for (int i = 0; i < rows.GetFieldCount(); ++i) csv += (i ? "," : "") + rows.GetFieldName(i);
  csv += "\n";
  for (; !rows.IsEOF(); rows.MoveNext()) {
    for (int i = 0; i < rows.GetFieldCount(); ++i) {
      const Value value = rows.GetFieldValue(i);
      csv += (i ? "," : "") + (value.IsNull() ? std::string() : "\"" + value.AsText() + "\"");
    }
    csv += "\n";
  }
  const auto sortedLines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sortedLines(csv), sortedLines(jettest::RunTool({"mdb-export", fixture.string(), "Table1"}).output));
  std::size_t at = 0;
  for (const char n : std::string("1234567")) {
    // Each search starts at the previous hit, so it succeeds only if the row labels appear in
    // ascending order.
    at = csv.find(std::string("row") + n + "col", at);
    ASSERT_NE(at, std::string::npos) << "row" << n << " out of insertion order";
  }
}

TEST_F(EngineDao, ErrorsOfTheEngineReachTheCaller) {
  CreateRecordFile();
  // Usage can stand for "no error" because none of the expectations below asks for it.
  const auto kindOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const jet::Error& error) {
      return error.GetKind();
    }
    return jet::Error::Kind::Usage;  // no error: caught by the expectations below
  };
  EXPECT_EQ(kindOf([&] { m_engine.OpenDatabase(m_dir / "missing.mdb"); }), jet::Error::Kind::FileMissing);
  EXPECT_EQ(kindOf([&] { m_engine.CreateDatabase(m_path, jet::dao::dbLangGeneral); }),
            jet::Error::Kind::FileExists);
  EXPECT_EQ(kindOf([&] { m_engine.CreateDatabase(m_dir / "x.mdb", ";LANGID=0x0404;CP=950;COUNTRY=0"); }),
            jet::Error::Kind::Unsupported);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is opened. 8192 bytes are two full Jet 4 pages, so the content is what must be
  // refused, not the length.
  std::ofstream(m_dir / "text.mdb") << std::string(8192, 'x');
  EXPECT_EQ(kindOf([&] { m_engine.OpenDatabase(m_dir / "text.mdb"); }), jet::Error::Kind::NotJet4);

  Database readOnly = m_engine.OpenDatabase(m_path, false, true, "");
  Recordset rows = readOnly.OpenRecordset("select * from read");
  try {
    // Opening the recordset on the read-only database works; the refusal has to come from AddNew
    // itself, before a field is set or Update is called.
    rows.AddNew();
    FAIL() << "read-only database took a new row";
  } catch (const jet::dao::DaoError& error) {
    EXPECT_EQ(error.Number(), jet::dao::daoerror::kReadOnly);
  }
}

}  // namespace
