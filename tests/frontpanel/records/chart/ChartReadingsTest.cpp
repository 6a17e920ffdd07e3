// Reading a record for the chart, on real record files in a temporary record folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "frontpanel/records/chart/ChartReadings.h"
#include "jet/Error.h"
#include "tests/frontpanel/records/chart/ChartTestSupport.h"

namespace frontpanel::records {
namespace {

using charttest::Readings;
using charttest::RecordDate;

// Checks the reading functions of the chart against small records whose values are known. Each
// test writes its records first, then reads them back by path through the fixture's engine. Visit
// gathers what ForEachReading hands over and, on the way, checks the running index and the
// returned count, so the range tests need compare only values. Ranges are 1-based and include both
// ends, while indexes and marker rows start at 0.
class ChartReadingsTest : public recordtest::RecordFolderFixture {
 protected:
  std::vector<double> Visit(ChartRange range, std::int64_t* visited = nullptr) {
    std::vector<double> values;
    std::int64_t expectedIndex = 0;
    // The index restarts at 0 for the range, not the record: {2, 4} must report 0, 1, 2 for
    // readings 2 to 4.
    const std::int64_t count = ForEachReading(m_engine.Dao(), RecordPath(1), range, [&](std::int64_t index, double value) {
      EXPECT_EQ(index, expectedIndex++);
      values.push_back(value);
    });
    if (visited != nullptr) *visited = count;
    EXPECT_EQ(count, static_cast<std::int64_t>(values.size()));
    return values;
  }
};

TEST_F(ChartReadingsTest, WalksTheRangeInRecordOrderAndNeverPastTheEnd) {
  WriteRecord(1, RecordDate(), Readings({4.0, 1.5, 9.25, -3.0, 7.0}));
  EXPECT_EQ(CountReadings(m_engine.Dao(), RecordPath(1)), 5);

  EXPECT_EQ(Visit({1, 5}), (std::vector<double>{4.0, 1.5, 9.25, -3.0, 7.0}));
  EXPECT_EQ(Visit({2, 4}), (std::vector<double>{1.5, 9.25, -3.0}));
  EXPECT_EQ(Visit({5, 5}), (std::vector<double>{7.0}));
  EXPECT_EQ(Visit({4, 9}), (std::vector<double>{-3.0, 7.0}));  // stops at the record's end
  // A range that starts past the last reading, or ends before it starts, visits nothing and raises
  // no error.
  EXPECT_TRUE(Visit({6, 8}).empty());
  EXPECT_TRUE(Visit({1, 0}).empty());

  const ReadingExtremes extremes = ScanExtremes(m_engine.Dao(), RecordPath(1), {2, 4});
  EXPECT_EQ(extremes.count, 3);
  EXPECT_EQ(extremes.first, 1.5);
  EXPECT_EQ(extremes.maxValue, 9.25);
  EXPECT_EQ(extremes.minValue, -3.0);
}

TEST_F(ChartReadingsTest, ExtremesBeyondAnyFixedStartingPairAreKept) {
  // With all readings negative, a scan whose maximum began at 0 would answer 0 instead of -2e12.
  // The extremes must come from the readings themselves.
  WriteRecord(1, RecordDate(), Readings({-5e12, -2e12, -9e12}));
  const ReadingExtremes extremes = ScanExtremes(m_engine.Dao(), RecordPath(1), {1, 3});
  EXPECT_EQ(extremes.maxValue, -2e12);
  EXPECT_EQ(extremes.minValue, -9e12);
}

TEST_F(ChartReadingsTest, MarkedReadingCarriesItsPositionValueAndTheRecordDate) {
  WriteRecord(1, RecordDate(), Readings({4.0, 1.5, 9.25}));
  struct Case {
    std::int64_t row;
    std::int64_t position;
    double value;
  };
  // Row 0 is position 1. Row 7 lies beyond the three readings, so the last one is marked: position
  // 3, value 9.25.
  for (const Case& c : std::vector<Case>{{0, 1, 4.0}, {1, 2, 1.5}, {2, 3, 9.25}, {7, 3, 9.25}}) {
    const std::optional<MarkedReading> marked = ReadMarkedReading(m_engine.Dao(), RecordPath(1), c.row);
    ASSERT_TRUE(marked.has_value()) << c.row;
    EXPECT_EQ(marked->position, c.position) << c.row;
    EXPECT_EQ(marked->value, c.value) << c.row;
    EXPECT_EQ(marked->date, RecordDate()) << c.row;
  }
}

TEST_F(ChartReadingsTest, RecordsWithoutReadingsOrDateMarkNothing) {
  WriteRecord(1, RecordDate(), {});
  // Record 2 has readings but no date, and that alone is enough to leave it without a marked
  // reading.
  WriteRecord(2, std::nullopt, Readings({1.0, 2.0}));
  EXPECT_EQ(CountReadings(m_engine.Dao(), RecordPath(1)), 0);
  EXPECT_FALSE(ReadMarkedReading(m_engine.Dao(), RecordPath(1), 0).has_value());
  EXPECT_FALSE(ReadMarkedReading(m_engine.Dao(), RecordPath(2), 1).has_value());
  EXPECT_EQ(ScanExtremes(m_engine.Dao(), RecordPath(1), {1, 5}).count, 0);
}

TEST_F(ChartReadingsTest, DamagedFileGivesTheEngineError) {
  // The file exists but holds no database, so each reader must throw rather than answer as for an
  // empty record.
  std::ofstream(RecordPath(1), std::ios::binary) << std::string(4096, 'x');
  EXPECT_THROW(CountReadings(m_engine.Dao(), RecordPath(1)), jet::Error);
  EXPECT_THROW(ForEachReading(m_engine.Dao(), RecordPath(1), {1, 3}, [](std::int64_t, double) {}), jet::Error);
  EXPECT_THROW(ReadMarkedReading(m_engine.Dao(), RecordPath(1), 0), jet::Error);
}

}  // namespace
}  // namespace frontpanel::records
