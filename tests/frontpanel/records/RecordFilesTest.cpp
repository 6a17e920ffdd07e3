// Record files on disk: the folder as the working directory, new record files, their
// dates, the ten-record scan and deleting, checked with our engine and with mdbtools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ExternalTool.h"
#include "RecordTestSupport.h"
#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/RecordFolder.h"
#include "jet/Error.h"
#include "system/FileSystem.h"
#include "system/OleDate.h"

namespace {

namespace fs = std::filesystem;
using namespace frontpanel::records;

// Exercises the record folder and record files in a temporary directory with an empty DB folder
// below it. The tests make their input with WriteRecord or by writing raw bytes, then call the
// folder, scan, date and delete functions and check both the results and what is left on disk.
// Paths come from RecordPath, so a test and the code under test mean the same file. What the
// engine writes is read back by the engine itself or by the mdbtools programs.
class RecordFiles : public recordtest::RecordFolderFixture {};

TEST_F(RecordFiles, ResolvingEntersTheFolderAndGivesTheSamePathAgain) {
  // The fixture starts in the root, whose path holds no "DB", so the first call must find the
  // folder below it and change into it.
  const std::optional<std::string> folder = ResolveRecordFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::path(*folder), fs::path(m_folder));
  EXPECT_EQ(fs::current_path(), fs::path(m_folder));
  // The working directory now holds "DB": it is its own record folder.
  EXPECT_EQ(ResolveRecordFolder(), folder);
}

TEST_F(RecordFiles, AMissingFolderIsReportedAndTheWorkingDirectoryStays) {
  // fs::remove deletes a folder only while it is empty, which holds here because no record has
  // been written yet.
  fs::remove(m_folder);
  EXPECT_EQ(ResolveRecordFolder(), std::nullopt);
  EXPECT_EQ(fs::current_path(), m_root);
  EXPECT_FALSE(EnterRecordFolder(m_folder));
}

TEST_F(RecordFiles, ANewRecordFileHasTheTwoEmptyTablesAndIsHidden) {
  const std::string path = RecordPath(4);
  CreateRecordFile(m_engine.Dao(), path);
  EXPECT_TRUE(RecordFileExists(path));
  // A new file has no row in read_date, and that gives an empty optional, not an error.
  EXPECT_EQ(ReadRecordDate(m_engine.Dao(), path), std::nullopt);

  jet::dao::Database database = m_engine.Dao().OpenDatabase(path, false, true);
  EXPECT_EQ(database.GetTableNames(), (std::vector<std::string>{"read", "read_date"}));
  jet::dao::Recordset readings = database.OpenRecordset("select * from read");
  ASSERT_EQ(readings.GetFieldCount(), 2);
  EXPECT_EQ(readings.GetFieldName(0), "read_value");
  EXPECT_EQ(readings.GetFieldName(1), "read_time");
  EXPECT_TRUE(readings.IsEOF());

  const sys::FileAttributesResult attributes = sys::GetFileAttributes(path);
  ASSERT_EQ(attributes.error, sys::ERROR_SUCCESS);
  // Where the file system keeps no user attributes the marks are dropped; elsewhere both.
  if (attributes.attributes != sys::FILE_ATTRIBUTE_NORMAL) {
    EXPECT_EQ(attributes.attributes & (sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM),
              sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM);
  }
  // A second creation on the same path is the engine's error, not a silent overwrite.
  EXPECT_THROW(CreateRecordFile(m_engine.Dao(), path), jet::Error);
}

