/*
 * Collects the bytes of a long value from wherever its header says they lie. Read splits the
 * header into length, storage kind and first pointer, then copies from the field itself, from one
 * record, or along a chain of records until the length is reached. Records are fetched through
 * Page, whose one-page cache is shared by successive calls.
 */
#include "jet/LongValueReader.h"

#include <string>
#include <unordered_set>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

// The reference holds only until a call for another page, which replaces the cached reader.
const DataPageReader& LongValueReader::Page(std::uint32_t n) {
  if (!m_cached || m_cached->Number() != n) m_cached.emplace(m_pages, n);
  return *m_cached;
}

Bytes LongValueReader::Read(std::span<const std::uint8_t> field, std::uint32_t rowPage) {
  if (field.size() < longvalue::kHeaderSize) return {};
  const ByteReader header(field, rowPage);
  const std::uint32_t word = header.U32(0);
  const std::size_t length = word & longvalue::kLengthMask;
  const RowPointer first = RowPointer::FromRaw(header.U32(4));

  switch (word & longvalue::kTypeMask) {
    case longvalue::kInline: {
      const auto data = header.Field(longvalue::kHeaderSize, length);
      return Bytes(data.begin(), data.end());
    }
    case longvalue::kSingleRecord: {
      const ByteReader record = RowAt(Page(first.page), first.row);
      const auto data = record.Field(0, length);
      return Bytes(data.begin(), data.end());
    }
    case 0: {
      // Each record: pointer to the next record (0 at the end), then a chunk of data.
      // The total is never allocated up front: a damaged length cannot make us reserve
      // more than the chain really holds.
      Bytes out;
      std::unordered_set<std::uint32_t> visited;
      RowPointer next = first;
      while (out.size() < length) {
        if (next.page == 0) {
          ThrowDamaged(rowPage, "long value chain ends after " + std::to_string(out.size()) +
                                    " of " + std::to_string(length) + " bytes");
        }
        // Page and row are remembered together, so a chain may use several rows of one page but
        // not the same row twice.
        if (!visited.insert(next.Raw()).second) {
          ThrowDamaged(next.page, "long value chain returns to row " + std::to_string(next.row));
        }
        const ByteReader record = RowAt(Page(next.page), next.row);
        const std::uint32_t link = record.U32(0);
        // The first four bytes of a record are the link. For a length of 3000 and two records of
        // 2004 bytes, the chunks are 2000 and 1000; the surplus is ignored.
        const std::size_t chunk = std::min(record.Size() - 4, length - out.size());
        const auto data = record.Field(4, chunk);
        out.insert(out.end(), data.begin(), data.end());
        next = RowPointer::FromRaw(link);
      }
      return out;
    }
    default:
      ThrowDamaged(rowPage, "long value of unknown storage kind");
  }
}

}  // namespace jet
