#pragma once

#include <optional>
#include <string>

namespace records {

// "%y / %m / %d -- %H : %M : %S" of an OLE date, the date part of a record's label:
// 15 December 2009 06:08:46 gives "09 / 12 / 15 -- 06 : 08 : 46".
std::string LabelDate(double oleDate);

// "Record 3            ( 09 / 12 / 15 -- 06 : 08 : 46 )" (twelve spaces, as the viewer
// lists records), or "Record 3" for a record without date.
std::string RecordLabel(int number, std::optional<double> date);

// A statistic as the viewer shows it: "%.14f" with trailing zeros removed one at a time
// and then one trailing point: 1000.5 -> "1000.5", 2 -> "2", 0.25 -> "0.25".
std::string TrimmedNumber(double value);

// One data line of the CSV export without its line end: the time of day in double quotes
// ("%H : %M : %S"), a comma, the value with "%.14f". A null time or value is left empty.
std::string CsvLine(std::optional<double> time, std::optional<double> value);

// The CSV header: "Time,Value, ,DateTime : " followed by the label from its first "(" to
// its end, so the date in parentheses.
std::string CsvHeader(const std::string& label);

}  // namespace records
