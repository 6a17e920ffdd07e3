/*
 * Feeds strings straight into the text layer of the simulator, with no counter involved: splitting
 * a message into units, parsing a unit, matching its header against a pattern, and converting
 * numbers and unit suffixes. Most tests walk a table of inputs and expected results, with a trace
 * naming the row where a failure would not show it. Parsed units are first turned back into short
 * text by two helpers, so that a row can state header and parameters as plain strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/HeaderPattern.h"
#include "sim/NumberFormat.h"
#include "sim/ScpiParser.h"
#include "sim/StatusModel.h"

namespace sim {
namespace {

// Rebuilds the header from the parsed parts, so the comparison also covers the common, absolute
// and query flags. A numeric suffix appears only if one was sent, which keeps CALC apart from
// CALC1.
std::string HeaderText(const ProgramUnit& unit) {
  std::string text = unit.common ? "*" : unit.absolute ? ":" : "";
  for (std::size_t i = 0; i < unit.mnemonics.size(); ++i) {
    if (i > 0) text += ':';
    text += unit.mnemonics[i].name;
    if (unit.mnemonics[i].suffix) text += std::to_string(*unit.mnemonics[i].suffix);
  }
  return text + (unit.query ? "?" : "");
}

// The leading letter or sign shows the kind, so a number 1 and a string '1' cannot be confused.
// Numbers get the six decimals of to_string: "2S" becomes N2.000000[S].
std::string ParameterText(const Parameter& p) {
  switch (p.kind) {
    case Parameter::Kind::Number: return "N" + std::to_string(p.number) + (p.suffix.empty() ? "" : "[" + p.suffix + "]");
    case Parameter::Kind::Character: return "C" + p.text;
    case Parameter::Kind::String: return "S<" + p.text + ">";
    case Parameter::Kind::ChannelList: {
      std::string text = "@";
      // The dot after each channel keeps channels 1 and 2, "@1.2.", distinct from channel 12,
      // "@12.".
      for (int channel : p.channels) text += std::to_string(channel) + ".";
      return text;
    }
  }
  return "?";
}

struct UnitCase {
  // A std::string and not a C string, because one case contains a zero byte.
  std::string text;
  const char* header;
  std::vector<std::string> parameters;
};

TEST(ScpiParser, ParsesTheUnitsTheControllersSend) {
  // The parser folds mnemonics and character data to upper case but leaves strings and unit
  // suffixes as sent. "#H20" is hexadecimal for 32, blanks around the exponent are allowed, a
  // doubled quote stands for one, and the range (@1:3) is expanded to its three channels.
  const std::vector<UnitCase> cases = {
      {"*IDN?", "*IDN?", {}},
      {"fetch?", "FETCH?", {}},
      {"FUNC 'FREQ 1'", "FUNC", {"S<FREQ 1>"}},
      {"CONF:FREQ:RAT (@1),(@2)", "CONF:FREQ:RAT", {"@1.", "@2."}},
      {"CONF:TOTalize:TIMED (@1)", "CONF:TOTALIZE:TIMED", {"@1."}},
      {"FREQuency:ARM:STOP:TIMer 2S", "FREQUENCY:ARM:STOP:TIMER", {"N2.000000[S]"}},
      {"CALCulate2:LIMit:UPPer 5000.000000 uHZ", "CALCULATE2:LIMIT:UPPER", {"N5000.000000[uHZ]"}},
      {"CALCulate2:LIMit:UPPer 5  HZ", "CALCULATE2:LIMIT:UPPER", {"N5.000000[HZ]"}},
      {"TRACE SCALE,2000.0000000000000000", "TRACE", {"CSCALE", "N2000.000000"}},
      {"EVEN2:LEV:ABS -1.5e-1", "EVEN2:LEV:ABS", {"N-0.150000"}},
      {"INP:IMP 1000000", "INP:IMP", {"N1000000.000000"}},
      {":syst:comm:rlst loc", ":SYST:COMM:RLST", {"CLOC"}},
      {"SYST:COMM:SER:SOUR DB9", "SYST:COMM:SER:SOUR", {"CDB9"}},
      {"*ESE #H20", "*ESE", {"N32.000000"}},
      {"X 1 E 3", "X", {"N1000.000000"}},
      {"X 'it''s'", "X", {"S<it's>"}},
      {"X (@1:3)", "X", {"@1.2.3."}},
      // A controller that sends its C string's terminating zero along.
      {std::string("syst:comm:rlst loc\0", 19), "SYST:COMM:RLST", {"CLOC"}},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedUnit parsed = ParseProgramUnit(c.text);
    // Stops at the first unit that fails to parse, since its contents would not be worth
    // comparing.
    ASSERT_EQ(parsed.error, 0);
    EXPECT_EQ(HeaderText(parsed.unit), c.header);
    std::vector<std::string> parameters;
    for (const Parameter& p : parsed.unit.parameters) parameters.push_back(ParameterText(p));
    EXPECT_EQ(parameters, c.parameters);
  }
}

// Each row breaks one rule. The mnemonic ABCDEFGHIJKLMN, for example, has 14 letters where SCPI
// allows 12, while CALC1234567 is short enough but carries too large a number.
TEST(ScpiParser, RejectsMalformedUnitsWithTheirErrorNumbers) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"FREQ:", error::kSyntax},
      {"1ABC", error::kSyntax},
      {"FREQ#", error::kHeaderSeparator},
      {"ABCDEFGHIJKLMN", error::kMnemonicTooLong},
      {"X 'open", error::kStringData},
      {"X (1)", error::kExpression},
      {"X (@1", error::kExpression},
      {"X (@((((((((1))))))))", error::kExpression},
      {"X (@1:9999)", error::kExpression},
      {"X 1,", error::kMissingParameter},
      {"X 1 2", error::kInvalidSeparator},
      {"X 1e999", error::kNumericData},
      {"X #3abc", error::kBlockDataNotAllowed},
      {"X #Hzz", error::kNumericData},
      {"X \xff", error::kInvalidCharacter},
      {"\xc3\xa9TAT", error::kInvalidCharacter},
      {"CALC1234567", error::kHeaderSuffixOutOfRange},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseProgramUnit(text).error, expected);
  }
}

TEST(ScpiParser, SplitsMessagesOutsideQuotesAndParentheses) {
  // Semicolons inside the quotes and the parentheses do not separate units. The blank unit near
  // the end is dropped, and the colon of ":Y" is kept because it marks a header that starts from
  // the root.
  const auto units = SplitProgramMessage("*IDN?;FUNC 'A;B';X (@1;2); ;:Y");
  // Must hold before the elements are indexed.
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0], "*IDN?");
  EXPECT_EQ(units[1], "FUNC 'A;B'");
  EXPECT_EQ(units[2], "X (@1;2)");
  EXPECT_EQ(units[3], ":Y");
}

// Capitals in a pattern mark the short form, and only the short or the full form matches: FREQ and
// FREQUENCY do, FREQU does not. Parts in brackets may be left out.
TEST(HeaderPattern, MatchesShortLongOptionalAndSuffixedForms) {
  struct Case {
    const char* pattern;
    const char* header;
    // The number sent in place of "#", or 1 if there is none; nullopt means no match. A digit
    // written in the pattern only has to agree and is not returned, so CALC2:LIM:STAT gives 1.
    std::optional<int> suffix;
  };
  const std::vector<Case> cases = {
      {"[SENSe:]FREQuency:ARM[:STARt]:SOURce", "FREQ:ARM:SOUR", 1},
      {"[SENSe:]FREQuency:ARM[:STARt]:SOURce", "SENSE:FREQUENCY:ARM:START:SOURCE", 1},
      {"[SENSe:]FREQuency:ARM[:STARt]:SOURce", "FREQU:ARM:SOUR", std::nullopt},
      {"[SENSe:]FREQuency:ARM[:STARt]:SOURce", "FREQ:ARM:STOP:SOUR", std::nullopt},
      {"CALCulate2:LIMit:STATe", "CALC2:LIM:STAT", 1},
      {"CALCulate2:LIMit:STATe", "CALC:LIM:STAT", std::nullopt},
      {"CALCulate[1]:MATH:STATe", "CALC1:MATH:STATE", 1},
      {"CALCulate[1]:MATH:STATe", "CALC3:MATH:STATE", std::nullopt},
      {"INPut#:COUPling", "INP2:COUP", 2},
      {"INPut#:COUPling", "INPUT:COUPLING", 1},
      {"SYSTem:ERRor[:NEXT]", "SYST:ERR", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.header);
    const auto header = ParseMnemonicPath(c.header);
    // Makes sure that a nullopt from Match means a mismatch and not a header that could not be
    // parsed.
    ASSERT_TRUE(header);
    EXPECT_EQ(HeaderPattern(c.pattern).Match(*header), c.suffix);
  }
}

TEST(NumberFormat, WritesTwelveSignificantDigitsWithSignedExponent) {
  // One digit before the point and eleven after it make twelve. The exponent has at least two
  // digits and grows to three for 1e100, and infinity is still written as a finite number.
  const std::vector<std::pair<double, const char*>> cases = {
      {1.00000000012e7, "+1.00000000012E+07"},
      {-1.5e3, "-1.50000000000E+03"},
      {0.0, "+0.00000000000E+00"},
      {2.5e-9, "+2.50000000000E-09"},
      {1e100, "+1.00000000000E+100"},
      {std::numeric_limits<double>::infinity(), "+9.91000000000E+37"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatReal(value), text);
  EXPECT_EQ(FormatInteger(32), "+32");
  EXPECT_EQ(FormatInteger(-4), "-4");
}

TEST(NumberFormat, ReadsSuffixMultipliersTheWaySCPIDoes) {
  // The meaning of M depends on the unit: milli for seconds, whatever the case, but mega for hertz
  // and ohms; MA is mega too. A suffix of the wrong unit or with an unknown multiplier has no
  // factor.
  const std::vector<std::tuple<const char*, Unit, std::optional<double>>> cases = {
      {"", Unit::Hertz, 1.0},        {"HZ", Unit::Hertz, 1.0},     {"uHZ", Unit::Hertz, 1e-6},
      {"KHZ", Unit::Hertz, 1e3},     {"MHZ", Unit::Hertz, 1e6},    {"MAHZ", Unit::Hertz, 1e6},
      {"mS", Unit::Second, 1e-3},    {"MS", Unit::Second, 1e-3},   {"nS", Unit::Second, 1e-9},
      {"MOHM", Unit::Ohm, 1e6},      {"KDeg", Unit::None, 1e3},    {"uS", Unit::None, 1e-6},
      {"V", Unit::Hertz, std::nullopt}, {"QHZ", Unit::Hertz, std::nullopt},
  };
  for (const auto& [suffix, unit, expected] : cases) {
    SCOPED_TRACE(suffix);
    const auto factor = SuffixMultiplier(suffix, unit);
    // Presence is compared first, so that the values are dereferenced only when both exist.
    ASSERT_EQ(factor.has_value(), expected.has_value());
    if (factor) {
      EXPECT_DOUBLE_EQ(*factor, *expected);
    }
  }
}

}  // namespace
}  // namespace sim