TEST_F(RecordFiles, MdbToolsReadsTheTablesAndRowsWeWrite) {
  if (!jettest::HaveTool("mdb-export")) GTEST_SKIP() << "mdbtools is not installed (scripts/setup installs it)";
  const double date = *sys::OleDateFromCalendar({2009, 12, 15, 6, 8, 46});
  // 30 December 1899 is day zero of OLE dates, so this value is the bare time of day, 50602 /
  // 86400 or about 0.586.
  const double time = *sys::OleDateFromCalendar({1899, 12, 30, 14, 3, 22});
  WriteRecord(2, date, {{2.5, time}, {-1e-3, time}});
  const std::string path = RecordPath(2);

  const jettest::ToolResult tables = jettest::RunTool({"mdb-tables", "-1", path});
  ASSERT_EQ(tables.exitCode, 0);
  EXPECT_EQ(tables.output, "read\nread_date\n");
  // The -T format picks the time alone, because the stored date part is day zero and carries
  // nothing.
  const jettest::ToolResult rows = jettest::RunTool({"mdb-export", "-T", "%H:%M:%S", path, "read"});
  ASSERT_EQ(rows.exitCode, 0);
  EXPECT_EQ(rows.output, "read_value,read_time\n2.5,\"14:03:22\"\n-0.001,\"14:03:22\"\n");
  const jettest::ToolResult dates = jettest::RunTool({"mdb-export", "-T", "%Y-%m-%d %H:%M:%S", path, "read_date"});
  ASSERT_EQ(dates.exitCode, 0);
  EXPECT_EQ(dates.output, "r_date\n\"2009-12-15 06:08:46\"\n");
}

TEST_F(RecordFiles, TheScanGivesTenRecordsWithTheirDatesAndKeepsGoingPastADamagedFile) {
  const double date = *sys::OleDateFromCalendar({2009, 12, 15, 6, 8, 46});
  WriteRecord(1, date, {{1.0, 0.5}});
  WriteRecord(3, std::nullopt, {});  // created, never dated
  {
    // The inner block closes the stream, so the bytes are in the file before the scan opens it.
    std::ofstream damaged(RecordPath(5), std::ios::binary);
    damaged << std::string(8192, 'x');
  }
  fs::create_directory(RecordPath(7));  // a folder of that name is no record

  const std::vector<RecordEntry> entries = ScanRecords(m_engine.Dao(), m_folder);
  ASSERT_EQ(entries.size(), 10u);
  for (int n = 1; n <= 10; ++n) {
    // The entry of record n sits at index n - 1 even when its file is missing, so entries can be
    // found by number.
    const RecordEntry& entry = entries[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(entry.number, n);
    EXPECT_EQ(entry.exists, n == 1 || n == 3 || n == 5) << n;
    EXPECT_EQ(entry.date.has_value(), n == 1) << n;
    // Missing record 2 and undated record 3 both have an empty error; record 5 is there but cannot
    // be read, and carries one.
    EXPECT_EQ(entry.error.empty(), n != 5) << n;
  }
  EXPECT_DOUBLE_EQ(*entries[0].date, date);
  // The list's one message names the damaged file, and only that one.
  const std::string message = UnreadableRecordsText(entries, m_folder);
  EXPECT_NE(message.find(RecordPath(5)), std::string::npos) << message;
  EXPECT_EQ(message.find(RecordPath(1)), std::string::npos) << message;
  EXPECT_EQ(UnreadableRecordsText({entries[0]}, m_folder), "");
}

TEST_F(RecordFiles, DeletingRemovesAHiddenRecordAndIgnoresAMissingOne) {
  WriteRecord(6, 1.0, {});
  DeleteRecord(RecordPath(6));
  EXPECT_FALSE(fs::exists(RecordPath(6)));
  DeleteRecord(RecordPath(6));  // already gone: nothing to report
  EXPECT_FALSE(fs::exists(RecordPath(6)));
}

TEST_F(RecordFiles, ADamagedFileGivesTheEnginesErrorWhenItsDateIsRead) {
  {
    std::ofstream damaged(RecordPath(2), std::ios::binary);
    damaged << "not a database";
  }
  try {
    // If this returns without throwing, FAIL on the next line reports it; otherwise the handler
    // would be skipped and the test would pass.
    ReadRecordDate(m_engine.Dao(), RecordPath(2));
    FAIL() << "a damaged file was read";
  } catch (const jet::Error& error) {
    EXPECT_NE(std::string(error.what()), "");
    EXPECT_NE(EngineErrorText("Reading the record's date", RecordPath(2), error.what()).find(RecordPath(2)),
              std::string::npos);
  }
}

}  // namespace
