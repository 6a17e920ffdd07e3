#include "jet/DatabaseHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Text.h"

namespace jet {

void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
  if (key.empty()) return;
  std::array<std::uint8_t, 256> state{};
  for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < state.size(); ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
    std::swap(state[i], state[j]);
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (std::uint8_t& byte : data) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + state[a]);
    std::swap(state[a], state[b]);
    byte ^= state[static_cast<std::uint8_t>(state[a] + state[b])];
  }
}

void ApplyHeaderMask(std::span<std::uint8_t> page0) {
  if (page0.size() < header::kMaskedStart + header::kMaskedLength) {
    throw Error(Error::Kind::Usage, "page 0 buffer too small");
  }
  Rc4Apply(header::kMaskKey, page0.subspan(header::kMaskedStart, header::kMaskedLength));
}

DatabaseHeader DecodeHeader(std::span<const std::uint8_t> page0) {
  if (page0.size() < kPageSize) throw Error(Error::Kind::NotJet4, "not a Jet 4.0 file: too short");
  const ByteReader raw(page0, 0);
  const auto name = raw.Field(header::kEngineName, sizeof(header::kEngineNameText));
  if (raw.U8(0) != static_cast<std::uint8_t>(PageType::Header) ||
      std::memcmp(name.data(), header::kEngineNameText, name.size()) != 0) {
    throw Error(Error::Kind::NotJet4, "not a Jet 4.0 file");
  }
  DatabaseHeader result;
  result.version = raw.U8(header::kVersion);
  if (result.version != header::kVersionJet4) {
    throw Error(Error::Kind::NotJet4, "not a Jet 4.0 file: format version " +
                                          std::to_string(result.version));
  }

  std::vector<std::uint8_t> clear(page0.begin(), page0.begin() + kPageSize);
  ApplyHeaderMask(clear);
  const ByteReader page(clear, 0);
  result.codePage = page.U16(header::kCodePage);
  result.databaseKey = page.U32(header::kDatabaseKey);
  result.sortLcid = page.U16(header::kSortOrder);
  result.sortVersion = page.U8(header::kSortOrder + 3);
  result.creationDate = page.F64(header::kCreationDate);

  // The password is XORed with the integer part of the creation date repeated; with no
  // password the stored bytes are the bare mask.
  std::array<std::uint8_t, 4> mask{};
  const double day = std::trunc(result.creationDate);
  if (std::isfinite(day) && std::fabs(day) < 2147483648.0) {
    const auto dayNumber = static_cast<std::uint32_t>(static_cast<std::int32_t>(day));
    std::memcpy(mask.data(), &dayNumber, mask.size());
  }
  std::vector<std::uint8_t> password(header::kPasswordLength);
  const auto stored = page.Field(header::kPassword, header::kPasswordLength);
  for (std::size_t i = 0; i < password.size(); ++i) password[i] = stored[i] ^ mask[i % 4];
  std::size_t used = password.size();
  while (used >= 2 && password[used - 1] == 0 && password[used - 2] == 0) used -= 2;
  result.password = Utf16LeToUtf8(std::span<const std::uint8_t>(password.data(), used));
  return result;
}

void DecryptPage(std::uint32_t databaseKey, std::uint32_t pageNumber, std::span<std::uint8_t> page) {
  if (databaseKey == 0 || pageNumber == 0) return;
  const std::uint32_t pageKey = databaseKey ^ pageNumber;
  std::array<std::uint8_t, 4> key{};
  std::memcpy(key.data(), &pageKey, key.size());
  Rc4Apply(key, page);
}

}  // namespace jet
