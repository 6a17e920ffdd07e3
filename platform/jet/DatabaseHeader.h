#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "jet/Format.h"

namespace jet {

// What page 0 says about the database, decoded from its masked region.
struct DatabaseHeader {
  std::uint8_t version = 0;
  std::uint16_t codePage = 0;
  std::uint32_t databaseKey = 0;  // non-zero: pages 1.. are RC4-encrypted
  std::uint16_t sortLcid = 0;
  std::uint8_t sortVersion = 0;
  double creationDate = 0.0;  // OLE date, local time
  std::string password;       // UTF-8, empty when none is set
};

// RC4 over data in place (encrypting and decrypting are the same operation).
void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

// Hides or reveals the 128 masked bytes of page 0 (0x18..0x97); the mask is its own
// inverse. A writer builds the clear page, masks it, then writes it.
void ApplyHeaderMask(std::span<std::uint8_t> page0);

// Checks the engine name and version and decodes the masked fields of page 0 (as read
// from the file, still masked). Throws jet::Error (NotJet4) for anything that is not a
// Jet 4.0 database.
DatabaseHeader DecodeHeader(std::span<const std::uint8_t> page0);

// Undoes the per-page encryption of databases with a non-zero key (page 0 is never
// encrypted).
void DecryptPage(std::uint32_t databaseKey, std::uint32_t pageNumber, std::span<std::uint8_t> page);

}  // namespace jet
