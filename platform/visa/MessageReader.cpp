#include "visa/MessageReader.h"

#include <algorithm>
#include <cstring>

namespace visa {

Deadline DeadlineAfter(const sys::Clock& clock, ViUInt32 timeoutMs) {
  if (timeoutMs == VI_TMO_INFINITE) {
    return std::nullopt;
  }
  return clock.Now() + std::chrono::milliseconds(timeoutMs);
}

ViUInt32 MessageReader::Deliver(ViByte* buffer, std::size_t length) {
  std::memcpy(buffer, m_pending.data(), length);
  m_pending.erase(0, length);
  std::vector<std::size_t> remaining;
  for (const std::size_t offset : m_endOffsets) {
    if (offset >= length) {
      remaining.push_back(offset - length);
    }
  }
  m_endOffsets = std::move(remaining);
  return static_cast<ViUInt32>(length);
}

ViStatus MessageReader::Read(ByteSource& source, ViByte* buffer, ViUInt32 count,
                             const IoSettings& settings, const Deadline& deadline,
                             ViUInt32& returned) {
  returned = 0;
  if (count == 0) {
    return VI_SUCCESS_MAX_CNT;
  }
  std::size_t scanned = 0;
  while (true) {
    // Look for the first byte that ends the read; END wins over the term char, the term
    // char over the count, when they fall on the same byte.
    const std::size_t limit = std::min<std::size_t>(m_pending.size(), count);
    for (; scanned < limit; ++scanned) {
      const bool end = !settings.suppressEnd &&
                       std::find(m_endOffsets.begin(), m_endOffsets.end(), scanned) !=
                           m_endOffsets.end();
      if (end) {
        returned = Deliver(buffer, scanned + 1);
        return VI_SUCCESS;
      }
      if (settings.termCharEnabled &&
          static_cast<ViUInt8>(m_pending[scanned]) == settings.termChar) {
        returned = Deliver(buffer, scanned + 1);
        return VI_SUCCESS_TERM_CHAR;
      }
    }
    if (m_pending.size() >= count) {
      returned = Deliver(buffer, count);
      return VI_SUCCESS_MAX_CNT;
    }
    std::string bytes;
    bool end = false;
    const ViStatus status = source.Receive(count - m_pending.size(), deadline, bytes, end);
    if (status < VI_SUCCESS) {
      returned = Deliver(buffer, m_pending.size());
      return status;
    }
    m_pending += bytes;
    if (end && !bytes.empty()) {
      m_endOffsets.push_back(m_pending.size() - 1);
    }
  }
}

void MessageReader::Discard() {
  m_pending.clear();
  m_endOffsets.clear();
}

}  // namespace visa
