/*
 * Packs records into a data page from its end downwards and finds them again by row number. The
 * row-offset table grows up while the rows grow down towards it, and only row starts are stored,
 * so a row's end comes from the entry before it. Both directions refuse a row that would overlap
 * the table.
 */
#include "jet/RecordPage.h"

#include <string>
#include <utility>

#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

RowSlot FindRowSlot(const ByteReader& page, std::uint16_t row) {
  const std::uint16_t count = page.U16(datapage::kRowCount);
  if (row >= count) ThrowDamaged(page.Page(), "row " + std::to_string(row) + " is missing");
  const std::uint16_t entry = page.U16(datapage::kRowTable + 2u * row);
  const std::size_t start = entry & datapage::kOffsetMask;
  const std::size_t end =
      row == 0 ? kPageSize
               : page.U16(datapage::kRowTable + 2u * (row - 1u)) & datapage::kOffsetMask;
  if (start > end || end > kPageSize || start < datapage::kRowTable + 2u * count) {
    ThrowDamaged(page.Page(), "row " + std::to_string(row) + " has a bad extent");
  }
  // The flag bits keep their stored positions; they are not shifted down.
  return {start, end, static_cast<std::uint16_t>(entry & ~datapage::kOffsetMask)};
}

std::vector<std::uint8_t> BuildRecordPage(std::uint32_t owner,
                                          const std::vector<std::vector<std::uint8_t>>& records) {
  std::vector<std::uint8_t> page(kPageSize, 0);
  ByteWriter out(page);
  out.U8(0, static_cast<std::uint8_t>(PageType::Data));
  out.U8(1, 0x01);
  out.U32(datapage::kOwner, owner);
  out.U16(datapage::kRowCount, static_cast<std::uint16_t>(records.size()));
  std::size_t end = kPageSize;
  const std::size_t tableEnd = datapage::kRowTable + 2 * records.size();
  for (std::size_t k = 0; k < records.size(); ++k) {
    // The first test keeps the subtraction from wrapping. Records of 100 and 50 bytes start at
    // 3996 and 3946, and the table must end at or below the lower one.
    if (records[k].size() > end || end - records[k].size() < tableEnd) {
      throw Error(Error::Kind::Unsupported, "records do not fit on one page");
    }
    end -= records[k].size();
    out.Bytes(end, records[k]);
    out.U16(datapage::kRowTable + 2 * k, static_cast<std::uint16_t>(end));
  }
  out.U16(datapage::kFreeSpace, static_cast<std::uint16_t>(DataPageFreeSpace(
                                    static_cast<std::uint16_t>(records.size()), end)));
  return page;
}

std::size_t DataPageFreeSpace(std::uint16_t rowCount, std::size_t lowestRowStart) {
  const std::size_t tableEnd = datapage::kRowTable + 2u * rowCount;
  // Gives 0 instead of a huge wrapped number when the rows reach into the table.
  return lowestRowStart > tableEnd ? lowestRowStart - tableEnd : 0;
}

}  // namespace jet
