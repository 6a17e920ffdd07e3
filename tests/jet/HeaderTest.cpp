/*
 * Checks header decoding against page 0 of real files and against edited copies of it. Masked
 * fields can be edited only between two ApplyHeaderMask calls: the first uncovers them, the second
 * restores the form DecodeHeader takes.
 */
#include "jet/DatabaseHeader.h"

#include <gtest/gtest.h>

#include <vector>

#include "FixturePaths.h"
#include "jet/Error.h"
#include "jet/PageFile.h"

namespace {

std::vector<std::uint8_t> Page0(const std::string& fixture) {
  return jet::PageFile::Open(jettest::Fixture(fixture), jet::PageFile::Access::ReadOnly).ReadPage(0);
}

TEST(DatabaseHeader, DecodesTheMaskedFieldsOfRealFiles) {
  // Creation date of adox_jet4.mdb is 42329.94... (2015-11-21 22:32); its password area
  // is the bare date mask, i.e. no password.
  const jet::DatabaseHeader header = jet::DecodeHeader(Page0("adox_jet4.mdb"));
  EXPECT_EQ(header.version, 1);
  EXPECT_EQ(header.codePage, 1252);
  EXPECT_EQ(header.databaseKey, 0u);
  EXPECT_EQ(header.sortLcid, 0x0409);
  EXPECT_EQ(header.sortVersion, 0);
  EXPECT_NEAR(header.creationDate, 42329.94, 0.01);
  EXPECT_EQ(header.password, "");
}

TEST(DatabaseHeader, MaskIsTheKnownKeystreamAndItsOwnInverse) {
  // On zero bytes the mask leaves its own keystream, so the page shows it directly.
  std::vector<std::uint8_t> page(jet::kPageSize, 0);
  jet::ApplyHeaderMask(page);
  // First and last keystream bytes as published for the Jet 4 header.
  EXPECT_EQ(page[0x18], 0xB5);
  EXPECT_EQ(page[0x19], 0x6F);
  EXPECT_EQ(page[0x97], 0xD4);
  // The byte just past the mask stays untouched: it covers 0x18 to 0x97, 128 bytes.
  EXPECT_EQ(page[0x98], 0x00);
  jet::ApplyHeaderMask(page);
  EXPECT_EQ(page, std::vector<std::uint8_t>(jet::kPageSize, 0));
}

TEST(DatabaseHeader, RejectsFilesThatAreNotJet4) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"Jet 3 version byte", 0x14, 0x00},
      {"ACE 12 version byte", 0x14, 0x02},
      {"wrong page type", 0x00, 0x01},
      {"wrong engine name", 0x04, 'X'},
  };
  const auto original = Page0("empty.mdb");
  for (const Case& c : cases) {
    // A fresh copy for each case leaves its one changed byte as the sole cause of the rejection.
    auto page = original;
    page[c.offset] = c.byte;
    try {
      jet::DecodeHeader(page);
      ADD_FAILURE() << c.name << " accepted";
    } catch (const jet::Error& e) {
      EXPECT_EQ(e.GetKind(), jet::Error::Kind::NotJet4) << c.name;
    }
  }
}

TEST(DatabaseHeader, RecoversAPasswordMaskedWithTheCreationDate) {
  auto page = Page0("adox_jet4.mdb");
  jet::ApplyHeaderMask(page);
  // Integer part of the creation date 42329 = 0xA559, little-endian 59 A5 00 00.
  const std::uint8_t mask[4] = {0x59, 0xA5, 0x00, 0x00};
  const char16_t secret[] = u"Pw\u00e9";
  // The bare mask over all 40 bytes stands for an empty password, so the characters not set below
  // add nothing to the result. The 4-byte mask spans two UTF-16 characters: 'P' (50 00) is stored
  // as 09 A5, while 'w' meets the zero half and stays 77 00.
  for (std::size_t i = 0; i < 40; ++i) page[0x42 + i] = mask[i % 4];
  for (std::size_t i = 0; i < 3; ++i) {
    page[0x42 + 2 * i] ^= static_cast<std::uint8_t>(secret[i] & 0xFF);
    page[0x43 + 2 * i] ^= static_cast<std::uint8_t>(secret[i] >> 8);
  }
  jet::ApplyHeaderMask(page);
  // U+00E9 comes back as two UTF-8 bytes, C3 A9.
  EXPECT_EQ(jet::DecodeHeader(page).password, "Pw\xC3\xA9");
}

}  // namespace
