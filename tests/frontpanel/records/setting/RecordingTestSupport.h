#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ExternalTool.h"
#include "jet/Value.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "system/Clock.h"
#include "system/OleDate.h"

namespace recordingtest {

// The record files' dates and times are local: the tests run in UTC so a wall time set on
// the clock is the calendar time written.
inline void UseUtc() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// A wall time from calendar fields, in UTC.
inline sys::Clock::Wall WallAt(int year, int month, int day, int hour, int minute, int second) {
  const std::chrono::sys_days date{std::chrono::year{year} / month / day};
  return sys::Clock::Wall(date + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                          std::chrono::seconds(second));
}

inline double OleAt(int year, int month, int day, int hour, int minute, int second) {
  return sys::OleDateFromCalendar({year, month, day, hour, minute, second}).value();
}

inline double TimeOfDay(int hour, int minute, int second) { return OleAt(1899, 12, 30, hour, minute, second); }

struct StoredReading {
  double value = 0;
  double time = 0;
};

// Every row of a record's `read` table, in the order the engine returns them.
inline std::vector<StoredReading> ReadRows(jet::dao::DBEngine& engine, const std::string& path) {
  jet::dao::Database database = engine.OpenDatabase(path);
  jet::dao::Recordset rows = database.OpenRecordset("select * from read");
  std::vector<StoredReading> readings;
  for (; !rows.IsEOF(); rows.MoveNext()) {
    readings.push_back({rows.GetFieldValue("read_value").AsDouble(), rows.GetFieldValue("read_time").AsDate()});
  }
  return readings;
}

// The r_date of every row of `read_date` (the file should have exactly one).
inline std::vector<double> ReadDates(jet::dao::DBEngine& engine, const std::string& path) {
  jet::dao::Database database = engine.OpenDatabase(path);
  jet::dao::Recordset rows = database.OpenRecordset("select * from read_date");
  std::vector<double> dates;
  for (; !rows.IsEOF(); rows.MoveNext()) dates.push_back(rows.GetFieldValue("r_date").AsDate());
  return dates;
}

// The lines mdb-export writes for a table (header first), times as "%H:%M:%S".
inline std::vector<std::string> ExportLines(const std::string& path, const std::string& table) {
  const jettest::ToolResult result =
      jettest::RunTool({"mdb-export", "-Q", "-T", "%Y-%m-%d %H:%M:%S", "-D", "%Y-%m-%d %H:%M:%S", path, table});
  EXPECT_EQ(result.exitCode, 0) << "mdb-export " << path << ' ' << table;
  std::vector<std::string> lines;
  std::string line;
  for (const char c : result.output) {
    if (c == '\n') {
      lines.push_back(std::exchange(line, {}));
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace recordingtest
