// Appending readings one committed row at a time, as the front panel records a run:
// our Jet writer against SQLite (WAL; one row per transaction), each at two durability
// levels, and the writer's memory while a record grows to a million rows.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQ3850C_BENCH=ON
//   cmake --build build/bench --target bench_jet_write && build/bench/bench/bench_jet_write
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jet/DatabaseCreator.h"
#include "jet/DatabaseWriter.h"

namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jetbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    m_path = pattern;
  }
  ~ScratchDir() { std::filesystem::remove_all(m_path); }
  std::filesystem::path operator/(const char* name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

constexpr double kNow = 45293.5;

std::vector<jet::Value> Reading(std::int64_t i) {
  return {jet::Value::FromDouble(static_cast<double>(i) * 0.001 + 1.0e6),
          jet::Value::FromDate(static_cast<double>(i % 86400) / 86400.0)};
}

void CreateRecord(const std::filesystem::path& path) {
  jet::CreateDatabase(path, kNow);
  jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
  db.CreateTable("read", {{"read_value", jet::ColumnType::Double, 20}, {"read_time", jet::ColumnType::DateTime, 20}},
                 kNow);
}

void JetAppend(benchmark::State& state, jet::SyncPolicy policy) {
  ScratchDir dir;
  const auto path = dir / "DBfile_DB1.mdb";
  CreateRecord(path);
  jet::DatabaseWriter db(path, policy);
  jet::TableWriter read = db.OpenTable("read");
  std::int64_t i = 0;
  for (auto _ : state) read.Append(Reading(i++));
  state.SetItemsProcessed(i);
}

void SqliteAppend(benchmark::State& state, const char* synchronous) {
  ScratchDir dir;
  const std::string path = (dir / "record.sqlite").string();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous +
                            "; CREATE TABLE read (read_value REAL, read_time REAL);";
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO read VALUES (?, ?)", -1, &insert, nullptr);
  std::int64_t i = 0;
  for (auto _ : state) {
    // Autocommit: every INSERT is a transaction of its own, like one Update.
    const auto row = Reading(i++);
    sqlite3_bind_double(insert, 1, row[0].AsDouble());
    sqlite3_bind_double(insert, 2, row[1].AsDate());
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  state.SetItemsProcessed(i);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// Process memory in kB from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// One run of a million appends; the counters give resident memory after 100k rows and
// after 1M rows. Flat memory means the two are about equal.
void JetMemoryWhileAppending(benchmark::State& state) {
  for (auto _ : state) {
    ScratchDir dir;
    const auto path = dir / "DBfile_DB2.mdb";
    CreateRecord(path);
    jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
    jet::TableWriter read = db.OpenTable("read");
    for (std::int64_t i = 0; i < 1000000; ++i) {
      read.Append(Reading(i));
      if (i + 1 == 100000) {
        state.counters["rss_kB_at_100k"] = static_cast<double>(StatusKb("VmRSS"));
        state.counters["peak_kB_at_100k"] = static_cast<double>(StatusKb("VmHWM"));
      }
    }
    state.counters["rss_kB_at_1M"] = static_cast<double>(StatusKb("VmRSS"));
    state.counters["peak_kB_at_1M"] = static_cast<double>(StatusKb("VmHWM"));
  }
}

}  // namespace

BENCHMARK_CAPTURE(JetAppend, os_cache, jet::SyncPolicy::OsCache)->MinTime(2.0);
BENCHMARK_CAPTURE(SqliteAppend, wal_normal, "NORMAL")->MinTime(2.0);
BENCHMARK_CAPTURE(JetAppend, durable, jet::SyncPolicy::Durable)->MinTime(2.0);
BENCHMARK_CAPTURE(SqliteAppend, wal_full, "FULL")->MinTime(2.0);
BENCHMARK(JetMemoryWhileAppending)->Iterations(1)->Unit(benchmark::kMillisecond);
