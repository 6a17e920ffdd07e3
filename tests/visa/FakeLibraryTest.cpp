#include <gtest/gtest.h>

#include <array>
#include <string>

#include "visa/testing/FakeLibrary.h"

namespace visa::testing {
namespace {

TEST(FakeLibrary, AnswersFromItsScriptAndLogsEveryCall) {
  FakeLibrary fake;
  fake.ExpectFind("GPIB[0-9]*::?*INSTR", {"GPIB0::5::INSTR", "GPIB0::22::INSTR"});
  const ViSession counter = fake.SessionFor("GPIB0::22::INSTR");
  fake.OnRead(counter, std::string(70, '1') + "\n");

  ViSession rm = VI_NULL;
  ASSERT_EQ(fake.viOpenDefaultRM(&rm), VI_SUCCESS);
  ViFindList list = VI_NULL;
  ViUInt32 count = 0;
  std::array<ViChar, VI_FIND_BUFLEN> name{};
  ASSERT_EQ(fake.viFindRsrc(rm, "GPIB[0-9]*::?*INSTR", &list, &count, name.data()), VI_SUCCESS);
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(fake.viFindNext(list, name.data()), VI_SUCCESS);
  EXPECT_STREQ(name.data(), "GPIB0::22::INSTR");
  EXPECT_EQ(fake.viFindRsrc(rm, "USB?*", &list, &count, name.data()), VI_ERROR_RSRC_NFOUND);

  ViSession vi = VI_NULL;
  ASSERT_EQ(fake.viOpen(rm, "GPIB0::22::INSTR", VI_NULL, VI_NULL, &vi), VI_SUCCESS);
  EXPECT_EQ(vi, counter);
  const char command[] = "syst:comm:rlst loc";
  ViUInt32 written = 0;
  ASSERT_EQ(fake.viWrite(vi, reinterpret_cast<const ViByte*>(command), sizeof command, &written),
            VI_SUCCESS);
  EXPECT_EQ(written, 19u);
  EXPECT_EQ(fake.WrittenTo(vi), (std::vector<std::string>{std::string(command, 19)}));

  // A 71-byte answer read with count 64: the count fills first, the rest follows.
  std::array<ViByte, 64> buffer{};
  ViUInt32 returned = 0;
  EXPECT_EQ(fake.viRead(vi, buffer.data(), 64, &returned), VI_SUCCESS_MAX_CNT);
  EXPECT_EQ(returned, 64u);
  EXPECT_EQ(fake.viRead(vi, buffer.data(), 64, &returned), VI_SUCCESS);
  EXPECT_EQ(returned, 7u);
  EXPECT_EQ(fake.viRead(vi, buffer.data(), 64, &returned), VI_ERROR_TMO);
  EXPECT_EQ(returned, 0u);

  const auto reads = fake.CallsTo("viRead");
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].count, 64u);
  EXPECT_EQ(reads[1].text, "111111\n");
  EXPECT_EQ(reads[2].status, VI_ERROR_TMO);
}

TEST(FakeLibrary, KeepsAttributesAndHandleRules) {
  FakeLibrary fake;
  fake.FailOpen("USB0::0x1FBB::0x0F0A::S1::INSTR", VI_ERROR_RSRC_BUSY);
  ViSession rm = VI_NULL;
  ASSERT_EQ(fake.viOpenDefaultRM(&rm), VI_SUCCESS);
  ViSession vi = VI_NULL;
  EXPECT_EQ(fake.viOpen(rm, "USB0::0x1FBB::0x0F0A::S1::INSTR", VI_NULL, VI_NULL, &vi),
            VI_ERROR_RSRC_BUSY);
  ASSERT_EQ(fake.viOpen(rm, "GPIB0::5::INSTR", VI_NULL, VI_NULL, &vi), VI_SUCCESS);
  ASSERT_EQ(fake.viSetAttribute(vi, VI_ATTR_TMO_VALUE, 15000), VI_SUCCESS);
  EXPECT_EQ(fake.AttributeOf(vi, VI_ATTR_TMO_VALUE), ViAttrState{15000});
  ViUInt32 timeout = 0;
  ASSERT_EQ(fake.viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
  EXPECT_EQ(timeout, 15000u);

  fake.SetStatus("viGpibControlREN", VI_ERROR_NLISTENERS);
  EXPECT_EQ(fake.viGpibControlREN(vi, VI_GPIB_REN_ADDRESS_GTL), VI_ERROR_NLISTENERS);
  EXPECT_EQ(fake.CallsTo("viGpibControlREN").front().value, VI_GPIB_REN_ADDRESS_GTL);

  ASSERT_EQ(fake.viClose(rm), VI_SUCCESS);
  EXPECT_FALSE(fake.IsOpen(vi));
  EXPECT_EQ(fake.viClear(vi), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(fake.viClose(VI_NULL), VI_WARN_NULL_OBJECT);
}

}  // namespace
}  // namespace visa::testing
