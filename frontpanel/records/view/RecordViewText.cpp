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
constexpr std::string_view kTimeOfDayFormat = "%H : %M : %S";

std::string PageEntry(std::int64_t first, std::int64_t last) {
  return " " + std::to_string(first) + " - " + std::to_string(last) + " ";
}

}  // namespace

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

std::string CsvPathFor(const std::string& chosenPath) {
  const std::filesystem::path chosen(chosenPath);
  return (chosen.parent_path() / (chosen.filename().string() + ".csv")).string();
}

}  // namespace frontpanel::records
