#pragma once

#include <cstdint>
#include <span>

namespace jet {

// Where the reader gets pages from: a file, bytes in memory, or a decrypting view of
// either. ReadPage throws jet::Error ("damaged page N: ...") for a page that is not there.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual std::uint32_t PageCount() const = 0;
  // out is kPageSize bytes.
  virtual void ReadPage(std::uint32_t n, std::span<std::uint8_t> out) const = 0;
};

}  // namespace jet
