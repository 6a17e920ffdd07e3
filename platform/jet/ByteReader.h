#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "jet/Error.h"

namespace jet {

// Little-endian field access over bytes taken from one page of a file. Every read is
// checked against the end of the span; a field that does not fit means the structure
// is damaged, and the error names the page the bytes came from.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, std::uint32_t page)
      : m_bytes(bytes), m_page(page) {}

  std::size_t Size() const { return m_bytes.size(); }
  std::uint32_t Page() const { return m_page; }
  std::span<const std::uint8_t> All() const { return m_bytes; }

  std::uint8_t U8(std::size_t offset) const { return Field(offset, 1)[0]; }
  std::uint16_t U16(std::size_t offset) const { return Load<std::uint16_t>(offset); }
  std::uint32_t U32(std::size_t offset) const { return Load<std::uint32_t>(offset); }
  std::int16_t I16(std::size_t offset) const { return Load<std::int16_t>(offset); }
  std::int32_t I32(std::size_t offset) const { return Load<std::int32_t>(offset); }
  std::int64_t I64(std::size_t offset) const { return Load<std::int64_t>(offset); }
  float F32(std::size_t offset) const { return std::bit_cast<float>(U32(offset)); }
  double F64(std::size_t offset) const { return std::bit_cast<double>(Load<std::uint64_t>(offset)); }

  // The bytes [offset, offset + length), checked.
  std::span<const std::uint8_t> Field(std::size_t offset, std::size_t length) const {
    if (offset > m_bytes.size() || length > m_bytes.size() - offset) {
      ThrowDamaged(m_page, std::to_string(length) + "-byte field at offset " +
                               std::to_string(offset) + " lies beyond the " +
                               std::to_string(m_bytes.size()) + "-byte structure");
    }
    return m_bytes.subspan(offset, length);
  }

  // A checked sub-range as a reader of its own; offsets then count from its start.
  ByteReader Sub(std::size_t offset, std::size_t length) const {
    return ByteReader(Field(offset, length), m_page);
  }

 private:
  template <typename T>
  T Load(std::size_t offset) const {
    static_assert(std::endian::native == std::endian::little,
                  "field decoding assumes a little-endian host");
    T value;
    std::memcpy(&value, Field(offset, sizeof(T)).data(), sizeof(T));
    return value;
  }

  std::span<const std::uint8_t> m_bytes;
  std::uint32_t m_page;
};

// Little-endian stores into a page being built. Offsets are the writer's own layout, so a
// store outside the buffer is a programming error and reported as a usage error.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

  void U8(std::size_t offset, std::uint8_t value) { Put(offset, &value, 1); }
  void U16(std::size_t offset, std::uint16_t value) { Put(offset, &value, 2); }
  void U32(std::size_t offset, std::uint32_t value) { Put(offset, &value, 4); }
  void I16(std::size_t offset, std::int16_t value) { Put(offset, &value, 2); }
  void I32(std::size_t offset, std::int32_t value) { Put(offset, &value, 4); }
  void I64(std::size_t offset, std::int64_t value) { Put(offset, &value, 8); }
  void F32(std::size_t offset, float value) { Put(offset, &value, 4); }
  void F64(std::size_t offset, double value) { Put(offset, &value, 8); }
  void Bytes(std::size_t offset, std::span<const std::uint8_t> data) {
    Put(offset, data.data(), data.size());
  }

 private:
  void Put(std::size_t offset, const void* data, std::size_t length) {
    if (offset > m_bytes.size() || length > m_bytes.size() - offset) {
      throw Error(Error::Kind::Usage, "store of " + std::to_string(length) +
                                          " bytes at offset " + std::to_string(offset) +
                                          " outside a " + std::to_string(m_bytes.size()) +
                                          "-byte buffer");
    }
    if (length != 0) std::memcpy(m_bytes.data() + offset, data, length);
  }

  std::span<std::uint8_t> m_bytes;
};

}  // namespace jet
