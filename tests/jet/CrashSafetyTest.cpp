// A writer killed at random moments: the file must always open, in our reader and in
// mdbtools, and hold every row whose append had returned - and nothing that is not a
// complete row of the run.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "FixturePaths.h"
#include "MdbTools.h"
#include "WriterTestSupport.h"
#include "jet/DatabaseReader.h"
#include "jet/DatabaseWriter.h"

namespace {

// Appends readings from `first` on for ever, writing the number of each reading whose
// append returned to fd. Runs in a forked child and never returns.
[[noreturn]] void AppendUntilKilled(const std::filesystem::path& path, std::uint64_t first, int fd) {
  try {
    jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
    jet::TableWriter read = db.OpenTable("read");
    for (std::uint64_t i = first;; ++i) {
      read.Append(jettest::ReadingRow(i));
      if (::write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
  } catch (...) {
    ::_exit(2);
  }
}

std::uint64_t CountAndCheckRows(const std::filesystem::path& path) {
  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);
  const jet::TableDefinition read = db.ReadTable("read");
  jet::TableScanner rows = db.Scan(read);
  std::uint64_t i = 0;
  for (std::vector<jet::Value> row; rows.Next(row); ++i) {
    if (row[0] != jet::Value::FromDouble(jettest::ReadingValue(i)) ||
        row[1] != jet::Value::FromDate(jettest::ReadingTime(i))) {
      ADD_FAILURE() << "row " << i << " is not reading " << i;
      break;
    }
  }
  return i;
}

// Waits for the next reading number the child reports; false when the child went quiet
// for 20 s or closed the pipe.
bool NextReport(int fd, std::uint64_t& number) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 20000) != 1) return false;
  return ::read(fd, &number, sizeof number) == static_cast<ssize_t>(sizeof number);
}

TEST(CrashSafety, KilledWriterLosesNoReturnedRow) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB7.mdb";
  jettest::CreateRecordFile(path, 45293.5);
  constexpr std::uint64_t kRowsPerPage = 194;  // 21-byte slots in 4082 bytes
  std::mt19937 random(20261216);
  std::uint64_t stored = 0;
  constexpr int kKills = 60;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Half the kills aim at any row, half at the last rows of a page, where the next
    // append allocates a new page and extends the page maps.
    const std::uint64_t nextPage = (stored / kRowsPerPage + 1) * kRowsPerPage;
    const std::uint64_t target = round % 2 == 0
        ? stored + std::uniform_int_distribution<std::uint64_t>(0, 400)(random)
        : nextPage - std::min<std::uint64_t>(nextPage - stored, std::uniform_int_distribution<std::uint64_t>(1, 3)(random));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      AppendUntilKilled(path, stored, fds[1]);
    }
    ::close(fds[1]);
    std::uint64_t lastReturned = 0;
    bool any = false;
    bool alive = true;
    while (alive && (!any || lastReturned + 1 < target)) {
      alive = NextReport(fds[0], lastReturned);
      any = any || alive;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, 300)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
    for (std::uint64_t n = 0; ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
      lastReturned = n;
      any = true;
    }
    ::close(fds[0]);

    const std::uint64_t rows = CountAndCheckRows(path);
    if (any) {
      ASSERT_GE(rows, lastReturned + 1);
    }
    ASSERT_GE(rows, stored);
    ASSERT_LE(rows, (any ? lastReturned + 1 : stored) + 1);  // at most the append in flight
    const std::string csv = jettest::ExportTable(path, "read");
    ASSERT_EQ(static_cast<std::uint64_t>(std::count(csv.begin(), csv.end(), '\n')), rows);
    if (rows > 0) {
      const std::size_t lastLine = csv.rfind('\n', csv.size() - 2);
      const std::string expected = jettest::MdbToolsNumber(jettest::ReadingValue(rows - 1)) + ",\"" +
                                   jettest::MdbToolsDateTime(jettest::ReadingTime(rows - 1)) + "\"\n";
      ASSERT_EQ(csv.substr(lastLine == std::string::npos ? 0 : lastLine + 1), expected);
    }
    stored = rows;
  }
  // The run crossed many page boundaries.
  EXPECT_GT(stored, 15u * kRowsPerPage);
}

}  // namespace
