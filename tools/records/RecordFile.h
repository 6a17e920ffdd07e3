#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jet/dao/DBEngine.h"

namespace records {

// One record file opened read-only through the DAO layer, with the statements the record
// viewer runs on it. Every call throws jet::Error when the file is missing, damaged or
// not a record file.
class RecordFile {
 public:
  struct Statistics {
    std::int64_t count = 0;
    std::optional<double> average;  // none for a record without readings
    std::optional<double> maximum;
    std::optional<double> minimum;
  };

  struct CheckReport {
    std::int64_t readings = 0;
    std::int64_t dateRows = 0;
    std::optional<double> date;
    std::vector<std::string> warnings;
  };

  RecordFile(jet::dao::DBEngine& engine, const std::filesystem::path& path);

  // r_date of the first read_date row; none when the record was never dated.
  std::optional<double> Date();
  // count(read_value) over the readings.
  std::int64_t CountReadings();
  Statistics GetStatistics();
  // Every row of `read` in stored order: time of day and value, each none when null.
  void ForEachReading(const std::function<void(std::optional<double>, std::optional<double>)>& visit);
  // Opens both tables, checks their columns and reads every row.
  CheckReport Check();

 private:
  void RequireColumns(jet::dao::Recordset& rows, const std::string& table,
                      const std::vector<std::pair<std::string, jet::ColumnType>>& columns);

  jet::dao::Database m_db;
};

}  // namespace records
