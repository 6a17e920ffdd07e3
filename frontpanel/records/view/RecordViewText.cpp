#include "frontpanel/records/view/RecordViewText.h"

#include <cmath>
#include <filesystem>

#include "frontpanel/measure/CNumbers.h"
#include "system/OleDate.h"

namespace frontpanel::records {

namespace {

using measure::FormatFixed;

constexpr int kValueDecimals = 14;
constexpr std::size_t kGridValueWidth = 16;
constexpr int kLimitDecimals = 6;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTimeOfDayFormat = "%H : %M : %S";

std::string PageEntry(std::int64_t first, std::int64_t last) {
  return " " + std::to_string(first) + " - " + std::to_string(last) + " ";
}

}  // namespace

std::string StatisticText(double value) {
  std::string text = FormatFixed(value, kValueDecimals);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::vector<std::string> PageEntries(std::int64_t count) {
  std::vector<std::string> entries;
  const std::int64_t fullPages = count > 0 ? count / kPageSize : 0;
  for (std::int64_t page = 0; page < fullPages; ++page) {
    entries.push_back(PageEntry(page * kPageSize + 1, (page + 1) * kPageSize));
  }
  const std::int64_t firstOfRest = fullPages * kPageSize + 1;
  if (count <= 0 || count % kPageSize != 0) entries.push_back(PageEntry(firstOfRest, count > 0 ? count : 0));
  return entries;
}

std::string GridValueText(std::optional<double> value) {
  if (!value) return {};
  std::string text = FormatFixed(*value, kValueDecimals);
  if (text.size() > kGridValueWidth) text.resize(kGridValueWidth);
  return text;
}

std::string GridTimeText(std::optional<double> oleTime) {
  return oleTime ? sys::FormatOleDate(*oleTime, kTimeOfDayFormat) : std::string();
}

std::string FilterStatement(double hiLimit, double loLimit) {
  return "select * from read where read_value <= " + FormatFixed(hiLimit, kLimitDecimals) +
         " and read_value >= " + FormatFixed(loLimit, kLimitDecimals);
}

bool IsUsableLimit(double limit) { return std::isfinite(limit); }

std::string CsvHeaderLine(std::string_view recordLabel) {
  const std::size_t open = recordLabel.find('(');
  const std::string_view date = open == std::string_view::npos ? std::string_view() : recordLabel.substr(open);
  return "Time,Value, ,DateTime : " + std::string(date) + std::string(kLineEnd);
}

std::string CsvDataLine(std::optional<double> oleTime, std::optional<double> value) {
  const std::string valueText = value ? FormatFixed(*value, kValueDecimals) : std::string();
  return "\"" + GridTimeText(oleTime) + "\"," + valueText + std::string(kLineEnd);
}

std::string CsvPathFor(const std::string& chosenPath) {
  const std::filesystem::path chosen(chosenPath);
  return (chosen.parent_path() / (chosen.filename().string() + ".csv")).string();
}

}  // namespace frontpanel::records
