#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jet/PageStore.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/EngineStorage.h"
#include "system/Clock.h"

namespace frontpanel::records {

// The database engine the record code opens its files with: Jet 4.0 files on disk, each
// change written through before the call returns.
class RecordEngine {
 public:
  explicit RecordEngine(const sys::Clock& clock, jet::SyncPolicy policy = jet::SyncPolicy::Durable)
      : m_storage(clock, policy), m_engine(m_storage) {}
  RecordEngine(const RecordEngine&) = delete;
  RecordEngine& operator=(const RecordEngine&) = delete;

  jet::dao::DBEngine& Dao() { return m_engine; }

 private:
  jet::EngineStorage m_storage;
  jet::dao::DBEngine m_engine;
};

// CreateRecordFile: a new Jet 4.0 file at `path` with the empty tables `read` (read_value
// Double, read_time Date/Time) and `read_date` (r_date Date/Time), marked hidden and
// system. Throws jet::Error from the engine (a file already there, an unwritable folder).
void CreateRecordFile(jet::dao::DBEngine& engine, const std::string& path);

// ReadRecordDate: the r_date of the file's read_date row, nothing when it has none (or
// the date is Null). Throws jet::Error for a file the engine cannot read.
std::optional<double> ReadRecordDate(jet::dao::DBEngine& engine, const std::string& path);

// Deletes a record's file: its hidden and system marks cleared, then removed. What the
// file system answers is not examined; a list shows whatever is there afterwards.
void DeleteRecord(const std::string& path);

// One of the ten records as a list sees it.
struct RecordEntry {
  int number = 0;
  bool exists = false;              // its file is there
  std::optional<double> date;       // its read_date, when it has one
  std::string error;                // the engine's text when the file could not be read
};

// The ten records of a folder, 1 to 10. A file the engine cannot read is given with its
// error and no date, so one damaged record never hides the others.
std::vector<RecordEntry> ScanRecords(jet::dao::DBEngine& engine, const std::string& folder);

// The one message a record list shows after a scan: every file the engine could not read,
// each with the engine's words; empty when every file was read.
std::string UnreadableRecordsText(const std::vector<RecordEntry>& entries, const std::string& folder);

// The text a message box shows for an engine error on a record file: what was being done,
// the file and the engine's own words.
std::string EngineErrorText(const std::string& doing, const std::string& path, const std::string& engineText);

}  // namespace frontpanel::records
