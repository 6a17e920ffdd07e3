#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/RecordFolder.h"
#include "jet/Value.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"

namespace benchsupport {

// An empty record folder "DB" of its own, made the working directory for the benchmark
// and removed after it. The folder is entered itself: a folder named DB is the record
// folder whatever letters the random part of its parent's name holds.
class BenchRecordFolder {
 public:
  BenchRecordFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "q3850c-bench-records-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    std::filesystem::create_directory(m_root / "DB");
    std::filesystem::current_path(m_root / "DB");
  }
  ~BenchRecordFolder() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(m_root, ignored);
  }
  BenchRecordFolder(const BenchRecordFolder&) = delete;
  BenchRecordFolder& operator=(const BenchRecordFolder&) = delete;

  std::string Folder() const { return (m_root / "DB").string(); }
  std::string Path(int n) const { return frontpanel::records::RecordFilePath(Folder(), n); }

 private:
  std::filesystem::path m_root;
};

// Record file `path`, dated `date`, with `count` readings: value(i) stored at second i of
// the day (wrapping at midnight), written through the calls the panel records with.
inline void WriteBenchRecord(frontpanel::records::RecordEngine& engine, const std::string& path, double date,
                             std::int64_t count, const std::function<double(std::int64_t)>& value) {
  frontpanel::records::CreateRecordFile(engine.Dao(), path);
  jet::dao::Database database = engine.Dao().OpenDatabase(path);
  jet::dao::Recordset dates = database.OpenRecordset("select * from read_date");
  dates.AddNew();
  dates.SetFieldValue("r_date", jet::Value::FromDate(date));
  dates.Update();
  jet::dao::Recordset rows = database.OpenRecordset("select * from read");
  for (std::int64_t i = 0; i < count; ++i) {
    rows.AddNew();
    rows.SetFieldValue("read_value", jet::Value::FromDouble(value(i)));
    rows.SetFieldValue("read_time", jet::Value::FromDate(static_cast<double>(i % 86400) / 86400.0));
    rows.Update();
  }
}

}  // namespace benchsupport
