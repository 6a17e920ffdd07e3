#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/RecordFolder.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "system/Clock.h"

namespace recordtest {

// A fresh working directory with an empty record folder "DB" in it, made the process's
// working directory for the test (each test case runs in its own process). Removed with
// everything in it at the end.
class RecordFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder rule takes a working directory whose path holds "DB" as the record folder
    // itself, so a random name with those two letters would move the records.
    do {
      std::string pattern = (std::filesystem::temp_directory_path() / "q3850c-records-XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      if (m_root.string().find("DB") != std::string::npos) std::filesystem::remove(m_root);
      m_root = pattern;
    } while (m_root.string().find("DB") != std::string::npos);
    m_folder = (m_root / "DB").string();
    std::filesystem::create_directory(m_folder);
    std::filesystem::current_path(m_root);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(m_root, ignored);
  }

  std::string RecordPath(int n) const { return frontpanel::records::RecordFilePath(m_folder, n); }

  // Record n with a date (when given) and readings of (value, time of day), written through
  // the same calls the panel uses.
  void WriteRecord(int n, std::optional<double> date, const std::vector<std::pair<double, double>>& readings) {
    using jet::Value;
    const std::string path = RecordPath(n);
    if (!frontpanel::records::RecordFileExists(path)) frontpanel::records::CreateRecordFile(m_engine.Dao(), path);
    jet::dao::Database database = m_engine.Dao().OpenDatabase(path);
    if (date) {
      jet::dao::Recordset dates = database.OpenRecordset("select * from read_date");
      if (dates.IsEOF()) {
        dates.AddNew();
      } else {
        dates.Edit();
      }
      dates.SetFieldValue("r_date", Value::FromDate(*date));
      dates.Update();
    }
    jet::dao::Recordset rows = database.OpenRecordset("select * from read");
    for (const auto& [value, time] : readings) {
      rows.AddNew();
      rows.SetFieldValue("read_value", Value::FromDouble(value));
      rows.SetFieldValue("read_time", Value::FromDate(time));
      rows.Update();
    }
  }

  sys::ManualClock m_clock;
  // Tests need no sync to the disk; the program's engine syncs every change.
  frontpanel::records::RecordEngine m_engine{m_clock, jet::SyncPolicy::OsCache};
  std::filesystem::path m_root;
  std::string m_folder;
};

}  // namespace recordtest
