#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "ScriptedPeer.h"
#include "system/Clock.h"
#include "visa/BuiltinLibrary.h"
#include "visa/SocketBackend.h"

namespace visa {
namespace {

using testing::ScriptedPeer;

constexpr const char* kIdentity = "ZORVELIN,Q3850C,Q3850000001,1.02\n";

struct ReadResult {
  ViStatus status;
  std::string bytes;
};

class SocketSessionTest : public ::testing::Test {
 protected:
  void Start(std::map<std::string, std::string> replies) {
    m_peer = std::make_unique<ScriptedPeer>(std::move(replies));
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<SocketBackend>(
        std::vector<std::string>{m_peer->Resource()}, m_clock));
    m_library = std::make_unique<BuiltinLibrary>(std::move(backends));
    ASSERT_EQ(m_library->viOpenDefaultRM(&m_rm), VI_SUCCESS);
  }

  ViSession Open() {
    ViSession vi = VI_NULL;
    EXPECT_EQ(m_library->viOpen(m_rm, m_peer->Resource().c_str(), VI_NULL, VI_NULL, &vi),
              VI_SUCCESS);
    return vi;
  }

  ViStatus Write(ViSession vi, const std::string& text) {
    ViUInt32 written = 0;
    const ViStatus status = m_library->viWrite(
        vi, reinterpret_cast<const ViByte*>(text.data()), static_cast<ViUInt32>(text.size()),
        &written);
    if (status == VI_SUCCESS) {
      EXPECT_EQ(written, text.size());
    }
    return status;
  }

  ReadResult Read(ViSession vi, ViUInt32 count) {
    std::string buffer(count, '\0');
    ViUInt32 returned = 0;
    const ViStatus status =
        m_library->viRead(vi, reinterpret_cast<ViByte*>(buffer.data()), count, &returned);
    buffer.resize(returned);
    return {status, buffer};
  }

