// The TCP server run in process on loopback, with its loop on a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SocketClient.h"
#include "sim/server/SimServer.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::SocketClient;

constexpr auto kTimeout = 5s;

class RunningServer {
 public:
  explicit RunningServer(ServerOptions options) : m_server(std::move(options), m_clock) {
    m_openError = m_server.Open();
    if (m_openError.empty()) m_thread = std::thread([this] { m_server.Run(m_stop); });
  }
  ~RunningServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  const std::string& OpenError() const { return m_openError; }
  std::uint16_t Port(std::size_t index) const { return m_server.Endpoints().at(index).port; }
  SimServer& Server() { return m_server; }

 private:
  sys::RealClock m_clock;
  SimServer m_server;
  std::string m_openError;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

ServerOptions EphemeralPorts(std::size_t counters) {
  ServerOptions options;
  options.basePort = 0;
  options.counters = counters;
  return options;
}

TEST(SimServer, EachPortIsItsOwnCounter) {
  RunningServer running(EphemeralPorts(2));
  ASSERT_EQ(running.OpenError(), "");
  const auto endpoints = running.Server().Endpoints();
  ASSERT_EQ(endpoints.size(), 2u);
  EXPECT_EQ(endpoints[0].resourceName, "TCPIP0::127.0.0.1::" + std::to_string(endpoints[0].port) + "::SOCKET");
  EXPECT_NE(endpoints[0].port, endpoints[1].port);

  SocketClient first;
  SocketClient second;
  ASSERT_TRUE(first.Connect(endpoints[0].port));
  ASSERT_TRUE(second.Connect(endpoints[1].port));
  ASSERT_TRUE(first.Send("*IDN?\n"));
  ASSERT_TRUE(second.Send("*IDN?\nfetch?\n"));
  EXPECT_EQ(first.ReadLine(kTimeout), "ZORVELIN,Q3850C,Q385000001,1.04\n");
  EXPECT_EQ(second.ReadLine(kTimeout), "ZORVELIN,Q3850C,Q385000002,1.04\n");
  const auto reading = second.ReadLine(kTimeout);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->substr(0, 5), "+1.00");
}

TEST(SimServer, MessagesSplitAcrossPacketsAreJoined) {
  RunningServer running(EphemeralPorts(1));
  ASSERT_EQ(running.OpenError(), "");
  SocketClient client;
  ASSERT_TRUE(client.Connect(running.Port(0)));
  ASSERT_TRUE(client.Send("*ID"));
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(client.Send("N?;*OPC?\n"));
  EXPECT_EQ(client.ReadLine(kTimeout), "ZORVELIN,Q3850C,Q385000001,1.04;1\n");
}

TEST(SimServer, DelayedAnswerArrivesAfterItsDelay) {
  ServerOptions options = EphemeralPorts(1);
  options.faults.answerDelay = 200ms;
  RunningServer running(options);
  ASSERT_EQ(running.OpenError(), "");
  SocketClient client;
  ASSERT_TRUE(client.Connect(running.Port(0)));
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Send("*OPC?\n"));
  EXPECT_EQ(client.ReadLine(kTimeout), "1\n");
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 200ms);
}

TEST(SimServer, DropsTheConnectionAfterTheGivenNumberOfMessagesAndAcceptsANewOne) {
  ServerOptions options = EphemeralPorts(1);
  options.dropAfter = 2;
  RunningServer running(options);
  ASSERT_EQ(running.OpenError(), "");
  {
    SocketClient client;
    ASSERT_TRUE(client.Connect(running.Port(0)));
    ASSERT_TRUE(client.Send("*OPC?\n*OPC?\n*IDN?\n"));
    EXPECT_EQ(client.ReadLine(kTimeout), "1\n");
    EXPECT_EQ(client.ReadLine(kTimeout), "1\n");
    EXPECT_TRUE(client.WaitForClose(kTimeout));
  }
  SocketClient again;
  ASSERT_TRUE(again.Connect(running.Port(0)));
  ASSERT_TRUE(again.Send("*OPC?\n"));
  EXPECT_EQ(again.ReadLine(kTimeout), "1\n");
}

TEST(SimServer, ArmDelayReleasesAnArmedOpcQuery) {
  ServerOptions options = EphemeralPorts(1);
  options.armDelay = 100ms;
  RunningServer running(options);
  ASSERT_EQ(running.OpenError(), "");
  SocketClient client;
  ASSERT_TRUE(client.Connect(running.Port(0)));
  ASSERT_TRUE(client.Send("freq:arm:sour ext\ninit:cont on\ninit:cont off\n*OPC?\n"));
  EXPECT_EQ(client.ReadLine(kTimeout), "1\n");
  // Messages sent behind a waiting one are taken only after its answer has gone out.
  ASSERT_TRUE(client.Send("init:cont on;:init:cont off;*OPC?\nsyst:err?\n*WAI\n*IDN?\n"));
  EXPECT_EQ(client.ReadLine(kTimeout), "1\n");
  EXPECT_EQ(client.ReadLine(kTimeout), "0,\"No error\"\n");
  EXPECT_EQ(client.ReadLine(kTimeout), "ZORVELIN,Q3850C,Q385000001,1.04\n");
}

TEST(SimServer, ReportsAPortInUse) {
  RunningServer first(EphemeralPorts(1));
  ASSERT_EQ(first.OpenError(), "");
  sys::RealClock clock;
  ServerOptions options;
  options.basePort = first.Port(0);
  SimServer second(options, clock);
  EXPECT_NE(second.Open(), "");
  ServerOptions badAddress;
  badAddress.bindAddress = "localhost:1";
  SimServer third(badAddress, clock);
  EXPECT_EQ(third.Open(), "not an IPv4 address: localhost:1");
}

}  // namespace
}  // namespace sim
