#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "jet/DataPageReader.h"
#include "jet/PageSource.h"
#include "jet/Value.h"

namespace jet {

// Reads the data of Memo and OLE fields. The row holds a 12-byte header: the length and
// the storage kind (inline after the header, one LVAL record, or a chain of LVAL records
// each starting with a pointer to the next), then inline data if any. Keeps the last LVAL
// page it read, since consecutive values usually share one.
class LongValueReader {
 public:
  explicit LongValueReader(const PageSource& pages) : m_pages(pages) {}

  // field: the bytes the row holds for the column; rowPage names the row's page in
  // errors. A field shorter than the header is an empty value. Throws jet::Error
  // (Damaged) for a length the stored data does not have or a chain with a cycle.
  Bytes Read(std::span<const std::uint8_t> field, std::uint32_t rowPage);

 private:
  const DataPageReader& Page(std::uint32_t n);

  const PageSource& m_pages;
  std::optional<DataPageReader> m_cached;
};

}  // namespace jet
