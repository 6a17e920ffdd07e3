#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/Value.h"

namespace jettest {

// The record tables the front panel keeps: `read` (read_value Double, read_time
// Date/Time) and `read_date` (r_date Date/Time), created in a new file.
void CreateRecordFile(const std::filesystem::path& path, double now);

// Reading number i of a generated run: values that cover negative, positive and tiny
// numbers with up to 16 significant digits, and times of day in whole seconds, the way
// the panel stores them.
double ReadingValue(std::uint64_t i);
double ReadingTime(std::uint64_t i);
std::vector<jet::Value> ReadingRow(std::uint64_t i);

// How mdb-export prints a Double ("%.16g") and, with -T "%Y-%m-%d %H:%M:%S", a Date/Time.
std::string MdbToolsNumber(double value);
std::string MdbToolsDateTime(double oleDate);

// Milliseconds since 1970 (UTC) of an OLE date, as mdb-reader turns it into a JS Date.
std::int64_t JsMilliseconds(double oleDate);

// mdb-export's CSV of a table, dates in ISO form, without the header line; empty when the
// tool failed.
std::string ExportTable(const std::filesystem::path& file, const std::string& table);
// The lines the mdb-reader script prints for a file (and table, when given).
std::vector<std::string> MdbReaderLines(const std::filesystem::path& file, const std::string& table = "");

// Appends readings [from, to) to `read` through a writer of its own.
void AppendReadings(const std::filesystem::path& path, std::uint64_t from, std::uint64_t to);
// Each reader finds exactly readings 0..count-1 in `read`, in order.
void ExpectOurReaderSeesReadings(const std::filesystem::path& path, std::uint64_t count);
void ExpectMdbToolsSeesReadings(const std::filesystem::path& path, std::uint64_t count);
void ExpectMdbReaderSeesReadings(const std::filesystem::path& path, std::uint64_t count);

}  // namespace jettest
