#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim::testing {

// A raw SCPI client on loopback for tests: every wait is bounded by a time-out.
class SocketClient {
 public:
  SocketClient() = default;
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  bool Connect(std::uint16_t port);
  bool Send(std::string_view bytes);
  // One line including its '\n'; nullopt on time-out or when the peer closed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // True when the peer closes the connection within the time-out.
  bool WaitForClose(std::chrono::milliseconds timeout);

 private:
  int m_fd = -1;
  std::string m_pending;
};

}  // namespace sim::testing
