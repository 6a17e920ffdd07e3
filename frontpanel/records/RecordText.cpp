/*
 * Turns stored numbers and times into text for the record viewer and its CSV export.
 */
#include "frontpanel/records/RecordText.h"

#include "frontpanel/measure/CNumbers.h"
#include "system/OleDate.h"

namespace frontpanel::records {

std::string TrimmedNumber(double value) {
  // The fixed 14 decimals guarantee a point in a finite number, which stops the zero removal
  // before the integer digits: 1000 becomes "1000." and then "1000".
  std::string text = measure::FormatFixed(value, 14);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string CsvLine(std::optional<double> time, std::optional<double> value) {
  std::string line = "\"" + (time ? sys::FormatOleDate(*time, "%H : %M : %S") : std::string()) + "\",";
  if (value) line += measure::FormatFixed(*value, 14);
  return line;
}

std::string CsvHeader(const std::string& label) {
  // A label without a date has no parenthesis, and the header then ends after "DateTime : ".
  const std::size_t open = label.find('(');
  return "Time,Value, ,DateTime : " + (open == std::string::npos ? std::string() : label.substr(open));
}

}  // namespace frontpanel::records
