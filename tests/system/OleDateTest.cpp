#include "system/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

using sys::CalendarFromOleDate;
using sys::CalendarTime;
using sys::OleDateFromCalendar;

constexpr double kSecond = 1.0 / 86400.0;

struct RoundTripCase {
  const char* name;
  CalendarTime time;
  double date;
};

class OleDateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(OleDateRoundTrip, CalendarAndOleDateAgree) {
  const RoundTripCase& c = GetParam();
  const std::optional<double> date = OleDateFromCalendar(c.time);
  ASSERT_TRUE(date.has_value());
  EXPECT_NEAR(*date, c.date, 1e-9);
  EXPECT_EQ(CalendarFromOleDate(c.date), c.time);
  EXPECT_EQ(CalendarFromOleDate(*date), c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OleDateRoundTrip,
    ::testing::Values(RoundTripCase{"epoch", {1899, 12, 30, 0, 0, 0}, 0.0},
                      RoundTripCase{"epoch_six_am", {1899, 12, 30, 6, 0, 0}, 0.25},
                      RoundTripCase{"next_day", {1899, 12, 31, 0, 0, 0}, 1.0},
                      RoundTripCase{"first_of_1900", {1900, 1, 1, 0, 0, 0}, 2.0},
                      // Before the epoch the fraction still counts forward from the day.
                      RoundTripCase{"day_before_six_am", {1899, 12, 29, 6, 0, 0}, -1.25},
                      RoundTripCase{"day_before_evening", {1899, 12, 29, 18, 0, 0}, -1.75},
                      RoundTripCase{"year_1800", {1800, 1, 1, 0, 0, 0}, -36522.0},
                      RoundTripCase{"record_label_example", {2009, 12, 15, 6, 8, 46}, 40162.25608796296},
                      RoundTripCase{"leap_day", {2024, 2, 29, 23, 59, 59}, 45351.0 + 86399 * kSecond},
                      RoundTripCase{"first_valid", {100, 1, 1, 0, 0, 0}, -657434.0},
                      RoundTripCase{"last_valid", {9999, 12, 31, 23, 59, 59}, 2958465.0 + 86399 * kSecond}),
    [](const auto& testInfo) { return std::string{testInfo.param.name}; });

struct RoundingCase {
  const char* name;
  double date;
  CalendarTime expected;
};

class OleDateRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(OleDateRounding, RoundsToTheNearestSecondHalfUp) {
  const RoundingCase& c = GetParam();
  EXPECT_EQ(CalendarFromOleDate(c.date), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OleDateRounding,
    ::testing::Values(
        RoundingCase{"just_under_a_minute", 46372.5 + 59.9999 * kSecond, {2026, 12, 16, 12, 1, 0}},
        RoundingCase{"just_under_midnight", 46372.0 + 86399.9 * kSecond, {2026, 12, 17, 0, 0, 0}},
        RoundingCase{"half_second_goes_up", 46372.0 + 10.5 * kSecond, {2026, 12, 16, 0, 0, 11}},
        RoundingCase{"under_half_goes_down", 46372.0 + 10.49 * kSecond, {2026, 12, 16, 0, 0, 10}},
        RoundingCase{"day_part_only", 46372.0, {2026, 12, 16, 0, 0, 0}},
        RoundingCase{"one_bit_under_a_day", std::nextafter(46373.0, 0.0), {2026, 12, 17, 0, 0, 0}},
        RoundingCase{"negative_carry_into_next_day", -1.0 - 86399.6 * kSecond, {1899, 12, 30, 0, 0, 0}},
        RoundingCase{"negative_zero_time_same_as_positive", -0.25, {1899, 12, 30, 6, 0, 0}}),
    [](const auto& testInfo) { return std::string{testInfo.param.name}; });

TEST(OleDate, OutOfRangeGivesNothing) {
  for (double date : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(), -657435.0, 2958466.0,
                      2958465.0 + 86399.7 * kSecond}) {
    EXPECT_FALSE(CalendarFromOleDate(date).has_value()) << date;
    EXPECT_EQ(sys::FormatOleDate(date, "%y"), "") << date;
  }
  for (const CalendarTime& time :
       {CalendarTime{2009, 13, 1}, CalendarTime{2009, 0, 1}, CalendarTime{2009, 4, 31}, CalendarTime{2100, 2, 29},
        CalendarTime{2009, 1, 1, 24, 0, 0}, CalendarTime{2009, 1, 1, 0, 60, 0}, CalendarTime{2009, 1, 1, 0, 0, 60},
        CalendarTime{2009, 1, 1, -1, 0, 0}, CalendarTime{99, 12, 31}, CalendarTime{10000, 1, 1}}) {
    EXPECT_FALSE(OleDateFromCalendar(time).has_value()) << time.year << "-" << time.month << "-" << time.day;
  }
  EXPECT_TRUE(OleDateFromCalendar(CalendarTime{2000, 2, 29}).has_value());
}

struct FormatCase {
  const char* name;
  const char* format;
  const char* expected;
};

class OleDateFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OleDateFormat, FormatsTheRecordDate) {
  // Record 3 of 15 December 2009, 06:08:46.
  EXPECT_EQ(sys::FormatOleDate(40162.25608796296, GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OleDateFormat,
    ::testing::Values(FormatCase{"record_label", "%y / %m / %d -- %H : %M : %S", "09 / 12 / 15 -- 06 : 08 : 46"},
                      FormatCase{"time_of_reading", "%H:%M:%S", "06:08:46"},
                      FormatCase{"four_digit_year", "%Y-%m-%d", "2009-12-15"},
                      FormatCase{"percent_signs", "100%% %", "100% %"},
                      FormatCase{"unknown_sequence_kept", "%q%H", "%q06"}),
    [](const auto& testInfo) { return std::string{testInfo.param.name}; });

// The local time follows the process's time zone; this test sets one and puts it back.
class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) m_savedZone = zone;
    ::setenv("TZ", "XST-8", 1);  // eight hours east of UTC, no daylight saving
    ::tzset();
  }
  void TearDown() override {
    if (m_savedZone) ::setenv("TZ", m_savedZone->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> m_savedZone;
};

TEST_F(LocalTime, NowIsTheClockInTheLocalZoneCutToTheSecond) {
  using namespace std::chrono;
  const sys::ManualClock clock{sys_days{2026y / December / 16} + 20h + 59min + 59s + 900ms};

  EXPECT_EQ(sys::LocalNow(clock), (CalendarTime{2026, 12, 17, 4, 59, 59}));
  EXPECT_NEAR(sys::OleDateNow(clock), 46373.0 + (4 * 3600 + 59 * 60 + 59) * kSecond, 1e-9);
}

}  // namespace
