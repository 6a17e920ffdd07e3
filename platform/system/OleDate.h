#pragma once

#include "system/Clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// A calendar date and time of day, whole seconds, proleptic Gregorian calendar.
struct CalendarTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// OLE dates (the Date/Time of the record files and the spreadsheets): days since
// 1899-12-30 00:00 as a double. The whole part is the day, counted back for dates before
// 1899-12-30; the fraction is the time of day and always counts forward from the start of
// that day, so -1.25 is 1899-12-29 06:00 and -0.25 is the same moment as 0.25. Valid from
// 0100-01-01 to 9999-12-31 23:59:59.

// Nothing when a field is out of range (month 13, 31 April, hour 24, year outside
// 100..9999).
std::optional<double> OleDateFromCalendar(const CalendarTime& time);

// Rounded to the nearest whole second, a half second upward (to the later second), with
// the carry into minutes, hours and days: a stored 12:00:59.9999 is 12:01:00, never
// 12:00:59. Nothing for NaN, infinities and dates outside the valid range.
std::optional<CalendarTime> CalendarFromOleDate(double date);

// The local calendar time of the clock's wall time, in the process's time zone (TZ),
// cut to the whole second that has begun, as the system's current-time calls give it.
CalendarTime LocalNow(const Clock& clock);

// OLE date of LocalNow(clock).
double OleDateNow(const Clock& clock);

// strftime-like formatting with the fields the labels use: %Y (four-digit year), %y
// (two-digit year), %m, %d, %H (24-hour), %M, %S (two digits each) and %% for a percent
// sign; any other character, an unknown % sequence included, is copied as it stands.
// Example: "%y / %m / %d -- %H : %M : %S" gives "09 / 12 / 15 -- 06 : 08 : 46".
std::string FormatCalendar(const CalendarTime& time, std::string_view format);

// FormatCalendar of CalendarFromOleDate(date); empty for a date outside the valid range.
std::string FormatOleDate(double date, std::string_view format);

}  // namespace sys