  void EnableLineEnd(ViSession vi) {
    ASSERT_EQ(m_library->viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  }

  sys::RealClock m_clock;
  std::unique_ptr<ScriptedPeer> m_peer;
  std::unique_ptr<BuiltinLibrary> m_library;
  ViSession m_rm = VI_NULL;
};

TEST_F(SocketSessionTest, IdentifiesOverLoopback) {
  Start({{"*IDN?", kIdentity}});
  const ViSession vi = Open();
  EnableLineEnd(vi);
  ASSERT_EQ(Write(vi, "*IDN?\n"), VI_SUCCESS);
  const ReadResult answer = Read(vi, 256);
  EXPECT_EQ(answer.status, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(answer.bytes, kIdentity);
  EXPECT_EQ(m_peer->Received(), std::vector<std::string>{"*IDN?"});
}

TEST_F(SocketSessionTest, FindListsTheConfiguredSocket) {
  Start({});
  ViFindList list = VI_NULL;
  ViUInt32 count = 0;
  std::array<ViChar, VI_FIND_BUFLEN> first{};
  ASSERT_EQ(m_library->viFindRsrc(m_rm, "TCPIP?*", &list, &count, first.data()), VI_SUCCESS);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::string(first.data()), m_peer->Resource());
  EXPECT_EQ(m_library->viFindNext(list, first.data()), VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(m_library->viFindRsrc(m_rm, "GPIB?*", &list, &count, first.data()),
            VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(count, 0u);
}

TEST_F(SocketSessionTest, LongAnswerFillsTheCountThenTheRestFollows) {
  const std::string longAnswer = std::string(100, '7') + "\n";
  Start({{"calc:data?", longAnswer}});
  const ViSession vi = Open();
  EnableLineEnd(vi);
  ASSERT_EQ(Write(vi, "calc:data?\n"), VI_SUCCESS);
  const ReadResult first = Read(vi, 64);
  EXPECT_EQ(first.status, VI_SUCCESS_MAX_CNT);
  EXPECT_EQ(first.bytes, longAnswer.substr(0, 64));
  const ReadResult rest = Read(vi, 64);
  EXPECT_EQ(rest.status, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(rest.bytes, longAnswer.substr(64));
}

TEST_F(SocketSessionTest, WithoutTermCharAReadEndsOnlyOnCountOrTimeOut) {
  // A raw socket has no END: with the default attributes the read cannot know the answer
  // is complete, and returns it with the time-out status.
  Start({{"*IDN?", kIdentity}});
  const ViSession vi = Open();
  ASSERT_EQ(m_library->viSetAttribute(vi, VI_ATTR_TMO_VALUE, 200), VI_SUCCESS);
  ASSERT_EQ(Write(vi, "*IDN?\n"), VI_SUCCESS);
  const ReadResult answer = Read(vi, 256);
  EXPECT_EQ(answer.status, VI_ERROR_TMO);
  EXPECT_EQ(answer.bytes, kIdentity);
}

TEST_F(SocketSessionTest, SilentInstrumentTimesOutWithNoBytes) {
  Start({});
  const ViSession vi = Open();
  EnableLineEnd(vi);
  ASSERT_EQ(m_library->viSetAttribute(vi, VI_ATTR_TMO_VALUE, 300), VI_SUCCESS);
  ASSERT_EQ(Write(vi, "fetch?\n"), VI_SUCCESS);
  const auto start = std::chrono::steady_clock::now();
  const ReadResult answer = Read(vi, 64);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer.status, VI_ERROR_TMO);
  EXPECT_TRUE(answer.bytes.empty());
  EXPECT_GE(waited, std::chrono::milliseconds(290));  // it did wait for the time-out
}

TEST_F(SocketSessionTest, PeerClosingMidSessionGivesConnectionLost) {
  Start({{"*IDN?", kIdentity}, {"bye", ScriptedPeer::kCloseConnection}});
  const ViSession vi = Open();
  EnableLineEnd(vi);
  ASSERT_EQ(Write(vi, "*IDN?\n"), VI_SUCCESS);
  ASSERT_EQ(Read(vi, 256).status, VI_SUCCESS_TERM_CHAR);
  ASSERT_EQ(Write(vi, "bye\n"), VI_SUCCESS);
  EXPECT_EQ(Read(vi, 256).status, VI_ERROR_CONN_LOST);
  // The session stays broken rather than pretending to work.
  EXPECT_EQ(Write(vi, "*IDN?\n"), VI_ERROR_CONN_LOST);
  EXPECT_EQ(Read(vi, 256).status, VI_ERROR_CONN_LOST);
  EXPECT_EQ(m_library->viClose(vi), VI_SUCCESS);
}

TEST_F(SocketSessionTest, ClearDropsAnUnreadAnswer) {
  Start({{"*IDN?", kIdentity}, {"fetch?", "+1.00000000012E+07\n"}});
  const ViSession vi = Open();
  EnableLineEnd(vi);
  ASSERT_EQ(Write(vi, "*IDN?\n"), VI_SUCCESS);
  ASSERT_EQ(Read(vi, 8).status, VI_SUCCESS_MAX_CNT);  // leaves most of the answer unread
  ASSERT_EQ(m_library->viClear(vi), VI_SUCCESS);
  ASSERT_EQ(Write(vi, "fetch?\n"), VI_SUCCESS);
  const ReadResult answer = Read(vi, 64);
  EXPECT_EQ(answer.status, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(answer.bytes, "+1.00000000012E+07\n");
}

TEST_F(SocketSessionTest, GpibOnlyOperationsAreNotSupportedOnASocket) {
  Start({});
  const ViSession vi = Open();
  EXPECT_EQ(m_library->viGpibControlREN(vi, VI_GPIB_REN_ADDRESS_GTL), VI_ERROR_NSUP_OPER);
}

TEST(SocketOpen, RefusedConnectionMeansResourceNotFound) {
  // Take a free port and close it again, so nothing listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  const std::string resource =
      "TCPIP0::127.0.0.1::" + std::to_string(ntohs(address.sin_port)) + "::SOCKET";

  sys::RealClock clock;
  std::vector<std::unique_ptr<Backend>> backends;
  backends.push_back(std::make_unique<SocketBackend>(std::vector<std::string>{}, clock));
  BuiltinLibrary library(std::move(backends));
  ViSession rm = VI_NULL;
  ASSERT_EQ(library.viOpenDefaultRM(&rm), VI_SUCCESS);
  ViSession vi = 123;
  EXPECT_EQ(library.viOpen(rm, resource.c_str(), VI_NULL, 1000, &vi), VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(vi, VI_NULL);
}

}  // namespace
}  // namespace visa
