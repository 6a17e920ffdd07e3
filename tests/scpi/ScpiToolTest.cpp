#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScpiOptions.h"
#include "ScpiTool.h"
#include "system/Clock.h"
#include "visa/Configuration.h"
#include "visa/testing/FakeLibrary.h"

namespace scpi {
namespace {

using namespace std::chrono_literals;
using visa::testing::FakeLibrary;

struct OptionCase {
  std::vector<std::string> arguments;
  bool valid;
};

class ParseOptionsCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ParseOptionsCases, AcceptsOnlyWellFormedCommandLines) {
  std::string error;
  const auto options = ParseOptions(GetParam().arguments, error);
  EXPECT_EQ(options.has_value(), GetParam().valid) << error;
  EXPECT_EQ(error.empty(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsCases,
    ::testing::Values(OptionCase{{"--help"}, true}, OptionCase{{"-l"}, true},
                      OptionCase{{"-l", "GPIB?*", "-q", "*IDN?"}, true},
                      OptionCase{{"-l", "-q", "*IDN?"}, true},
                      OptionCase{{"-r", "GPIB0::5::INSTR", "-w", "INIT", "-q", "fetch?", "-n",
                                  "5", "-i", "100", "-t", "15000", "--raw"},
                                 true},
                      OptionCase{{}, false}, OptionCase{{"-r", "GPIB0::5::INSTR"}, false},
                      OptionCase{{"-q"}, false}, OptionCase{{"-q", "x", "-n", "many"}, false},
                      OptionCase{{"-q", "x", "-t", "-5"}, false},
                      OptionCase{{"-q", "x", "-t", "99999999999"}, false},
                      OptionCase{{"--bogus"}, false}));

TEST(ParseOptions, KeepsStepsInOrder) {
  std::string error;
  const auto options =
      ParseOptions({"-w", "conf:freq", "-q", "read?", "-n", "3", "-l", "USB?*"}, error);
  ASSERT_TRUE(options.has_value()) << error;
  ASSERT_EQ(options->steps.size(), 2u);
  EXPECT_EQ(options->steps[0].kind, Step::Kind::Write);
  EXPECT_EQ(options->steps[1].text, "read?");
  EXPECT_EQ(options->repeat, 3u);
  EXPECT_EQ(options->listExpression, "USB?*");
}

class ScpiToolTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments) {
    std::string error;
    const auto options = ParseOptions(arguments, error);
    EXPECT_TRUE(options.has_value()) << error;
    return RunTool(*options, m_fake, m_clock, m_out, m_err);
  }

