#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jet/ByteReader.h"
#include "jet/PageSource.h"

namespace jet {

// One page of type 0x01 - table rows, usage-map records or long-value records - read for
// scanning, with its row-offset table checked on access. Row k occupies [start_k, end_k)
// where end_0 = 4096 and end_k = start_(k-1): rows fill the page downwards in row order.
class DataPageReader {
 public:
  struct Slot {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    bool hidden = false;  // deleted, or the new home of a moved row
    bool moved = false;   // holds a pointer to where the row now lives
  };

  // Reads page n and checks that it is a data page whose row table fits the page.
  DataPageReader(const PageSource& pages, std::uint32_t n);
  // The same for a page that may be of another type: empty when it is not a data page.
  static std::optional<DataPageReader> ReadIfData(const PageSource& pages, std::uint32_t n);

  std::uint32_t Number() const { return m_number; }
  std::uint32_t Owner() const;  // TDEF page of the owning table, or "LVAL"
  std::uint16_t RowCount() const { return m_rowCount; }

  // Throws jet::Error (Damaged) for a row number past the table, or an extent that is
  // inverted or overlaps the row table. A deleted row's offsets are not checked (they may
  // be anything); it comes back empty.
  Slot RowSlot(std::uint16_t row) const;
  // The bytes of a slot; they live as long as this object.
  ByteReader Row(const Slot& slot) const;

 private:
  DataPageReader(std::uint32_t n, std::vector<std::uint8_t> bytes);

  std::uint32_t m_number;
  std::vector<std::uint8_t> m_bytes;
  std::uint16_t m_rowCount = 0;
};

// The record a (page, row) pointer names, as long values and usage maps name theirs.
ByteReader RowAt(const DataPageReader& page, std::uint16_t row);

}  // namespace jet
