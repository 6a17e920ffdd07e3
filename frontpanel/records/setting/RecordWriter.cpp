#include "frontpanel/records/setting/RecordWriter.h"

#include "frontpanel/app/Globals.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordValues.h"
#include "jet/Error.h"
#include "jet/Value.h"
#include "jet/dao/DaoConstants.h"
#include "system/OleDate.h"

namespace frontpanel::records {

namespace dao = jet::dao;

RecordWriter::RecordWriter(RecordEngine& engine, const sys::Clock& clock, sys::Prompter& prompter)
    : m_engine(engine), m_clock(clock), m_prompter(prompter) {}

bool RecordWriter::PrepareRecord(int n) {
  CloseRecord();
  // Record 0 (none chosen) would be a file no list ever shows: its readings would be lost
  // to the user, so the run is not recorded at all.
  if (n < kFirstRecord || n > kLastRecord) {
    m_prompter.MessageBox(kNoRecordChosenText, g_strAppTitle, sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return false;
  }
  const std::optional<std::string> folder = ResolveRecordFolder();
  if (!folder) {
    m_prompter.MessageBox(std::string(kFolderMissingText), kPrepareFolderCaption, sys::MB_OK);
    return false;
  }
  m_path = RecordFilePath(*folder, n);
  try {
    if (!RecordFileExists(m_path)) CreateRecordFile(m_engine.Dao(), m_path);
    OpenAndStamp(sys::OleDateNow(m_clock));
  } catch (const jet::Error& error) {
    Fail("The record could not be prepared; the readings of this run are not saved.", error);
    return false;
  }
  return true;
}

void RecordWriter::OpenAndStamp(double startDate) {
  m_recordDatabase = m_engine.Dao().OpenDatabase(m_path, false, false, "");
  m_recordRows = m_recordDatabase.OpenRecordset("select * from read_date", dao::dbOpenDynaset);
  if (m_recordRows.IsEOF()) {
    m_recordRows.AddNew();
  } else {
    m_recordRows.Edit();
  }
  m_recordRows.SetFieldValue("r_date", jet::Value::FromDate(startDate));
  m_recordRows.Update();
  m_recordRows.Close();
  m_recordRows = m_recordDatabase.OpenRecordset("select * from read", dao::dbOpenDynaset);
}

bool RecordWriter::AppendReading(const std::string& text) {
  if (!IsOpen()) return false;
  try {
    m_recordRows.AddNew();
    m_recordRows.SetFieldValue("read_value", jet::Value::FromDouble(StoredReadingValue(text)));
    m_recordRows.SetFieldValue("read_time", jet::Value::FromDate(TimeOfDayValue(sys::LocalNow(m_clock))));
    m_recordRows.Update();
  } catch (const jet::Error& error) {
    Fail("A reading could not be saved; the readings saved before it are kept and this run is no longer "
         "recorded.",
         error);
    return false;
  }
  return true;
}

void RecordWriter::CloseRecord() {
  // Every row is already in the file: closing only lets go of it.
  m_recordRows.Close();
  m_recordDatabase.Close();
}

void RecordWriter::Fail(const std::string& doing, const jet::Error& error) {
  CloseRecord();
  m_prompter.MessageBox(EngineErrorText(doing, m_path, error.what()), g_strAppTitle,
                        sys::MB_OK | sys::MB_ICONERROR);
}

}  // namespace frontpanel::records