  FakeLibrary m_fake;
  sys::ManualClock m_clock;
  std::ostringstream m_out;
  std::ostringstream m_err;
};

TEST_F(ScpiToolTest, ListsInstrumentsAndSockets) {
  m_fake.ExpectFind("?*INSTR", {"USB0::0x1FBB::0x0F0A::Q3850000001::INSTR", "GPIB0::5::INSTR"});
  m_fake.ExpectFind("TCPIP?*SOCKET", {"TCPIP0::127.0.0.1::5025::SOCKET"});
  EXPECT_EQ(Run({"--list"}), kExitOk);
  EXPECT_EQ(m_out.str(),
            "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR\nGPIB0::5::INSTR\n"
            "TCPIP0::127.0.0.1::5025::SOCKET\n");
  // Every find list and the manager are closed again.
  EXPECT_EQ(m_fake.CallsTo("viClose").size(), 3u);
}

TEST_F(ScpiToolTest, ListingNothingAndBadExpressionsHaveTheirOwnExitCodes) {
  EXPECT_EQ(Run({"--list", "GPIB?*"}), kExitNotFound);
  m_fake.FailFind("GPIB[", VI_ERROR_INV_EXPR);
  EXPECT_EQ(Run({"--list", "GPIB["}), kExitUsage);
  EXPECT_NE(m_err.str().find("VI_ERROR_INV_EXPR"), std::string::npos) << m_err.str();
}

TEST_F(ScpiToolTest, RepeatsAQueryWithItsInterval) {
  const ViSession vi = m_fake.SessionFor("GPIB0::5::INSTR");
  m_fake.OnRead(vi, "+1.00000000012E+07\n");
  m_fake.OnRead(vi, "+1.00000000013E+07\n");
  m_fake.OnRead(vi, "+1.00000000014E+07\n");
  const auto start = m_clock.Now();
  EXPECT_EQ(Run({"-r", "GPIB0::5::INSTR", "-w", "INIT:CONT ON", "-q", "fetch?", "-n", "3", "-i",
                 "250", "-t", "15000"}),
            kExitOk);
  EXPECT_EQ(m_out.str(), "+1.00000000012E+07\n+1.00000000013E+07\n+1.00000000014E+07\n");
  EXPECT_EQ(m_fake.WrittenTo(vi),
            (std::vector<std::string>{"INIT:CONT ON\n", "fetch?\n", "fetch?\n", "fetch?\n"}));
  EXPECT_EQ(m_fake.AttributeOf(vi, VI_ATTR_TMO_VALUE), ViAttrState{15000});
  EXPECT_EQ(m_clock.Now() - start, 500ms);
}

TEST_F(ScpiToolTest, JoinsAnAnswerLongerThanOneRead) {
  const ViSession vi = m_fake.SessionFor("GPIB0::5::INSTR");
  const std::string longAnswer(10000, '5');
  m_fake.OnRead(vi, longAnswer + "\n");
  EXPECT_EQ(Run({"-r", "GPIB0::5::INSTR", "-q", "calc:data?", "--raw"}), kExitOk);
  EXPECT_EQ(m_out.str(), longAnswer + "\n");
  EXPECT_EQ(m_fake.WrittenTo(vi), std::vector<std::string>{"calc:data?"});
  EXPECT_EQ(m_fake.CallsTo("viRead").size(), 3u);
}

TEST_F(ScpiToolTest, SocketSessionsEndReadsAtTheLineFeed) {
  const std::string socket = "TCPIP0::127.0.0.1::5025::SOCKET";
  const ViSession vi = m_fake.SessionFor(socket);
  m_fake.OnRead(vi, "ZORVELIN,Q3850C,Q3850000001,1.02\n");
  EXPECT_EQ(Run({"-r", socket, "-q", "*IDN?"}), kExitOk);
  EXPECT_EQ(m_fake.AttributeOf(vi, VI_ATTR_TERMCHAR_EN), ViAttrState{VI_TRUE});
}

TEST_F(ScpiToolTest, TimeOutIsReportedWithItsDescription) {
  m_fake.ExpectFind("?*INSTR", {"GPIB0::5::INSTR"});
  EXPECT_EQ(Run({"-q", "fetch?"}), kExitVisaError);  // first instrument found, never answers
  EXPECT_NE(m_err.str().find("no answer to \"fetch?\": VI_ERROR_TMO"), std::string::npos)
      << m_err.str();
  EXPECT_TRUE(m_out.str().empty());
}

TEST_F(ScpiToolTest, FailuresBeforeAnyIo) {
  EXPECT_EQ(Run({"-q", "*IDN?"}), kExitNotFound);  // nothing listed at all
  m_fake.FailOpen("GPIB0::9::INSTR", VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(Run({"-r", "GPIB0::9::INSTR", "-q", "*IDN?"}), kExitVisaError);
  EXPECT_NE(m_err.str().find("cannot open GPIB0::9::INSTR: VI_ERROR_RSRC_NFOUND"),
            std::string::npos)
      << m_err.str();
  m_fake.FailOpenDefaultRM(VI_ERROR_SYSTEM_ERROR);
  EXPECT_EQ(Run({"--list"}), kExitVisaError);
}

TEST(ScpiToolOnSimulatedCounter, QueriesTheBuiltInCounter) {
  visa::LibraryConfiguration configuration;
  configuration.simulatedResources = {"USB0::0x1FBB::0x0F0A::Q3850000007::INSTR"};
  const auto library = visa::OpenLibrary(configuration);
  ASSERT_NE(library, nullptr);
  sys::ManualClock clock;
  std::ostringstream out;
  std::ostringstream err;
  std::string error;
  const auto options = ParseOptions({"-q", "*IDN?"}, error);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(RunTool(*options, *library, clock, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), "ZORVELIN,Q3850C,Q3850000007,1.02\n");
}

}  // namespace
}  // namespace scpi
