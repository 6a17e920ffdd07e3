/*
 * Prepares the value and the time of a reading for storage.
 */
#include "frontpanel/records/RecordValues.h"

#include "frontpanel/measure/CNumbers.h"

namespace frontpanel::records {

double StoredReadingValue(std::string_view answer) {
  // Printing and parsing again does the rounding: 0.1234567890123456 becomes 0.123456789012346.
  return measure::ParseAtof(measure::FormatFixed(measure::ParseAtof(answer), 15));
}

double TimeOfDayValue(const sys::CalendarTime& now) {
  sys::CalendarTime timeOnly;  // 1899-12-30, day zero
  timeOnly.hour = now.hour;
  timeOnly.minute = now.minute;
  timeOnly.second = now.second;
  // 18:00:00 gives 0.75; a failed conversion gives 0, the same as midnight.
  return sys::OleDateFromCalendar(timeOnly).value_or(0.0);
}

}  // namespace frontpanel::records
