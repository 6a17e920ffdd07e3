#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frontpanel/records/chart/ChartScale.h"
#include "jet/dao/DBEngine.h"

namespace frontpanel::records {

// What the chart reads from a record file. Every call opens the file, reads and closes it
// again before it returns; engine errors (a damaged or locked file) come out as
// jet::Error. No call reads a row outside the record, whatever range it is given.

// The number of readings of a record: "select count(read_value) as sum_num from read".
std::int64_t CountReadings(jet::dao::DBEngine& engine, const std::string& path);

// Walks the readings at positions range.first to range.last of "select read_value from
// read" in record order and calls visit(index, value) for each, index counted from 0 at
// range.first. Stops early at the end of the record; gives the number visited. A Null
// value reads as 0.
std::int64_t ForEachReading(jet::dao::DBEngine& engine, const std::string& path, ChartRange range,
                            const std::function<void(std::int64_t index, double value)>& visit);

// The extremes of the readings a drawing covers, and the first of them, which the chart
// measures every height from.
struct ReadingExtremes {
  std::int64_t count = 0;  // readings found in the range
  double first = 0.0;
  double maxValue = 0.0;
  double minValue = 0.0;
};
ReadingExtremes ScanExtremes(jet::dao::DBEngine& engine, const std::string& path, ChartRange range);

// One reading of a record with the record's date, as the slider shows it.
struct MarkedReading {
  std::int64_t position = 0;  // 1-based position in the record
  double value = 0.0;
  std::optional<double> date;
};

// The reading at 0-based `row` of "select * from read,read_date" (every reading with the
// record's date); a row past the end gives the last reading. Nothing for a record without
// readings or without date.
std::optional<MarkedReading> ReadMarkedReading(jet::dao::DBEngine& engine, const std::string& path, std::int64_t row);

}  // namespace frontpanel::records
