#include "system/OleDate.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace sys {
namespace {

constexpr std::chrono::sys_days kOleEpoch = std::chrono::year{1899} / std::chrono::December / 30;
constexpr long long kSecondsPerDay = 86400;
constexpr long long kFirstDay = -657434;  // 0100-01-01
constexpr long long kLastDay = 2958465;   // 9999-12-31

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + (value / 10) % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<double> OleDateFromCalendar(const CalendarTime& time) {
  const std::chrono::year_month_day date{std::chrono::year{time.year},
                                         std::chrono::month{static_cast<unsigned>(time.month)},
                                         std::chrono::day{static_cast<unsigned>(time.day)}};
  if (time.year < 100 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1 || !date.ok() ||
      time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 59) {
    return std::nullopt;
  }
  const auto days = static_cast<double>((std::chrono::sys_days{date} - kOleEpoch).count());
  const double fraction = (time.hour * 3600.0 + time.minute * 60.0 + time.second) / kSecondsPerDay;
  return days >= 0 ? days + fraction : days - fraction;
}

std::optional<CalendarTime> CalendarFromOleDate(double date) {
  if (!std::isfinite(date) || date <= static_cast<double>(kFirstDay - 1) || date >= static_cast<double>(kLastDay + 1))
    return std::nullopt;
  const double whole = std::trunc(date);
  long long day = static_cast<long long>(whole);
  long long seconds = static_cast<long long>(std::floor(std::fabs(date - whole) * kSecondsPerDay + 0.5));
  if (seconds >= kSecondsPerDay) {
    ++day;
    seconds -= kSecondsPerDay;
  }
  if (day < kFirstDay || day > kLastDay) return std::nullopt;

  const std::chrono::year_month_day calendar{kOleEpoch + std::chrono::days{day}};
  CalendarTime time;
  time.year = static_cast<int>(calendar.year());
  time.month = static_cast<int>(static_cast<unsigned>(calendar.month()));
  time.day = static_cast<int>(static_cast<unsigned>(calendar.day()));
  time.hour = static_cast<int>(seconds / 3600);
  time.minute = static_cast<int>(seconds / 60 % 60);
  time.second = static_cast<int>(seconds % 60);
  return time;
}

CalendarTime LocalNow(const Clock& clock) {
  const std::time_t now = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(clock.WallNow()));
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
          local.tm_sec > 59 ? 59 : local.tm_sec};
}

double OleDateNow(const Clock& clock) {
  // LocalNow always gives valid fields within the OLE range for any clock of this era.
  return OleDateFromCalendar(LocalNow(clock)).value_or(0.0);
}

std::string FormatCalendar(const CalendarTime& time, std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    switch (format[++i]) {
      case 'Y':
        AppendTwoDigits(out, time.year / 100);
        AppendTwoDigits(out, time.year % 100);
        break;
      case 'y': AppendTwoDigits(out, time.year % 100); break;
      case 'm': AppendTwoDigits(out, time.month); break;
      case 'd': AppendTwoDigits(out, time.day); break;
      case 'H': AppendTwoDigits(out, time.hour); break;
      case 'M': AppendTwoDigits(out, time.minute); break;
      case 'S': AppendTwoDigits(out, time.second); break;
      case '%': out += '%'; break;
      default:
        out += '%';
        out += format[i];
    }
  }
  return out;
}

std::string FormatOleDate(double date, std::string_view format) {
  const auto time = CalendarFromOleDate(date);
  return time ? FormatCalendar(*time, format) : std::string{};
}

}  // namespace sys
