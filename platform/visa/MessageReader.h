#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "visa/Backend.h"

namespace visa {

// Where a back end's incoming bytes come from. Receive waits until at least one byte is
// there or the deadline passes, and appends what it got; `end` says the last appended byte
// carried END (USBTMC EOM, GPIB EOI, the simulator's end of answer). A stream without END
// (a raw socket) never sets it.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // VI_SUCCESS with bytes, VI_ERROR_TMO with none, or an error such as VI_ERROR_CONN_LOST.
  virtual ViStatus Receive(std::size_t wanted, const Deadline& deadline, std::string& bytes,
                           bool& end) = 0;
};

// The read rules of viRead over any ByteSource: the read ends on the byte that carries END
// (VI_SUCCESS, unless END is suppressed), else on the termination character when enabled
// (VI_SUCCESS_TERM_CHAR), else when `count` bytes are stored (VI_SUCCESS_MAX_CNT); bytes
// beyond the end stay buffered for the next read. A time-out returns the bytes received
// before it with VI_ERROR_TMO.
class MessageReader {
 public:
  ViStatus Read(ByteSource& source, ViByte* buffer, ViUInt32 count, const IoSettings& settings,
                const Deadline& deadline, ViUInt32& returned);
  void Discard();

 private:
  ViUInt32 Deliver(ViByte* buffer, std::size_t length);

  std::string m_pending;
  std::vector<std::size_t> m_endOffsets;  // offsets in m_pending of bytes that carry END
};

}  // namespace visa
