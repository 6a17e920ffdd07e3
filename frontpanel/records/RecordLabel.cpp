/*
 * Writes the labels of the record lists and reads the record number back out of them, so both
 * directions depend on the same seven-character prefix.
 */
#include "frontpanel/records/RecordLabel.h"

#include "system/OleDate.h"

namespace frontpanel::records {

std::string FormatRecordDate(double oleDate) { return sys::FormatOleDate(oleDate, "%y / %m / %d -- %H : %M : %S"); }

std::string RecordLabel(int n, std::optional<double> date, LabelStyle style) {
  std::string label = "Record " + std::to_string(n);
  if (!date) return label;
  label += style == LabelStyle::Settings ? std::string(8, ' ') : std::string(12, ' ');
  return label + "( " + FormatRecordDate(*date) + " )";
}

int RecordNumberFromLabel(std::string_view label) {
  constexpr std::size_t kFirst = 7;  // just after "Record "
  int number = 0;
  // Two digits are enough for record 10. In "Record 3    (" the space after the 3 ends the loop,
  // and a label shorter than eight characters gives 0.
  for (std::size_t i = kFirst; i < kFirst + 2 && i < label.size(); ++i) {
    if (label[i] < '0' || label[i] > '9') break;
    number = number * 10 + (label[i] - '0');
  }
  return number;
}

}  // namespace frontpanel::records
