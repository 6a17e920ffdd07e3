#include <gtest/gtest.h>

#include "visa/ResourceName.h"

namespace visa {
namespace {

struct NameCase {
  const char* text;
  const char* canonical;  // nullptr: the text must be rejected
};

class ResourceNameParse : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResourceNameParse, GivesTheCanonicalSpelling) {
  const NameCase& test = GetParam();
  const auto name = ParseResourceName(test.text);
  if (test.canonical == nullptr) {
    EXPECT_FALSE(name.has_value()) << test.text;
    return;
  }
  ASSERT_TRUE(name.has_value()) << test.text;
  EXPECT_EQ(name->Canonical(), test.canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResourceNameParse,
    ::testing::Values(
        NameCase{"GPIB0::5::INSTR", "GPIB0::5::INSTR"},
        NameCase{"gpib::5", "GPIB0::5::INSTR"},
        NameCase{"GPIB2::22::3::INSTR", "GPIB2::22::3::INSTR"},
        NameCase{"GPIB::1::0", "GPIB0::1::0::INSTR"},
        NameCase{"GPIB1::INTFC", "GPIB1::INTFC"},
        NameCase{"GPIB0::31::INSTR", nullptr},
        NameCase{"GPIB0::5::31::INSTR", nullptr},
        NameCase{"GPIB0::x::INSTR", nullptr},
        NameCase{"GPIB0::5::1::2::INSTR", nullptr},
        NameCase{"USB0::0x1FBB::0x0F0A::Q3850000001::INSTR",
                 "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR"},
        NameCase{"usb::8123::3850::Q3850000001", "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR"},
        NameCase{"USB1::0x1fbb::3850::S1::0::INSTR", "USB1::0x1FBB::0x0F0A::S1::0::INSTR"},
        NameCase{"USB0::0x1FBB::0x0F0A::S1::RAW", "USB0::0x1FBB::0x0F0A::S1::RAW"},
        NameCase{"USB0::0x10000::0x0F0A::S1::INSTR", nullptr},
        NameCase{"USB0::0x1FBB::0x0F0A::INSTR", nullptr},
        NameCase{"USB0::0x1FBB::0x0F0A", nullptr},
        NameCase{"TCPIP0::127.0.0.1::5025::SOCKET", "TCPIP0::127.0.0.1::5025::SOCKET"},
        NameCase{"tcpip::localhost::0x13A1::socket", "TCPIP0::localhost::5025::SOCKET"},
        NameCase{"TCPIP0::127.0.0.1::0::SOCKET", nullptr},
        NameCase{"TCPIP0::127.0.0.1::70000::SOCKET", nullptr},
        NameCase{"TCPIP::10.0.0.2", "TCPIP0::10.0.0.2::inst0::INSTR"},
        NameCase{"TCPIP0::10.0.0.2::gpib0,5::INSTR", "TCPIP0::10.0.0.2::gpib0,5::INSTR"},
        NameCase{"ASRL3::INSTR", "ASRL3::INSTR"},
        NameCase{"GPIB-VXI0::8::INSTR", nullptr},
        NameCase{"visa://host/GPIB0::5::INSTR", nullptr},
        NameCase{"", nullptr},
        NameCase{"TCPIP0::host::dev:::INSTR", nullptr},
        NameCase{"GPIB0:::5::INSTR", nullptr},
        NameCase{"GPIB99999999::5::INSTR", nullptr}));

TEST(ResourceName, TellsAttributesFromTheName) {
  const auto usb = ParseResourceName("USB2::8123::0x0F0A::Q3850000001::INSTR");
  ASSERT_TRUE(usb.has_value());
  EXPECT_EQ(NameAttribute(*usb, VI_ATTR_MANF_ID), AttributeValue{std::int64_t{0x1FBB}});
  EXPECT_EQ(NameAttribute(*usb, VI_ATTR_MODEL_CODE), AttributeValue{std::int64_t{0x0F0A}});
  EXPECT_EQ(NameAttribute(*usb, VI_ATTR_INTF_NUM), AttributeValue{std::int64_t{2}});
  EXPECT_EQ(NameAttribute(*usb, VI_ATTR_USB_SERIAL_NUM), AttributeValue{"Q3850000001"});
  EXPECT_FALSE(NameAttribute(*usb, VI_ATTR_GPIB_PRIMARY_ADDR).has_value());

  const auto gpib = ParseResourceName("GPIB0::22::INSTR");
  ASSERT_TRUE(gpib.has_value());
  EXPECT_EQ(NameAttribute(*gpib, VI_ATTR_GPIB_PRIMARY_ADDR), AttributeValue{std::int64_t{22}});
  EXPECT_EQ(NameAttribute(*gpib, VI_ATTR_GPIB_SECONDARY_ADDR),
            AttributeValue{std::int64_t{VI_NO_SEC_ADDR}});
  EXPECT_EQ(NameAttribute(*gpib, VI_ATTR_INTF_TYPE), AttributeValue{std::int64_t{VI_INTF_GPIB}});
}

}  // namespace
}  // namespace visa
