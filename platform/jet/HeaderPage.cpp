#include "jet/HeaderPage.h"

#include <cmath>
#include <cstring>

#include "jet/ByteReader.h"
#include "jet/DatabaseHeader.h"
#include "jet/Format.h"

namespace jet {

namespace {

constexpr std::uint16_t kCodePage1252 = 1252;
constexpr std::uint16_t kGeneralSortLcid = 0x0409;
// Fields whose meaning is not known, written as the Jet 4.0 engine writes them in a new
// database: a 32-bit value at 0x6A, 0x654 at 0x98 followed by "4.0", and 256 byte pairs
// "xx 01" from 0xE00 with xx = 1 in the first pair and 0 after.
constexpr std::uint32_t kUnknown6A = 0x261C;
constexpr std::size_t kUnknown98 = 0x98;
constexpr std::uint32_t kUnknown98Value = 0x0654;
constexpr std::size_t kEngineRelease = 0x9C;
constexpr char kEngineReleaseText[] = "4.0";
constexpr std::size_t kPairs = 0xE00;
// Pointers in the masked region: page 1 records 0 and 1 (the global maps), then the TDEF
// pages of MSysObjects, MSysACEs, MSysQueries and MSysRelationships.
constexpr std::size_t kGlobalMapPointers = 0x18;
constexpr std::size_t kSystemTablePages = 0x20;

}  // namespace

std::vector<std::uint8_t> BuildHeaderPage(double creationDate) {
  std::vector<std::uint8_t> page(kPageSize, 0);
  ByteWriter out(page);
  out.U8(0, static_cast<std::uint8_t>(PageType::Header));
  out.U8(1, 0x01);
  std::memcpy(page.data() + header::kEngineName, header::kEngineNameText,
              sizeof(header::kEngineNameText));
  out.U8(header::kVersion, header::kVersionJet4);

  out.U32(kGlobalMapPointers, RowPointer{1, 0}.Raw());
  out.U32(kGlobalMapPointers + 4, RowPointer{1, 1}.Raw());
  for (std::uint32_t i = 0; i < 4; ++i) out.U32(kSystemTablePages + 4 * i, 2 + i);
  out.U16(header::kCodePage, kCodePage1252);
  out.U32(header::kDatabaseKey, 0);
  // No password: the 40 bytes hold only the mask, the integer part of the creation date
  // repeated as 32-bit words.
  const auto mask = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(creationDate)));
  for (std::size_t i = 0; i < header::kPasswordLength; i += 4) out.U32(header::kPassword + i, mask);
  out.U32(0x6A, kUnknown6A);
  out.U16(header::kSortOrder, kGeneralSortLcid);
  out.U8(header::kSortOrder + 2, 0);
  out.U8(header::kSortOrder + 3, 0);  // sort version 0: General (legacy)
  out.F64(header::kCreationDate, creationDate);

  out.U32(kUnknown98, kUnknown98Value);
  std::memcpy(page.data() + kEngineRelease, kEngineReleaseText, sizeof(kEngineReleaseText));
  for (std::size_t i = 0; i < 256; ++i) {
    out.U8(kPairs + 2 * i, i == 0 ? 0x01 : 0x00);
    out.U8(kPairs + 2 * i + 1, 0x01);
  }
  ApplyHeaderMask(page);
  return page;
}

}  // namespace jet
