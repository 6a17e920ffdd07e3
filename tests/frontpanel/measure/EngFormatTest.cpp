/*
 * Checks how a measured value becomes display text: a mantissa with a fixed number of decimals, an
 * engineering prefix and a unit. Two tables share one case type. The first feeds
 * CurrentReadingText with counter answers in exponent notation, the second feeds FormatEngValue
 * with plain fixed-point texts. Both expect the same layout and prefix choice, but they differ on
 * a text without an exponent: "12" reads as zero in the first, while "42" keeps its value in the
 * second.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontpanel/measure/EngFormat.h"

namespace frontpanel::measure {
namespace {

using controls::MeasureFunction;

// One row for either table: the function decides decimals and unit, and expected is compared
// character by character, including the two spaces before the unit.
struct FormatCase {
  MeasureFunction function;
  std::string input;
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the input text for a
// failing row instead of the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class CurrentReadingTextTest : public testing::TestWithParam<FormatCase> {};

// The function fixes the decimals: 13 for Period, 11 for Ratio, 10 for Freq, 4 for Phase, Edge,
// Width, Interval and Duty, 3 for Total and Volt. Ratio, Total and Duty have no unit. A prefix
// follows the mantissa after one space, and the unit follows after two.
TEST_P(CurrentReadingTextTest, ShowsMantissaPrefixAndUnit) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(CurrentReadingText(c.input, c.function), c.expected);
}

// The exponent is cut toward zero to a multiple of three. E+07 becomes 6, giving 10 M, and E-07
// becomes -6, giving 0.25 u rather than 250 n. E-02 becomes 0, so 0.015 gets no prefix. The range
// ends at 24 either way, so 1E+30 shows as 1000000 Y.
INSTANTIATE_TEST_SUITE_P(
    CounterAnswers, CurrentReadingTextTest,
    testing::Values(
        FormatCase{MeasureFunction::Freq, "+1.00000000000E+07", "10.0000000000 M  Hz"},
        FormatCase{MeasureFunction::Freq, "+9.99999999990E+02", "999.9999999900  Hz"},
        FormatCase{MeasureFunction::Freq, "+1.23400000000E+03", "1.2340000000 K  Hz"},
        FormatCase{MeasureFunction::Freq, "+1.00000000012E+07\n", "10.0000000012 M  Hz"},
        FormatCase{MeasureFunction::Period, "+2.50000000000E-07", "0.2500000000000 u  Sec"},
        FormatCase{MeasureFunction::Period, "+5.00000000000E-01", "0.5000000000000  Sec"},
        FormatCase{MeasureFunction::Ratio, "+1.00000000000E+00", "1.00000000000"},
        FormatCase{MeasureFunction::Total, "+1.23450000000E+04", "12.345 K"},
        FormatCase{MeasureFunction::Phase, "-1.5E+03", "-1.5000 K  Deg"},
        // A negative exponent keeps its prefix: 0.15 m, not 150 u; 0.015 without prefix.
        FormatCase{MeasureFunction::Freq, "+1.50000000000E-04", "0.1500000000 m  Hz"},
        FormatCase{MeasureFunction::Freq, "+1.50000000000E-02", "0.0150000000  Hz"},
        FormatCase{MeasureFunction::Edge, "+3.20000000000E-09", "3.2000 n  Sec"},
        FormatCase{MeasureFunction::Width, "+4.70000000000E-05", "0.0470 m  Sec"},
        FormatCase{MeasureFunction::Interval, "+1.00000000000E-12", "1.0000 p  Sec"},
        FormatCase{MeasureFunction::Duty, "+5.00000000000E+01", "50.0000"},
        FormatCase{MeasureFunction::Volt, "-1.23400000000E+00", "-1.234  V"},
        FormatCase{MeasureFunction::Freq, "+2.00000000000E+09", "2.0000000000 G  Hz"},
        FormatCase{MeasureFunction::Freq, "+2.00000000000E+12", "2.0000000000 T  Hz"},
        FormatCase{MeasureFunction::Freq, "+2.00000000000E+16", "20.0000000000 P  Hz"},
        FormatCase{MeasureFunction::Period, "+2.00000000000E-15", "2.0000000000000 f  Sec"},
        // Past peta and femto the wider prefixes, and past those the value still holds.
        FormatCase{MeasureFunction::Freq, "+1.00000000000E+18", "1.0000000000 E  Hz"},
        FormatCase{MeasureFunction::Freq, "+3.00000000000E+22", "30.0000000000 Z  Hz"},
        FormatCase{MeasureFunction::Freq, "+2.50000000000E+25", "25.0000000000 Y  Hz"},
        FormatCase{MeasureFunction::Freq, "+1.00000000000E+30", "1000000.0000000000 Y  Hz"},
        FormatCase{MeasureFunction::Period, "+1.00000000000E-18", "1.0000000000000 a  Sec"},
        FormatCase{MeasureFunction::Period, "+1.00000000000E-21", "1.0000000000000 z  Sec"},
        FormatCase{MeasureFunction::Period, "+1.00000000000E-30", "0.0000010000000 y  Sec"},
        // A short or unsigned exponent keeps its size and sign.
        FormatCase{MeasureFunction::Freq, "1.5E+7", "15.0000000000 M  Hz"},
        FormatCase{MeasureFunction::Freq, "1.5E7", "15.0000000000 M  Hz"},
        FormatCase{MeasureFunction::Freq, "1.5E", "1.5000000000  Hz"},
        // Zero, failed reads and answers without an exponent show zero in the function's form.
        FormatCase{MeasureFunction::Freq, "+0.00000000000E+00", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "+0.00000000000E-03", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Volt, "", "0.000  V"},
        FormatCase{MeasureFunction::Freq, "12", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "E", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "-999", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "garbageE+03", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Phase, "+1.0E+03junk", "1.0000 K  Deg"},
        // A code no button sets: 13 decimals and no unit.
        FormatCase{static_cast<MeasureFunction>(99), "+1.5E+03", "1.5000000000000 K"}));

class FormatEngValueTest : public testing::TestWithParam<FormatCase> {};

// Here the exponent has to be derived from the value: "-0.002" has exponent -3 and shows as -2 m,
// while 0.5 and 0.01 stay without a prefix, as they do in the readings.
TEST_P(FormatEngValueTest, ShowsSignMantissaPrefixAndUnit) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatEngValue(c.input, c.function), c.expected);
}

// Rounding happens after scaling: -12345.678 becomes -12.345678 K and then -12.3457 K at four
// decimals. Infinities and NaN keep their word and unit but get no prefix, and negative zero loses
// its sign.
INSTANTIATE_TEST_SUITE_P(
    FixedPointTexts, FormatEngValueTest,
    testing::Values(
        FormatCase{MeasureFunction::Freq, "1500", "1.5000000000 K  Hz"},
        FormatCase{MeasureFunction::Freq, "-0.002", "-2.0000000000 m  Hz"},
        FormatCase{MeasureFunction::Freq, "0.5", "0.5000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "10000000.000000000000000000000000000000", "10.0000000000 M  Hz"},
        FormatCase{MeasureFunction::Freq, "999.999999990000000000000000000000", "999.9999999900  Hz"},
        FormatCase{MeasureFunction::Freq, "1.000000000000000000000000000000", "1.0000000000  Hz"},
        FormatCase{MeasureFunction::Period, "0.000000250000000000000000000000", "0.2500000000000 u  Sec"},
        FormatCase{MeasureFunction::Phase, "-12345.678", "-12.3457 K  Deg"},
        FormatCase{MeasureFunction::Total, "42", "42.000"},
        FormatCase{MeasureFunction::Ratio, "0.01", "0.01000000000"},
        FormatCase{MeasureFunction::Freq, "100000000000000000000", "100.0000000000 E  Hz"},
        FormatCase{MeasureFunction::Freq, "1000000000000000000000000000000", "1000000.0000000000 Y  Hz"},
        FormatCase{MeasureFunction::Freq, "0.000000000000000000010000000000", "0.0100000000 a  Hz"},
        // Zero ends with a zero mantissa, whatever its sign or form.
        FormatCase{MeasureFunction::Freq, "0.000000000000000000000000000000", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "-0.000000000000000000000000000000", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Volt, "", "0.000  V"},
        FormatCase{MeasureFunction::Freq, "abc", "0.0000000000  Hz"},
        FormatCase{MeasureFunction::Freq, "inf", "inf  Hz"},
        FormatCase{MeasureFunction::Freq, "-inf", "-inf  Hz"},
        FormatCase{MeasureFunction::Freq, "nan", "nan  Hz"}));

// A plain TEST can share this name because GoogleTest registers the parameterised tests under
// their instantiation prefix.
TEST(FormatEngValueTest, ExtremeDoublesEndWithTheirPrefix) {
  // The smallest positive double lies far below yocto, so the mantissa rounds to zero but the
  // prefix stays.
  EXPECT_EQ(FormatEngValue("4.9406564584124654e-324", MeasureFunction::Freq), "0.0000000000 y  Hz");
  const std::string largest = FormatEngValue("1.7976931348623157e308", MeasureFunction::Volt);
  EXPECT_EQ(largest.substr(0, 5), "17976");
  EXPECT_TRUE(largest.ends_with(".000 Y  V")) << largest;
  // 1.797e308 divided by 1e24 is about 1.797e284, which has 285 integer digits, so the point sits
  // at index 285.
  EXPECT_EQ(largest.find('.'), 285U);
}

}  // namespace
}  // namespace frontpanel::measure
