// A record of a million readings, the size a long logging run reaches: thousands of data
// pages, reference page maps, a grown global map, and every reader still finding every
// reading in order. Kept in an executable of its own (label "heavy") as it runs for about
// a minute under the sanitizers.
#include <gtest/gtest.h>

#include "FixturePaths.h"
#include "WriterTestSupport.h"

namespace {

using namespace jettest;

constexpr double kCreated = 45293.127835648;

// A million readings span thousands of pages, so the table's page maps turn into
// reference maps and the global page map grows.
TEST(RecordFile, MillionReadingsReadBackExactlyByAllReaders) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "DBfile_DB4.mdb";
  CreateRecordFile(path, kCreated);
  constexpr std::uint64_t kCount = 1000000;
  AppendReadings(path, 0, kCount);
  ExpectOurReaderSeesReadings(path, kCount);
  ExpectMdbToolsSeesReadings(path, kCount);
  ExpectMdbReaderSeesReadings(path, kCount);
}


}  // namespace
