/*
 * Lists the pages of a usage map straight from a PageSource, keeping no state between calls.
 * ReadUsageMap chooses by the record's first byte where the bitmaps are, and CollectBits turns
 * each bitmap into page numbers, refusing those outside the file. IsKnownUsageMap looks at the
 * same byte without reading the map, so a caller can ask first and avoid the error for an unknown
 * kind.
 */
#include "jet/UsageMapReader.h"

#include <algorithm>
#include <string>

#include "jet/ByteReader.h"
#include "jet/DataPageReader.h"
#include "jet/Error.h"

namespace jet {

namespace {

// Adds the pages whose bits are set in bits, bit i standing for firstPage + i.
void CollectBits(std::span<const std::uint8_t> bits, std::uint32_t mapPage, std::uint64_t firstPage,
                 std::uint32_t pageCount, std::vector<std::uint32_t>& out) {
  for (std::size_t byte = 0; byte < bits.size(); ++byte) {
    if (bits[byte] == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((bits[byte] & (1u << bit)) == 0) continue;
      // Computed in 64 bits so that a start page near the 32-bit limit cannot wrap and pass the
      // check below. With firstPage 100, bit 2 of byte 1 is page 110.
      const std::uint64_t page = firstPage + byte * 8 + bit;
      if (page >= pageCount) {
        ThrowDamaged(mapPage, "usage map lists page " + std::to_string(page) +
                                  " beyond the end of the file");
      }
      out.push_back(static_cast<std::uint32_t>(page));
    }
  }
}

}  // namespace

bool IsKnownUsageMap(const PageSource& pages, RowPointer where) {
  const DataPageReader page(pages, where.page);
  const std::uint8_t kind = RowAt(page, where.row).U8(0);
  return kind == usagemap::kInline || kind == usagemap::kReference;
}

std::vector<std::uint32_t> ReadUsageMap(const PageSource& pages, RowPointer where) {
  const DataPageReader page(pages, where.page);
  const ByteReader record = RowAt(page, where.row);
  std::vector<std::uint32_t> result;
  switch (record.U8(0)) {
    case usagemap::kInline: {
      const std::uint32_t start = record.U32(1);
      CollectBits(record.All().subspan(5), where.page, start, pages.PageCount(), result);
      break;
    }
    case usagemap::kReference: {
      std::vector<std::uint8_t> bitmapPage(kPageSize);
      // Takes a pointer only if all four bytes fit: in a 69-byte record slot 16 ends exactly at 69
      // and is the last.
      for (std::size_t slot = 0; 1 + 4 * slot + 4 <= record.Size(); ++slot) {
        const std::uint32_t bitmapNumber = record.U32(1 + 4 * slot);
        if (bitmapNumber == 0) continue;
        pages.ReadPage(bitmapNumber, bitmapPage);
        if (bitmapPage[0] != static_cast<std::uint8_t>(PageType::UsageBitmap)) {
          ThrowDamaged(bitmapNumber, "expected a usage bitmap page, found page type " +
                                         std::to_string(bitmapPage[0]));
        }
        CollectBits(std::span<const std::uint8_t>(bitmapPage).subspan(usagemap::kBitmapPageHeader),
                    bitmapNumber, std::uint64_t{slot} * usagemap::kPagesPerBitmapPage,
                    pages.PageCount(), result);
      }
      break;
    }
    default:
      ThrowDamaged(where.page, "usage map of unknown kind " + std::to_string(record.U8(0)));
  }
  // A damaged reference map could name one bitmap page twice; list each page once.
  std::sort(result.begin(), result.end());
  // std::unique drops only neighbouring duplicates, so it depends on the sort before it.
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace jet
