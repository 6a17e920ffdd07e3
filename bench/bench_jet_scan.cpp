// Reading a large record: a `read` table of 1,000,000 rows written by the engine's own
// writer (to a temporary file, once), then opened and scanned end to end - what the
// record viewer and the chart do with a long run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/DatabaseCreator.h"
#include "jet/DatabaseReader.h"
#include "jet/DatabaseWriter.h"

namespace {

constexpr std::int64_t kRows = 1'000'000;

const std::filesystem::path& LargeRecord() {
  static const std::filesystem::path path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "jetscan-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    const std::filesystem::path file = std::filesystem::path(folder) / "DBfile_DB1.mdb";
    const double now = 45293.5;
    jet::CreateDatabase(file, now);
    jet::DatabaseWriter db(file, jet::SyncPolicy::OsCache);
    db.CreateTable("read", {{"read_value", jet::ColumnType::Double}, {"read_time", jet::ColumnType::DateTime}}, now);
    jet::TableWriter read = db.OpenTable("read");
    for (std::int64_t i = 0; i < kRows; ++i) {
      const std::vector<jet::Value> row{jet::Value::FromDouble(1.0e7 + static_cast<double>(i) * 1e-3),
                                        jet::Value::FromDate(static_cast<double>(i % 86400) / 86400.0)};
      read.Append(row);
    }
    std::atexit([] { std::filesystem::remove_all(LargeRecord().parent_path()); });
    return file;
  }();
  return path;
}

void BM_ScanOneMillionReadings(benchmark::State& state) {
  const std::filesystem::path& file = LargeRecord();
  double sum = 0.0;
  for (auto _ : state) {
    const jet::DatabaseReader db = jet::DatabaseReader::Open(file);
    const jet::TableDefinition table = db.ReadTable("read");
    jet::TableScanner scanner = db.Scan(table);
    std::int64_t rows = 0;
    for (std::vector<jet::Value> row; scanner.Next(row); ++rows) sum += row[0].AsDouble();
    if (rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ScanOneMillionReadings)->Unit(benchmark::kMillisecond);

}  // namespace
