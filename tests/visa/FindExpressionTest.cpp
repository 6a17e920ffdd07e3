#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visa/FindExpression.h"

namespace visa {
namespace {

// The candidate list a resource manager might hold: hex and decimal USB spellings, boards
// with one and two digits, secondary addresses, interface and socket resources.
const std::vector<std::string> kCandidates{
    "USB0::0x1FBB::0x0F0A::S12345::INSTR",     // A
    "USB0::0x1FBB::0x0F0A::S12345::0::INSTR",  // B
    "USB0::8123::3850::S12345::0::INSTR",      // C: same ids in decimal
    "usb1::0x1fbb::0x0f0a::S99::INSTR",        // D
    "USB0::0x1FBB::0x0F0B::S77::INSTR",        // E: other product
    "GPIB0::10::INSTR",                        // F
    "GPIB1::3::5::INSTR",                      // G
    "GPIB12::8::INSTR",                        // H
    "GPIB0::INTFC",                            // I
    "GPIB-VXI0::8::INSTR",                     // J
    "TCPIP0::192.168.1.20::inst0::INSTR",      // K
    "TCPIP0::192.168.1.20::5025::SOCKET",      // L
    "ASRL1::INSTR",                            // M
    "ASRL11::INSTR",                           // N
    "USB3::8123::3850::Q3850000002::INSTR",    // O: decimal, board 3
};

struct MatchCase {
  const char* expression;
  std::string expected;  // letters of the candidates that match, in order
};

std::string MatchingLetters(const FindExpression& expression) {
  std::string letters;
  for (std::size_t i = 0; i < kCandidates.size(); ++i) {
    if (expression.Matches(kCandidates[i])) {
      letters += static_cast<char>('A' + i);
    }
  }
  return letters;
}

class FindExpressionMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindExpressionMatch, SelectsExactlyTheExpectedResources) {
  const MatchCase& test = GetParam();
  const auto expression = FindExpression::Parse(test.expression);
  ASSERT_TRUE(expression.has_value()) << test.expression;
  EXPECT_EQ(MatchingLetters(*expression), test.expected) << test.expression;
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, FindExpressionMatch,
    ::testing::Values(
        // The searches the front panel and the logging server make.
        MatchCase{"GPIB[0-9]*::?*INSTR", "FGH"},
        MatchCase{"USB[0-9]*::0x1FBB::0x0F0A::?*INSTR", "ABD"},
        MatchCase{"USB[0-9]*::8123::3850::?*INSTR", "CO"},
        MatchCase{"GPIB?*", "FGHIJ"},
        MatchCase{"TCPIP?*", "KL"},
        MatchCase{"USB[0-9]::0x1FBB::0x0F0A::?*INSTR", "ABD"},
        // Board numbers: exactly one digit, none but 0, any.
        MatchCase{"GPIB[0-9]::?*INSTR", "FG"},
        MatchCase{"GPIB[^0]::?*INSTR", "G"},
        MatchCase{"GPIB12::?*", "H"},
        // Grammar.
        MatchCase{"?*::INSTR", "ABCDEFGHJKMNO"},
        MatchCase{"?*", "ABCDEFGHIJKLMNO"},
        MatchCase{"TCPIP?*SOCKET", "L"},
        MatchCase{"(GPIB|USB)?*INSTR", "ABCDEFGHJO"},
        MatchCase{"ASRL1+::INSTR", "MN"},
        MatchCase{"gpib0::10::instr", "F"},
        MatchCase{"TCPIP0::192.168.1.20::?*", "KL"},
        MatchCase{"TCPIP0::192\\.168\\.1\\.20::5025::SOCKET", "L"},
        // The whole name must match: a prefix is not enough.
        MatchCase{"GPIB0::1", ""},
        MatchCase{"GPIB0::10", ""},
        // '.' is a literal character, not "any": this must not match 192x168.
        MatchCase{"TCPIP0::192.168.1.2?::?*", "KL"},
        MatchCase{"TCPIP0::192x168?*", ""},
        // Attribute conditions compare numbers, whatever the spelling of the name.
        MatchCase{"USB?*INSTR{VI_ATTR_MANF_ID == 0x1FBB && VI_ATTR_MODEL_CODE == 0x0F0A}",
                  "ABCDO"},
        MatchCase{"USB?*{VI_ATTR_MANF_ID == 8123 && VI_ATTR_USB_SERIAL_NUM == \"S99\"}", "D"},
        MatchCase{"GPIB[0-9]*::?*INSTR{VI_ATTR_GPIB_SECONDARY_ADDR != 0xFFFF}", "G"},
        MatchCase{"GPIB?*INSTR{VI_ATTR_GPIB_PRIMARY_ADDR > 3 && VI_ATTR_GPIB_PRIMARY_ADDR <= 10}",
                  "FH"},
        MatchCase{"?*{VI_ATTR_INTF_NUM >= 1 && !(VI_ATTR_INTF_TYPE == 1)}", "DMNO"},
        MatchCase{"?*{VI_ATTR_TCPIP_PORT == 5025 || VI_ATTR_GPIB_PRIMARY_ADDR == 8}", "HL"},
        // An attribute the resource does not have makes the comparison false.
        MatchCase{"?*{VI_ATTR_MANF_ID != 1}", "ABCDEO"}));

TEST(FindExpression, RejectsMalformedExpressions) {
  for (const char* bad :
       {"(GPIB", "GPIB)", "[0-9", "GPIB[]", "GPIB[^]", "[9-0]", "*GPIB", "GPIB**", "(*)",
        "GPIB\\", "GPIB{", "GPIB{VI_ATTR_MANF_ID}",
        "USB?*{VI_ATTR_NO_SUCH == 1}", "USB?*{VI_ATTR_MANF_ID == }",
        "USB?*{VI_ATTR_MANF_ID == 1 &&}", "USB?*{(VI_ATTR_MANF_ID == 1}",
        "USB?*{VI_ATTR_USB_SERIAL_NUM == \"open}"}) {
    EXPECT_FALSE(FindExpression::Parse(bad).has_value()) << bad;
  }
}

TEST(FindExpression, NestedAndStackedRepeatsStillMatchInLinearTime) {
  // Patterns that make a backtracking matcher run for ages on a name they do not match.
  const std::string name(250, 'a');
  for (const char* pattern : {"?*?*?*?*?*?*?*?*?*?*?*?*Z", "(?*)*Z", "((a+)+)+Z", "(a|a?)+Z"}) {
    const auto expression = FindExpression::Parse(pattern);
    ASSERT_TRUE(expression.has_value()) << pattern;
    EXPECT_FALSE(expression->Matches(name)) << pattern;
    EXPECT_TRUE(expression->Matches(name + "z")) << pattern;
  }
}

TEST(FindExpression, ListsTakeRangesEscapesAndLetterCase) {
  const auto expression = FindExpression::Parse("GPIB[0-9]::[a-c\\]x-]*::INSTR");
  ASSERT_TRUE(expression.has_value());
  EXPECT_TRUE(expression->Matches("GPIB0::AB]-X::INSTR"));
  EXPECT_TRUE(expression->Matches("gpib3::::instr"));
  EXPECT_FALSE(expression->Matches("GPIB3::d::INSTR"));
}

TEST(FindExpression, BoundsHostileInput) {
  EXPECT_FALSE(FindExpression::Parse(std::string(5000, '?')).has_value());
  const std::string deep = "?*{" + std::string(200, '(') + "VI_ATTR_INTF_NUM == 0" +
                           std::string(200, ')') + "}";
  EXPECT_FALSE(FindExpression::Parse(deep).has_value());
  const std::string nested = "?*{" + std::string(10, '!') + "VI_ATTR_INTF_NUM == 1}";
  const auto parsed = FindExpression::Parse(nested);
  ASSERT_TRUE(parsed.has_value());
  // Ten negations cancel out.
  EXPECT_TRUE(parsed->Matches("GPIB1::1::INSTR"));
  EXPECT_FALSE(parsed->Matches("GPIB0::1::INSTR"));
}

}  // namespace
}  // namespace visa
