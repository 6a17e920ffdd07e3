#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>

#include "system/Clock.h"
#include "visa/BuiltinLibrary.h"
#include "visa/SocketBackend.h"

namespace visa {
namespace {

// The simulator program, started as a separate process that serves one counter on a
// loopback socket; killed when the test ends however it ends.
class SimServerProcess {
 public:
  SimServerProcess() {
    std::array<int, 2> pipeEnds{};
    if (::pipe2(pipeEnds.data(), O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::array<char*, 4> argv{const_cast<char*>(Q3850C_SIM_PATH), const_cast<char*>("--port"),
                              const_cast<char*>("0"), nullptr};
    if (::posix_spawn(&m_pid, Q3850C_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
  }

  ~SimServerProcess() {
    Kill();
    if (m_output >= 0) {
      ::close(m_output);
    }
  }

  // The resource name of the first "<resource name> <port>" line, within 10 s.
  std::string ReadResource() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_pid > 0 && text.find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd entry{m_output, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) {
        continue;
      }
      std::array<char, 256> chunk{};
      const ssize_t got = ::read(m_output, chunk.data(), chunk.size());
      if (got <= 0) {
        break;
      }
      text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return text.substr(0, text.find(' '));
  }

  void Kill() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
  }

 private:
  pid_t m_pid = -1;
  int m_output = -1;
};

class EndToEnd : public ::testing::Test {
 protected:
  ViStatus Write(const std::string& text) {
    ViUInt32 written = 0;
    return m_library->viWrite(m_vi, reinterpret_cast<const ViByte*>(text.data()),
                              static_cast<ViUInt32>(text.size()), &written);
  }

  ViStatus Query(const std::string& text, std::string& answer) {
    answer.clear();
    const ViStatus written = Write(text);
    if (written < VI_SUCCESS) {
      return written;
    }
    std::array<ViByte, 64> buffer{};
    ViUInt32 returned = 0;
    const ViStatus status = m_library->viRead(m_vi, buffer.data(), buffer.size(), &returned);
    answer.assign(reinterpret_cast<const char*>(buffer.data()), returned);
    return status;
  }

  sys::RealClock m_clock;
  std::unique_ptr<BuiltinLibrary> m_library;
  ViSession m_vi = VI_NULL;
};

TEST_F(EndToEnd, MeasuresWithTheSimulatorProgramAndSeesItDie) {
  SimServerProcess server;
  const std::string resource = server.ReadResource();
  ASSERT_EQ(resource.rfind("TCPIP", 0), 0u) << "no resource line from the simulator";

  std::vector<std::unique_ptr<Backend>> backends;
  backends.push_back(
      std::make_unique<SocketBackend>(std::vector<std::string>{resource}, m_clock));
  m_library = std::make_unique<BuiltinLibrary>(std::move(backends));
  ViSession rm = VI_NULL;
  ASSERT_EQ(m_library->viOpenDefaultRM(&rm), VI_SUCCESS);
  ViFindList list = VI_NULL;
  ViUInt32 count = 0;
  std::array<ViChar, VI_FIND_BUFLEN> found{};
  ASSERT_EQ(m_library->viFindRsrc(rm, "TCPIP?*SOCKET", &list, &count, found.data()), VI_SUCCESS);
  ASSERT_EQ(m_library->viOpen(rm, found.data(), VI_NULL, VI_NULL, &m_vi), VI_SUCCESS);
  ASSERT_EQ(m_library->viSetAttribute(m_vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(m_library->viSetAttribute(m_vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);

  std::string answer;
  ASSERT_EQ(Query("*IDN?\n", answer), VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(answer.rfind("ZORVELIN,Q3850C,", 0), 0u) << answer;

  ASSERT_EQ(Write("CONF:FREQ\n"), VI_SUCCESS);
  ASSERT_EQ(Write("INIT:CONT ON\n"), VI_SUCCESS);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Query("FETC?\n", answer), VI_SUCCESS_TERM_CHAR);
    double reading = 0;
    const char* begin = answer.data() + (answer.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, answer.data() + answer.size() - 1, reading);
    EXPECT_EQ(error, std::errc{}) << answer;
    EXPECT_EQ(end, answer.data() + answer.size() - 1) << answer;
    EXPECT_GT(reading, 0.0) << answer;
  }
  ASSERT_EQ(Query("SYST:ERR?\n", answer), VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(answer.rfind("0,", 0), 0u) << answer;

  server.Kill();
  const ViStatus status = Query("FETC?\n", answer);
  EXPECT_EQ(status, VI_ERROR_CONN_LOST);
  EXPECT_EQ(Query("FETC?\n", answer), VI_ERROR_CONN_LOST);
}

}  // namespace
}  // namespace visa
