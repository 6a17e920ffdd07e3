/*
 * Generates a predictable run of readings and checks that three different readers find exactly
 * that run in a file. Value and time depend only on the reading's number, so nothing has to be
 * kept between writing and checking. CreateRecordFile must come first, then AppendReadings, then
 * the checks. These compare our reader by decoded values, mdb-export by formatted text and the
 * mdb-reader script by parsed numbers.
 */
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "MdbTools.h"
#include "jet/CatalogWriter.h"
#include "jet/DatabaseCreator.h"
#include "jet/DatabaseReader.h"
#include "jet/DatabaseWriter.h"

namespace jettest {

void CreateRecordFile(const std::filesystem::path& path, double now) {
  jet::CreateDatabase(path, now);
  jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
  db.CreateTable("read", {{"read_value", jet::ColumnType::Double, 20},
                          {"read_time", jet::ColumnType::DateTime, 20}}, now);
  db.CreateTable("read_date", {{"r_date", jet::ColumnType::DateTime, 20}}, now);
}

double ReadingValue(std::uint64_t i) {
  static const double kSpecial[] = {0.0, 3.142e-12, -1.5, 123456789.123456, 1e-300, -2.5e300};
  if (i < std::size(kSpecial)) return kSpecial[i];
  // A scrambled count with 10 fractional bits: exact in binary, up to 13 digits.
  const std::uint64_t scrambled = (i * 2654435761u) % 4294967291u;
  // For i = 6 the product 15926614566 leaves 3041712693; dividing by 1024 and subtracting two
  // million gives 970422.5517578125. Results lie between -2,000,000 and about 2,194,304.
  return static_cast<double>(scrambled) / 1024.0 - 2.0e6;
}

// Readings are 7 seconds apart and wrap at midnight: 12342 falls on second 86394, 12343 on second
// 1.
double ReadingTime(std::uint64_t i) { return static_cast<double>((i * 7u) % 86400u) / 86400.0; }

std::vector<jet::Value> ReadingRow(std::uint64_t i) {
  return {jet::Value::FromDouble(ReadingValue(i)), jet::Value::FromDate(ReadingTime(i))};
}

std::string MdbToolsNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

// Rounding is needed because most seconds are not exact binary fractions of a day; truncation
// could print the second before.
std::string MdbToolsDateTime(double oleDate) {
  // Whole seconds since 1899-12-30, the day part counted forward as Jet does.
  const auto seconds = static_cast<long long>(std::llround(oleDate * 86400.0));
  long long days = seconds / 86400;
  long long secondOfDay = seconds % 86400;
  // Division truncates toward zero, so second -1 would stay on day 0; the shift makes it day -1,
  // second 86399, which prints as 1899-12-29 23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // Civil date from days since 1899-12-30 (= day -25569 of the Unix epoch).
  const std::time_t unixSeconds = static_cast<std::time_t>((days - 25569) * 86400 + secondOfDay);
  std::tm parts{};
  // gmtime_r keeps the result independent of the machine's time zone.
  gmtime_r(&unixSeconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Day 25569 is 1970-01-01 and gives 0; midnight on day 0 gives -2209161600000.
std::int64_t JsMilliseconds(double oleDate) {
  return std::llround((oleDate - 25569.0) * 86400.0 * 1000.0);
}

std::string ExportTable(const std::filesystem::path& file, const std::string& table) {
  const auto out = RunProgram({"mdb-export", "-H", "-T", "%Y-%m-%d %H:%M:%S", file.string(), table});
  return out.value_or("");
}

std::vector<std::string> MdbReaderLines(const std::filesystem::path& file, const std::string& table) {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  const std::string script = std::string(root == nullptr ? "." : root) + "/tests/jet/mdb_reader_rows.mjs";
  std::vector<std::string> argv{"node", script, file.string()};
  if (!table.empty()) argv.push_back(table);
  const auto out = RunProgram(argv);
  std::vector<std::string> lines;
  if (!out) return lines;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The range is half open, so calls for 0 to 100 and 100 to 250 build one run without a gap or a
// duplicate.
void AppendReadings(const std::filesystem::path& path, std::uint64_t from, std::uint64_t to) {
  jet::DatabaseWriter db(path, jet::SyncPolicy::OsCache);
  jet::TableWriter read = db.OpenTable("read");
  for (std::uint64_t i = from; i < to; ++i) read.Append(jettest::ReadingRow(i));
}

// Every reading 0..count-1, in order, through our reader.
void ExpectOurReaderSeesReadings(const std::filesystem::path& path, std::uint64_t count) {
  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);
  const jet::TableDefinition read = db.ReadTable("read");
  jet::TableScanner rows = db.Scan(read);
  std::uint64_t i = 0;
  for (std::vector<jet::Value> row; rows.Next(row); ++i) {
    // Stops at a surplus row. The ASSERT macros leave only this function, so the calling test goes
    // on.
    ASSERT_LT(i, count);
    ASSERT_EQ(row[0], jet::Value::FromDouble(jettest::ReadingValue(i))) << i;
    ASSERT_EQ(row[1], jet::Value::FromDate(jettest::ReadingTime(i))) << i;
  }
  EXPECT_EQ(i, count);
  // The row count kept in the table definition must agree with the rows found by the scan.
  EXPECT_EQ(read.rowCount, count);
}

void ExpectMdbToolsSeesReadings(const std::filesystem::path& path, std::uint64_t count) {
  const std::string csv = jettest::ExportTable(path, "read");
  std::uint64_t i = 0;
  std::size_t at = 0;
  while (at < csv.size()) {
    const std::size_t end = csv.find('\n', at);
    const std::string_view line(csv.data() + at, (end == std::string::npos ? csv.size() : end) - at);
    at = end == std::string::npos ? csv.size() : end + 1;
    ASSERT_LT(i, count);
    const std::string expected = jettest::MdbToolsNumber(jettest::ReadingValue(i)) + ",\"" +
                                 jettest::MdbToolsDateTime(jettest::ReadingTime(i)) + "\"";
    ASSERT_EQ(line, expected) << "row " << i;
    ++i;
  }
  EXPECT_EQ(i, count);
}

void ExpectMdbReaderSeesReadings(const std::filesystem::path& path, std::uint64_t count) {
  const std::vector<std::string> lines = jettest::MdbReaderLines(path, "read");
  // One more than count, because the first line lists the columns.
  ASSERT_EQ(lines.size(), count + 1);
  EXPECT_EQ(lines[0], R"([["read_value","double"],["read_time","datetime"]])");
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string& line = lines[i + 1];
    const std::size_t comma = line.find(',');
    ASSERT_TRUE(line.size() > 2 && comma != std::string::npos) << line;
    double value = 0;
    // A line such as [-1.5,-2209161586000] is reading 2: the value starts after the bracket and
    // ends at the comma, and the milliseconds run up to the closing bracket.
    std::from_chars(line.data() + 1, line.data() + comma, value);
    long long millis = 0;
    std::from_chars(line.data() + comma + 1, line.data() + line.size() - 1, millis);
    ASSERT_EQ(value, jettest::ReadingValue(i)) << line;
    ASSERT_EQ(millis, jettest::JsMilliseconds(jettest::ReadingTime(i))) << line;
  }
}

}  // namespace jettest
