#include "visa/SocketBackend.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <utility>

#include "visa/MessageReader.h"

namespace visa {
namespace {

// An open time-out of 0 (VI_TMO_IMMEDIATE, what callers pass when they give none) would
// make every connect fail; VISA implementations that time the connect use this instead.
constexpr ViUInt32 kDefaultConnectTimeoutMs = 2000;
// A device clear on a raw socket drops what is buffered and what arrives until the line
// has been quiet this long.
constexpr std::chrono::milliseconds kClearQuietTime{100};
constexpr std::size_t kReceiveChunk = 4096;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }
  int Release() { return std::exchange(m_fd, -1); }

 private:
  int m_fd;
};

// Milliseconds to hand to poll() for a deadline: -1 for none, 0 once it has passed.
int PollTimeout(const sys::Clock& clock, const Deadline& deadline) {
  if (!deadline) {
    return -1;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock.Now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// Waits for `events` on fd; 1 ready, 0 deadline passed, -1 error.
int WaitFor(int fd, short events, const sys::Clock& clock, const Deadline& deadline) {
  while (true) {
    pollfd entry{fd, events, 0};
    const int result = ::poll(&entry, 1, PollTimeout(clock, deadline));
    if (result < 0 && errno == EINTR) {
      continue;
    }
    return result;
  }
}

ViStatus ConnectionError(int error) {
  switch (error) {
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EADDRNOTAVAIL: return VI_ERROR_RSRC_NFOUND;
    case ETIMEDOUT: return VI_ERROR_TMO;
    default: return VI_ERROR_CONN_LOST;
  }
}

// One connect attempt to one address, bounded by the deadline.
ViStatus ConnectOne(const addrinfo& address, const sys::Clock& clock, const Deadline& deadline,
                    int& connected) {
  FileDescriptor fd(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                             address.ai_protocol));
  if (fd.Get() < 0) {
    return VI_ERROR_ALLOC;
  }
  if (::connect(fd.Get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      return ConnectionError(errno);
    }
    const int ready = WaitFor(fd.Get(), POLLOUT, clock, deadline);
    if (ready == 0) {
      return VI_ERROR_TMO;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
      return VI_ERROR_SYSTEM_ERROR;
    }
    if (error != 0) {
      return ConnectionError(error);
    }
  }
  // Query and answer are small messages: do not let Nagle hold them back.
  const int one = 1;
  ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connected = fd.Release();
  return VI_SUCCESS;
}

class SocketSession final : public Session, private ByteSource {
 public:
  SocketSession(int fd, sys::Clock& clock) : m_fd(fd), m_clock(clock) {}

  ViStatus Write(std::string_view bytes, const IoSettings& settings,
                 ViUInt32& written) override {
    written = 0;
    if (m_lost) {
      return VI_ERROR_CONN_LOST;
    }
    const Deadline deadline = DeadlineAfter(m_clock, settings.timeoutMs);
    while (written < bytes.size()) {
      const ssize_t sent = ::send(m_fd.Get(), bytes.data() + written, bytes.size() - written,
                                  MSG_NOSIGNAL);
      if (sent > 0) {
        written += static_cast<ViUInt32>(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) {
        continue;
      }
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const int ready = WaitFor(m_fd.Get(), POLLOUT, m_clock, deadline);
        if (ready == 0) {
          return VI_ERROR_TMO;
        }
        if (ready > 0) {
          continue;
        }
      }
      m_lost = true;
      return VI_ERROR_CONN_LOST;
    }
    return VI_SUCCESS;
  }

  ViStatus Read(ViByte* buffer, ViUInt32 count, const IoSettings& settings,
                ViUInt32& returned) override {
    return m_reader.Read(*this, buffer, count, settings, DeadlineAfter(m_clock, settings.timeoutMs),
                         returned);
  }

  ViStatus Clear(const IoSettings& settings) override {
    m_reader.Discard();
    if (m_lost) {
      return VI_ERROR_CONN_LOST;
    }
    // Drain until quiet, but never for longer than the session's time-out, so that a peer
    // that streams without pause cannot hold the clear forever.
    const ViUInt32 limitMs =
        settings.timeoutMs == VI_TMO_INFINITE ? kDefaultConnectTimeoutMs : settings.timeoutMs;
    const sys::Clock::Monotonic limit = m_clock.Now() + std::chrono::milliseconds(limitMs);
    while (m_clock.Now() < limit) {
      const Deadline quiet = std::min(limit, m_clock.Now() + kClearQuietTime);
      std::string dropped;
      bool end = false;
      const ViStatus status = Receive(kReceiveChunk, quiet, dropped, end);
      if (status == VI_ERROR_TMO) {
        return VI_SUCCESS;
      }
      if (status < VI_SUCCESS) {
        return status;
      }
    }
    return VI_SUCCESS;
  }

  ViStatus ControlRen(ViUInt16 /*mode*/) override { return VI_ERROR_NSUP_OPER; }

 private:
  ViStatus Receive(std::size_t /*wanted*/, const Deadline& deadline, std::string& bytes,
                   bool& end) override {
    end = false;  // a raw socket has no END
    if (m_lost) {
      return VI_ERROR_CONN_LOST;
    }
    std::array<char, kReceiveChunk> chunk{};
    while (true) {
      const int ready = WaitFor(m_fd.Get(), POLLIN, m_clock, deadline);
      if (ready == 0) {
        return VI_ERROR_TMO;
      }
      if (ready < 0) {
        return VI_ERROR_IO;
      }
      const ssize_t got = ::recv(m_fd.Get(), chunk.data(), chunk.size(), 0);
      if (got > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        return VI_SUCCESS;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        continue;
      }
      m_lost = true;  // 0 = the peer closed; ECONNRESET and the like
      return VI_ERROR_CONN_LOST;
    }
  }

  FileDescriptor m_fd;
  sys::Clock& m_clock;
  MessageReader m_reader;
  bool m_lost = false;
};

}  // namespace

SocketBackend::SocketBackend(std::vector<std::string> resources, sys::Clock& clock)
    : m_clock(clock) {
  for (const std::string& text : resources) {
    const auto name = ParseResourceName(text);
    if (name && Handles(*name)) {
      m_resources.push_back(name->Canonical());
    }
  }
}

std::vector<std::string> SocketBackend::ListResources() { return m_resources; }

bool SocketBackend::Handles(const ResourceName& name) const {
  return name.interfaceType == VI_INTF_TCPIP && name.resourceClass == "SOCKET";
}

ViStatus SocketBackend::Open(const ResourceName& name, ViUInt32 openTimeoutMs,
                             std::unique_ptr<Session>& session) {
  const Deadline deadline = DeadlineAfter(
      m_clock, openTimeoutMs == VI_TMO_IMMEDIATE ? kDefaultConnectTimeoutMs : openTimeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  const std::string port = std::to_string(name.port);
  if (::getaddrinfo(name.host.c_str(), port.c_str(), &hints, &addresses) != 0) {
    return VI_ERROR_RSRC_NFOUND;
  }
  ViStatus status = VI_ERROR_RSRC_NFOUND;
  int fd = -1;
  for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
    status = ConnectOne(*address, m_clock, deadline, fd);
    if (status == VI_SUCCESS || status == VI_ERROR_TMO) {
      break;
    }
  }
  ::freeaddrinfo(addresses);
  if (status != VI_SUCCESS) {
    return status;
  }
  session = std::make_unique<SocketSession>(fd, m_clock);
  return VI_SUCCESS;
}

}  // namespace visa
