// Record files through the DAO layer on the real engine: appending readings as the panel
// does (one committed row per reading), and reading a large record back the ways the
// viewer does - a full walk of "select * from read" and the statistics statement - with
// the peak memory of the process, which must not grow with the number of rows. The
// statistics statement is run side by side with mdbtools' mdb-export of the same table, the
// quickest way another tool has to get at every reading.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "jet/dao/DBEngine.h"
#include "jet/dao/EngineStorage.h"
#include "system/Clock.h"

namespace {

namespace fs = std::filesystem;
using jet::Value;

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "bench-jetdao-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path dir;
};

void CreateRecord(jet::dao::DBEngine& engine, const fs::path& path) {
  jet::dao::Database db = engine.CreateDatabase(path, jet::dao::dbLangGeneral);
  jet::dao::TableDef read = db.CreateTableDef("read");
  read.CreateField("read_value", jet::dao::dbDouble, 20);
  read.CreateField("read_time", jet::dao::dbDate, 20);
  read.Append();
  jet::dao::TableDef date = db.CreateTableDef("read_date");
  date.CreateField("r_date", jet::dao::dbDate, 20);
  date.Append();
}

void Append(jet::dao::Recordset& rows, std::int64_t i) {
  rows.AddNew();
  rows.SetFieldValue(0, Value::FromDouble(10000000.0 + static_cast<double>(i % 1000) * 1e-4));
  rows.SetFieldValue(1, Value::FromDate(static_cast<double>(i % 86400) / 86400.0));
  rows.Update();
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_AppendReading(benchmark::State& state) {
  const auto policy = state.range(0) == 0 ? jet::SyncPolicy::OsCache : jet::SyncPolicy::Durable;
  Scratch scratch;
  sys::RealClock clock;
  jet::EngineStorage storage(clock, policy);
  jet::dao::DBEngine engine(storage);
  const fs::path path = scratch.dir / "DBfile_DB1.mdb";
  CreateRecord(engine, path);
  jet::dao::Database db = engine.OpenDatabase(path);
  jet::dao::Recordset rows = db.OpenRecordset("select * from read");
  std::int64_t i = 0;
  for (auto _ : state) Append(rows, i++);
  state.SetItemsProcessed(i);
  state.SetLabel(policy == jet::SyncPolicy::OsCache ? "OsCache" : "Durable");
}
BENCHMARK(BM_AppendReading)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One large record shared by the reading benchmarks.
class LargeRecord {
 public:
  static LargeRecord& Get(std::int64_t rows) {
    static LargeRecord record(rows);
    return record;
  }
  jet::dao::DBEngine& Engine() { return m_engine; }
  const fs::path& Path() const { return m_path; }
  long RssAfterWriting() const { return m_rssAfterWriting; }

 private:
  explicit LargeRecord(std::int64_t rows) : m_path(m_scratch.dir / "DBfile_DB2.mdb") {
    CreateRecord(m_engine, m_path);
    jet::dao::Database db = m_engine.OpenDatabase(m_path);
    jet::dao::Recordset recordset = db.OpenRecordset("select * from read");
    for (std::int64_t i = 0; i < rows; ++i) Append(recordset, i);
    m_rssAfterWriting = PeakRssKb();
  }

  Scratch m_scratch;
  sys::RealClock m_clock;
  jet::EngineStorage m_storage{m_clock, jet::SyncPolicy::OsCache};
  jet::dao::DBEngine m_engine{m_storage};
  fs::path m_path;
  long m_rssAfterWriting = 0;
};

void BM_WalkRecord(benchmark::State& state) {
  LargeRecord& record = LargeRecord::Get(state.range(0));
  std::int64_t rows = 0;
  for (auto _ : state) {
    jet::dao::Database db = record.Engine().OpenDatabase(record.Path(), false, true, "");
    jet::dao::Recordset recordset = db.OpenRecordset("select * from read");
    double sum = 0;
    for (; !recordset.IsEOF(); recordset.MoveNext()) {
      sum += recordset.GetFieldValue(0).AsDouble();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
  state.counters["rss_before_kb"] = static_cast<double>(record.RssAfterWriting());
}
BENCHMARK(BM_WalkRecord)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatisticsStatement(benchmark::State& state) {
  LargeRecord& record = LargeRecord::Get(state.range(0));
  for (auto _ : state) {
    jet::dao::Database db = record.Engine().OpenDatabase(record.Path(), false, true, "");
    jet::dao::Recordset stats = db.OpenRecordset(
        "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as "
        "max_num ,min(read_value) as min_num from read");
    benchmark::DoNotOptimize(stats.GetFieldValue("avg_num"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(BM_StatisticsStatement)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// mdb-export of the same table into /dev/null: the peer figure for the statement above.
void BM_MdbExportPeer(benchmark::State& state) {
  LargeRecord& record = LargeRecord::Get(state.range(0));
  const std::string path = record.Path().string();
  char program[] = "mdb-export";
  char table[] = "read";
  char* argv[] = {program, const_cast<char*>(path.c_str()), table, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("mdb-export cannot be started (mdbtools missing?)");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("mdb-export failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MdbExportPeer)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
