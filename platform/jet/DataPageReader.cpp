#include "jet/DataPageReader.h"

#include <string>
#include <utility>

#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

namespace {

std::vector<std::uint8_t> ReadBytes(const PageSource& pages, std::uint32_t n) {
  std::vector<std::uint8_t> bytes(kPageSize);
  pages.ReadPage(n, bytes);
  return bytes;
}

bool IsDataPage(const std::vector<std::uint8_t>& bytes) {
  return bytes[0] == static_cast<std::uint8_t>(PageType::Data);
}

}  // namespace

DataPageReader::DataPageReader(const PageSource& pages, std::uint32_t n)
    : DataPageReader(n, ReadBytes(pages, n)) {}

std::optional<DataPageReader> DataPageReader::ReadIfData(const PageSource& pages, std::uint32_t n) {
  std::vector<std::uint8_t> bytes = ReadBytes(pages, n);
  if (!IsDataPage(bytes)) return std::nullopt;
  return DataPageReader(n, std::move(bytes));
}

DataPageReader::DataPageReader(std::uint32_t n, std::vector<std::uint8_t> bytes)
    : m_number(n), m_bytes(std::move(bytes)) {
  if (!IsDataPage(m_bytes)) {
    ThrowDamaged(n, "expected a data page, found page type " + std::to_string(m_bytes[0]));
  }
  const ByteReader reader(m_bytes, n);
  m_rowCount = reader.U16(datapage::kRowCount);
  if (datapage::kRowTable + 2u * m_rowCount > kPageSize) {
    ThrowDamaged(n, "row table of " + std::to_string(m_rowCount) + " entries overflows the page");
  }
}

std::uint32_t DataPageReader::Owner() const {
  return ByteReader(m_bytes, m_number).U32(datapage::kOwner);
}

DataPageReader::Slot DataPageReader::RowSlot(std::uint16_t row) const {
  if (row >= m_rowCount) {
    ThrowDamaged(m_number, "row " + std::to_string(row) + " does not exist (page has " +
                               std::to_string(m_rowCount) + ")");
  }
  const ByteReader reader(m_bytes, m_number);
  const std::uint16_t entry = reader.U16(datapage::kRowTable + 2u * row);
  Slot slot;
  slot.hidden = (entry & datapage::kRowHidden) != 0;
  slot.moved = (entry & datapage::kRowMoved) != 0;
  slot.start = entry & datapage::kOffsetMask;
  slot.end = row == 0 ? kPageSize
                      : reader.U16(datapage::kRowTable + 2u * (row - 1)) & datapage::kOffsetMask;
  const std::size_t tableEnd = datapage::kRowTable + 2u * m_rowCount;
  const bool valid = slot.start <= slot.end && slot.end <= kPageSize && slot.start >= tableEnd;
  if (!valid) {
    if (slot.hidden && !slot.moved) return Slot{0, 0, true, false};  // deleted: nothing to read
    ThrowDamaged(m_number, "row " + std::to_string(row) + " has the impossible extent " +
                               std::to_string(slot.start) + ".." + std::to_string(slot.end));
  }
  return slot;
}

ByteReader DataPageReader::Row(const Slot& slot) const {
  return ByteReader(m_bytes, m_number).Sub(slot.start, slot.end - slot.start);
}

ByteReader RowAt(const DataPageReader& page, std::uint16_t row) {
  return page.Row(page.RowSlot(row));
}

}  // namespace jet
