/*
 * Checks the text helpers behind the instrument list and the answers: building a row label from an
 * identification answer and a resource name, rewriting decimal USB names in hexadecimal form, and
 * turning received bytes into a string. The functions are called directly with literal input, so
 * no library, session or fixture is involved. The label cases run as a table; the other two
 * helpers have one test each.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontpanel/link/AnswerText.h"
#include "frontpanel/link/InstrumentLabel.h"

namespace frontpanel {
namespace {

struct LabelCase {
  const char* name;
  const char* answer;
  const char* resource;
  const char* label;
};

class BuildInstrumentLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(BuildInstrumentLabelTest, JoinsModelInterfaceAndAddress) {
  EXPECT_EQ(BuildInstrumentLabel(GetParam().answer, GetParam().resource), GetParam().label);
}

// The model needs a comma on both sides: one comma gives "Unknow Model" and none gives "Unknow
// Manufacture". The address part comes from the resource name, without the board number, so
// "GPIB1::3::INSTR" adds "--GPIB--3". If the address is absent, the label ends after the interface
// and its dashes. A USB name with other ids, or another interface, adds nothing to the model.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildInstrumentLabelTest,
    ::testing::Values(
        LabelCase{"GpibPrimary", "ZORVELIN,Q3850C,SN1,1.02\n", "GPIB0::22::INSTR",
                  "Q3850C--GPIB--22"},
        LabelCase{"ModelUpperCased", "zorvelin,q3850c,sn1,1.02\n", "GPIB0::5::INSTR",
                  "Q3850C--GPIB--5"},
        LabelCase{"GpibSecondary", "ZORVELIN,Q3850C,SN1,1.02", "GPIB0::22::5::INSTR",
                  "Q3850C--GPIB--22::5"},
        LabelCase{"SingleComma", "ZORVELIN,Q3850C\n", "GPIB0::22::INSTR",
                  "Unknow Model--GPIB--22"},
        LabelCase{"NoComma", "Q3850C\n", "GPIB1::3::INSTR", "Unknow Manufacture--GPIB--3"},
        LabelCase{"EmptyAnswer", "", "GPIB0::22::INSTR", "Unknow Manufacture--GPIB--22"},
        LabelCase{"UsbHex", "ZORVELIN,Q3850C,Q385000042,1.02\n",
                  "USB0::0x1FBB::0x0F0A::Q385000042::INSTR", "Q3850C--USBTMC--Q385000042"},
        LabelCase{"UsbSerialUpperCased", "ZORVELIN,Q3850C,x,1\n",
                  "USB0::0x1fbb::0x0f0a::q385000042::INSTR", "Q3850C--USBTMC--Q385000042"},
        // Serial numbers differing only in their eleventh character stay apart.
        LabelCase{"UsbLongSerial", "ZORVELIN,Q3850C,Q3850000001,1\n",
                  "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR", "Q3850C--USBTMC--Q3850000001"},
        LabelCase{"UsbDecimal", "ZORVELIN,Q3850C,SN,1\n", "USB0::8123::3850::SN77::INSTR",
                  "Q3850C--USBTMC--SN77"},
        LabelCase{"UsbWithoutProductId", "ZORVELIN,Q3850C,SN,1\n",
                  "USB0::0x1234::0x5678::SN::INSTR", "Q3850C"},
        LabelCase{"UsbProductIdAtEnd", "A,B,C\n", "USB0::0x1FBB::0x0F0A", "B--USBTMC--"},
        LabelCase{"GpibWithoutAddress", "A,B,C\n", "GPIB0::INSTR", "B--GPIB--"},
        LabelCase{"OtherInterface", "A,B,C\n", "TCPIP0::host::5025::SOCKET", "B"}),
    [](const auto& param) { return std::string(param.param.name); });

// Names are judged by their fields, not by searching for the numbers anywhere in the text. The
// result has an upper-case "0X" prefix, and std::nullopt means that the name is not a decimal one
// to rewrite.
TEST(HexFormOfDecimalUsbResource, RewritesOnlyTheCountersDecimalIds) {
  EXPECT_EQ(HexFormOfDecimalUsbResource("USB0::8123::3850::Q385012345::INSTR"),
            "USB0::0X1FBB::0X0F0A::Q385012345::INSTR");
  // The serial is the whole fourth field, whatever its length; the board is kept.
  EXPECT_EQ(HexFormOfDecimalUsbResource("USB2::8123::3850::AB::INSTR"),
            "USB2::0X1FBB::0X0F0A::AB::INSTR");
  // A hexadecimal name whose serial happens to contain both numbers is not decimal.
  EXPECT_EQ(HexFormOfDecimalUsbResource("USB0::0x1FBB::0x0F0A::S8123X3850::INSTR"),
            std::nullopt);
  // The ids match here, but there is no serial field to carry over.
  EXPECT_EQ(HexFormOfDecimalUsbResource("USB0::8123::3850"), std::nullopt);
  // The numbers match too, but the name does not start with a USB interface.
  EXPECT_EQ(HexFormOfDecimalUsbResource("GPIB0::8123::3850::A::INSTR"), std::nullopt);
}

// The result is limited by both the received count and the maximum length, whichever is smaller.
// The sample has 19 bytes, so a maximum of 63 keeps it whole, a count of 3 gives "+1." and a
// maximum of 5 gives "+1.00".
TEST(AnswerText, KeepsTheBytesThatFitWithATerminator) {
  const std::string bytes = "+1.00000000012E+07\n";
  const auto* data = reinterpret_cast<const ViByte*>(bytes.data());
  EXPECT_EQ(AnswerText(data, bytes.size(), 63), bytes);
  EXPECT_EQ(AnswerText(data, 3, 63), "+1.");
  EXPECT_EQ(AnswerText(data, bytes.size(), 5), "+1.00");
  EXPECT_EQ(AnswerText(data, 0, 63), "");
  // The literal is split because "\034" would be read as a single octal escape. The explicit
  // length of 5 keeps the zero byte and what follows it, so the next check shows that the text
  // ends at the first zero.
  const std::string withZero("12\0" "34", 5);
  EXPECT_EQ(AnswerText(reinterpret_cast<const ViByte*>(withZero.data()), 5, 63), "12");
}

}  // namespace
}  // namespace frontpanel
