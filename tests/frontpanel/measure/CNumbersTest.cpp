/*
 * Pins the number helpers to C library behaviour: the parsers read the leading number and give 0
 * when there is none, and the formatter has to agree with printf's fixed notation.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "frontpanel/measure/CNumbers.h"

namespace frontpanel::measure {
namespace {

TEST(CNumbersTest, ParseAtofReadsTheLeadingNumberLikeTheCLibrary) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"0.1", 0.1},         {"  +1.5e3xyz", 1500.0}, {"-2.5", -2.5},     {"\t7", 7.0},
      {"", 0.0},            {"abc", 0.0},            {"-", 0.0},         {"+-1", 0.0},
      {"1,5", 1.0},         {".5", 0.5},             {"0x10", 16.0},     {"5 K", 5.0},
      {"1e-320", 1e-320},   {"12abc", 12.0},
  };
  for (const auto& c : cases) {
    // The comparison is exact, so even the subnormal 1e-320 must come back bit for bit.
    EXPECT_EQ(ParseAtof(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::isinf(ParseAtof("1e999")));
  EXPECT_TRUE(std::isnan(ParseAtof("nan")));
  // A C string ends at its first NUL.
  EXPECT_EQ(ParseAtof(std::string("12\0" "34", 5)), 12.0);
}

TEST(CNumbersTest, ParseAtoiReadsTheLeadingIntegerAndClamps) {
  const struct {
    std::string text;
    int value;
  } cases[] = {
      {"4", 4}, {" -07", -7}, {"+07\n", 7}, {"3.9", 3}, {"", 0}, {"x1", 0},
      {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAtoi(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(CNumbersTest, FormatFixedMatchesPrintf) {
  EXPECT_EQ(FormatFixed(5000.0, 6), "5000.000000");
  EXPECT_EQ(FormatFixed(2000.0, 16), "2000.0000000000000000");
  EXPECT_EQ(FormatFixed(0.005, 16), "0.0050000000000000");
  EXPECT_EQ(FormatFixed(-1.5, 4), "-1.5000");
  EXPECT_EQ(FormatFixed(0.25, 0), "0");
  // Rounding to four decimals carries through to a new integer digit.
  EXPECT_EQ(FormatFixed(999.99999999999, 4), "1000.0000");
  // Past the first buffer: 1e300 has 301 integer digits.
  const std::string huge = FormatFixed(1e300, 30);
  // 301 integer digits, the point and 30 decimals make 332 characters.
  EXPECT_EQ(huge.size(), 301U + 1U + 30U);
  // The double nearest to 1e300 is not an exact power of ten, so its later digits are not all
  // zeros and just the first two are compared.
  EXPECT_EQ(huge.substr(0, 2), "10");
}

}  // namespace
}  // namespace frontpanel::measure
