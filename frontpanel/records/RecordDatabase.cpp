/*
 * Creates, dates, lists and deletes record files, using the Jet engine for their contents and the
 * file system for the rest. ScanRecords checks each record's path and calls ReadRecordDate for
 * those present, turning an engine exception into text kept in that record's entry.
 * UnreadableRecordsText later joins these texts into one message; it rebuilds the paths, so it
 * needs the folder that was scanned.
 */
#include "frontpanel/records/RecordDatabase.h"

#include <filesystem>
#include <system_error>

#include "frontpanel/records/RecordFolder.h"
#include "jet/Error.h"
#include "jet/dao/DaoConstants.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "jet/dao/TableDef.h"
#include "system/FileSystem.h"

namespace frontpanel::records {

namespace dao = jet::dao;

namespace {

// The size the fields are created with; the engine ignores it for these fixed-size types.
constexpr int kFieldSize = 20;

}  // namespace

void CreateRecordFile(dao::DBEngine& engine, const std::string& path) {
  dao::Database database = engine.CreateDatabase(path, dao::dbLangGeneral, dao::dbVersion40);
  dao::TableDef readings = database.CreateTableDef("read");
  readings.CreateField("read_value", dao::dbDouble, kFieldSize);
  readings.CreateField("read_time", dao::dbDate, kFieldSize);
  // A DAO table definition becomes part of the database only when appended, so its fields are
  // created first.
  readings.Append();
  dao::TableDef dates = database.CreateTableDef("read_date");
  dates.CreateField("r_date", dao::dbDate, kFieldSize);
  dates.Append();
  // The marks go on after both tables are in place; an exception before this point leaves the file
  // unmarked.
  sys::SetFileAttributes(path, sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM);
  readings.Close();
  dates.Close();
  database.Close();
}

std::optional<double> ReadRecordDate(dao::DBEngine& engine, const std::string& path) {
  dao::Database database = engine.OpenDatabase(path, false, false, "");
  dao::Recordset dates = database.OpenRecordset("select * from read_date", dao::dbOpenDynaset);
  std::optional<double> date;
  // Only the first row is looked at. An empty table and a Null date both give an empty result, so
  // a caller cannot tell them apart.
  if (!dates.IsEOF()) {
    const jet::Value value = dates.GetFieldValue("r_date");
    if (!value.IsNull()) date = value.ToNumber();
  }
  dates.Close();
  database.Close();
  return date;
}

void DeleteRecord(const std::string& path) {
  sys::SetFileAttributes(path, sys::FILE_ATTRIBUTE_NORMAL);
  std::error_code ignored;
  // With an error code passed in, a file that is missing or in use does not raise an exception
  // here.
  std::filesystem::remove(path, ignored);
}

std::vector<RecordEntry> ScanRecords(dao::DBEngine& engine, const std::string& folder) {
  std::vector<RecordEntry> entries;
  // Missing files get an entry too, so record n is at index n - 1: record 3 is entries[2].
  for (int n = kFirstRecord; n <= kLastRecord; ++n) {
    RecordEntry entry;
    entry.number = n;
    const std::string path = RecordFilePath(folder, n);
    entry.exists = RecordFileExists(path);
    if (entry.exists) {
      try {
        entry.date = ReadRecordDate(engine, path);
      } catch (const jet::Error& error) {
        // The failed call assigned nothing, so the date stays empty beside the error, and the loop
        // goes on to the next record.
        entry.error = error.what();
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string UnreadableRecordsText(const std::vector<RecordEntry>& entries, const std::string& folder) {
  std::string text;
  for (const RecordEntry& entry : entries) {
    if (entry.error.empty()) continue;
    // The blank line is put before every text but the first, so the message does not end in empty
    // lines.
    if (!text.empty()) text += "\n\n";
    text += EngineErrorText("Reading the record list", RecordFilePath(folder, entry.number), entry.error);
  }
  return text;
}

std::string EngineErrorText(const std::string& doing, const std::string& path, const std::string& engineText) {
  return doing + "\n" + path + "\n\n" + engineText;
}

}  // namespace frontpanel::records
