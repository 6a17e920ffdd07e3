#pragma once

#include <string>

#include "frontpanel/records/RecordDatabase.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "system/Clock.h"
#include "system/Prompter.h"

namespace jet {
class Error;
}

namespace frontpanel::records {

// The record the panel writes during a recorded run: opened by START, one row per
// reading, closed by STOP.
//
//   RecordWriter writer(engine, clock, prompter);
//   if (writer.PrepareRecord(2)) {       // START: the file of record 2, dated now
//     writer.AppendReading("+1.0E+07");  // each answer, written to the file at once
//     writer.CloseRecord();              // STOP
//   }
//
// Whatever goes wrong is told to the user in one message box and leaves the record
// closed, with every row written before kept; the run itself goes on unrecorded.
class RecordWriter {
 public:
  RecordWriter(RecordEngine& engine, const sys::Clock& clock, sys::Prompter& prompter);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Opens record n for appending (created when its file is missing; an existing file
  // keeps its readings) and stamps it with the current date and time. False when nothing
  // was opened: n outside the ten records, the record folder missing, an engine error.
  bool PrepareRecord(int n);
  // Stores one answer as a row (its value and the time of day). False when the record is
  // not open, or the write failed and closed it.
  bool AppendReading(const std::string& text);
  void CloseRecord();

  bool IsOpen() const { return m_recordRows.IsOpen(); }
  // The file of the open record, or of the last one opened.
  const std::string& Path() const { return m_path; }

 private:
  void OpenAndStamp(double startDate);
  // Closes the record and shows the engine's words with what was being done.
  void Fail(const std::string& doing, const jet::Error& error);

  RecordEngine& m_engine;
  const sys::Clock& m_clock;
  sys::Prompter& m_prompter;
  jet::dao::Database m_recordDatabase;
  jet::dao::Recordset m_recordRows;
  std::string m_path;
};

// What the run is told when recording is on without a record chosen (a settings dialog
// left with Esc after checking Save).
inline constexpr const char* kNoRecordChosenText =
    "No record is chosen, so the readings of this run are not saved.\n"
    "Choose a record in Setting Mode to save them.";

// Caption of the missing-folder message at START.
inline constexpr const char* kPrepareFolderCaption = "Database folder check";

}  // namespace frontpanel::records
