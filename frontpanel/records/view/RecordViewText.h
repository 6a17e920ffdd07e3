#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontpanel::records {

// The texts and statements of the View Record dialog, apart from any window so they can be
// checked value by value.

// Readings shown at once: one page of the grid, and the most a filter may show.
inline constexpr int kPageSize = 10000;

inline constexpr std::string_view kAllReadingsStatement = "select * from read";
inline constexpr std::string_view kCountStatement = "select count(read_value) as sum_num from read";
inline constexpr std::string_view kStatisticsStatement =
    "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as max_num "
    ",min(read_value) as min_num from read";

// The page list of a record of `count` readings: " 1 - 10000 ", " 10001 - 20000 ", ...
// and one entry for the rest; no rest entry for a positive multiple of the page size, and
// " 1 - 0 " for a record without readings, so the list always has an entry to select.
std::vector<std::string> PageEntries(std::int64_t count);

// Grid cells: the value as "%.14f" cut to 16 characters, the time of day "14 : 03 : 22";
// empty for a field the file holds as Null.
std::string GridValueText(std::optional<double> value);
std::string GridTimeText(std::optional<double> oleTime);

// The filter over the whole record, both limits printed with six decimals in the C locale
// ("select * from read where read_value <= 2.000000 and read_value >= 1.000000"). Only the
// two numbers enter the statement, never the user's text.
std::string FilterStatement(double hiLimit, double loLimit);

// A limit the filter can use: a finite number. Texts such as "inf", "nan" or "1e999" read
// as numbers but cannot be written into the statement.
bool IsUsableLimit(double limit);

// The CSV file's line end, written byte for byte whatever the platform's text files use.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

// The CSV file for a path chosen in the save dialog: in the chosen folder, the chosen name
// with ".csv" always added ("/tmp/data.csv" -> "/tmp/data.csv.csv").
std::string CsvPathFor(const std::string& chosenPath);

}  // namespace frontpanel::records
