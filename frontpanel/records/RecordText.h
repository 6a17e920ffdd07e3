#pragma once

#include <optional>
#include <string>

namespace frontpanel::records {

// The texts the record viewer and its CSV export write, in the "C" locale whatever the
// user's locale is (a decimal comma would break the CSV's columns).

// A statistic as the viewer shows it: "%.14f" with trailing zeros removed one at a time
// and then one trailing point: 1000.5 -> "1000.5", 2 -> "2", 0.25 -> "0.25".
std::string TrimmedNumber(double value);

// One data line of the CSV export without its line end: the time of day in double quotes
// ("%H : %M : %S"), a comma, the value with "%.14f". A null time or value is left empty.
std::string CsvLine(std::optional<double> time, std::optional<double> value);

// The CSV header: "Time,Value, ,DateTime : " followed by the label from its first "(" to
// its end, so the date in parentheses.
std::string CsvHeader(const std::string& label);

}  // namespace frontpanel::records
