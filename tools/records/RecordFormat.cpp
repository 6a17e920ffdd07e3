#include "tools/records/RecordFormat.h"

#include <cstdio>

#include "system/OleDate.h"

namespace records {

std::string LabelDate(double oleDate) {
  return sys::FormatOleDate(oleDate, "%y / %m / %d -- %H : %M : %S");
}

std::string RecordLabel(int number, std::optional<double> date) {
  std::string label = "Record " + std::to_string(number);
  if (date) label += "            ( " + LabelDate(*date) + " )";
  return label;
}

std::string TrimmedNumber(double value) {
  char text[400];  // "%.14f" of the largest double is 309 digits and 15 more
  std::snprintf(text, sizeof text, "%.14f", value);
  std::string result(text);
  while (!result.empty() && result.back() == '0') result.pop_back();
  if (!result.empty() && result.back() == '.') result.pop_back();
  return result;
}

std::string CsvLine(std::optional<double> time, std::optional<double> value) {
  std::string line = "\"" + (time ? sys::FormatOleDate(*time, "%H : %M : %S") : std::string()) + "\",";
  if (value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.14f", *value);
    line += text;
  }
  return line;
}

std::string CsvHeader(const std::string& label) {
  const std::size_t open = label.find('(');
  return "Time,Value, ,DateTime : " + (open == std::string::npos ? std::string() : label.substr(open));
}

}  // namespace records
