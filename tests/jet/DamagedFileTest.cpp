// Damaged databases: each case patches a few bytes of a real file (empty.mdb, 24 pages)
// and must end in a jet::Error that names the broken page - never a crash or a hang.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FixturePaths.h"
#include "jet/DatabaseReader.h"
#include "jet/Error.h"
#include "jet/Format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& file, std::uint32_t page, std::size_t offset, std::uint16_t value) {
  const std::size_t at = page * jet::kPageSize + offset;
  file.at(at) = static_cast<std::uint8_t>(value);
  file.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& file, std::uint32_t page, std::size_t offset, std::uint32_t value) {
  Put16(file, page, offset, static_cast<std::uint16_t>(value));
  Put16(file, page, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Opens the bytes and reads every row of every table, as the viewer of a record would.
void ReadEverything(Bytes file) {
  const jet::DatabaseReader db = jet::DatabaseReader::FromBytes(std::move(file));
  for (const jet::CatalogEntry& entry : db.Tables()) {
    const jet::TableDefinition table = db.ReadTable(entry);
    jet::TableScanner scanner = db.Scan(table);
    for (std::vector<jet::Value> row; scanner.Next(row);) {
    }
  }
}

// Places in empty.mdb the cases refer to (checked against the file before patching).
constexpr std::uint32_t kCatalogDataPage = 14;      // MSysObjects rows, 18 of them
constexpr std::uint32_t kLongValuePage = 23;        // LVAL page holding MSysDb's properties
constexpr std::size_t kMsysDbLvPropHeader = 0xEE2;  // on page 14: 5C 00 00 40 | 00 17 00 00
constexpr std::size_t kLongValueRecord = 0xFA4;     // row 0 of page 23

struct Case {
  const char* name;
  std::function<void(Bytes&)> damage;
  jet::Error::Kind kind;
  std::string message;  // expected start of the error text
};

TEST(DamagedFile, EachDamageGivesAClearErrorNamingThePage) {
  const Bytes original = jettest::ReadAll(jettest::Fixture("empty.mdb"));
  ASSERT_EQ(original.size(), 24 * jet::kPageSize);
  ASSERT_EQ(original[kCatalogDataPage * jet::kPageSize + kMsysDbLvPropHeader + 3], 0x40);
  ASSERT_EQ(original[kLongValuePage * jet::kPageSize + kLongValueRecord], 0x4D);  // "MR2"

  const Case cases[] = {
      {"empty file", [](Bytes& f) { f.clear(); }, jet::Error::Kind::NotJet4, "not a Jet 4.0 file"},
      {"half a header page", [](Bytes& f) { f.resize(2000); }, jet::Error::Kind::NotJet4,
       "not a Jet 4.0 file"},
      {"Jet 3 file", [](Bytes& f) { f[0x14] = 0; }, jet::Error::Kind::NotJet4,
       "not a Jet 4.0 file: format version 0"},
      {"truncated before the catalog rows", [](Bytes& f) { f.resize(14 * jet::kPageSize); },
       jet::Error::Kind::Damaged, "damaged page 6: usage map lists page 14 beyond the end"},
      {"truncated inside a page",
       [](Bytes& f) { f.resize(14 * jet::kPageSize + 100); }, jet::Error::Kind::Damaged,
       "damaged page 6: usage map lists page 14"},
      {"table definition chain loops to itself", [](Bytes& f) { Put32(f, 2, jet::tdef::kNextPage, 2); },
       jet::Error::Kind::Damaged, "damaged page 2: table definition chain"},
      {"table definition continues on a data page",
       [](Bytes& f) { Put32(f, 2, jet::tdef::kNextPage, kCatalogDataPage); },
       jet::Error::Kind::Damaged, "damaged page 14: expected a table definition page"},
      {"table definition continues past the end",
       [](Bytes& f) { Put32(f, 2, jet::tdef::kNextPage, 70000); }, jet::Error::Kind::Damaged,
       "damaged page 70000: lies beyond the end of the file"},
      {"column count larger than the definition",
       [](Bytes& f) { Put16(f, 2, jet::tdef::kColumns, 5000); }, jet::Error::Kind::Damaged,
       "damaged page 2: 5000 columns do not fit"},
      {"usage map pointer to a page past the end",
       [](Bytes& f) { Put32(f, 2, jet::tdef::kOwnedMap, 9999u << 8); },
       jet::Error::Kind::Damaged, "damaged page 9999: lies beyond"},
      {"usage map pointer to a missing row",
       [](Bytes& f) { Put32(f, 2, jet::tdef::kOwnedMap, (6u << 8) | 200); },
       jet::Error::Kind::Damaged, "damaged page 6: row 200 does not exist"},
      {"row table longer than the page",
       [](Bytes& f) { Put16(f, kCatalogDataPage, jet::datapage::kRowCount, 0xFFFF); },
       jet::Error::Kind::Damaged, "damaged page 14: row table of 65535 entries"},
      {"row starting inside the row table",
       [](Bytes& f) { Put16(f, kCatalogDataPage, jet::datapage::kRowTable, 0x0005); },
       jet::Error::Kind::Damaged, "damaged page 14: row 0 has the impossible extent"},
      {"row claiming more columns than it has bytes",
       [](Bytes& f) { Put16(f, kCatalogDataPage, 0xFB5, 0xFFFF); }, jet::Error::Kind::Damaged,
       "damaged page 14: row of 75 bytes cannot hold 65535 columns"},
      {"moved row forwarding to itself",
       [](Bytes& f) {
         Put16(f, kCatalogDataPage, jet::datapage::kRowTable, 0xFB5 | jet::datapage::kRowMoved);
         Put32(f, kCatalogDataPage, 0xFB5, kCatalogDataPage << 8);  // row 0 of page 14
       },
       jet::Error::Kind::Damaged, "damaged page 14: moved row forwards more than"},
      {"long value chain looping to itself",
       [](Bytes& f) {
         f[kCatalogDataPage * jet::kPageSize + kMsysDbLvPropHeader + 3] = 0x00;  // chain
         Put32(f, kLongValuePage, kLongValueRecord, kLongValuePage << 8);
       },
       jet::Error::Kind::Damaged, "damaged page 23: long value chain returns to row 0"},
      {"long value longer than its record",
       [](Bytes& f) { Put16(f, kCatalogDataPage, kMsysDbLvPropHeader, 0x2000); },
       jet::Error::Kind::Damaged, "damaged page 23: 8192-byte field"},
      {"long value of an unknown kind",
       [](Bytes& f) { f[kCatalogDataPage * jet::kPageSize + kMsysDbLvPropHeader + 3] = 0xC0; },
       jet::Error::Kind::Damaged, "damaged page 14: long value of unknown storage kind"},
  };
  for (const Case& c : cases) {
    Bytes file = original;
    c.damage(file);
    try {
      ReadEverything(std::move(file));
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const jet::Error& e) {
      EXPECT_EQ(e.GetKind(), c.kind) << c.name << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

TEST(DamagedFile, ABrokenPropertyBlobLeavesTheCatalogReadable) {
  // MSysDb's LvProp points at a page past the end: the catalog still lists every object
  // (it reads no long values), and only reading that column reports the damage.
  Bytes file = jettest::ReadAll(jettest::Fixture("empty.mdb"));
  Put32(file, kCatalogDataPage, kMsysDbLvPropHeader + 4, 500u << 8);
  const jet::DatabaseReader db = jet::DatabaseReader::FromBytes(file);
  EXPECT_EQ(db.Catalog().size(), 18u);
  EXPECT_EQ(db.ReadAllRows("MSysACEs").size(), 52u);
  try {
    db.ReadAllRows("MSysObjects");
    ADD_FAILURE() << "broken long value read";
  } catch (const jet::Error& e) {
    EXPECT_STREQ(e.what(), "damaged page 500: lies beyond the end of the file (24 pages)");
  }
}

TEST(DamagedFile, StaleMapEntriesAndUnknownMapKindsStillReadEveryRow) {
  const Bytes original = jettest::ReadAll(jettest::Fixture("empty.mdb"));
  const std::size_t catalogRows = jet::DatabaseReader::FromBytes(original).Catalog().size();
  ASSERT_EQ(catalogRows, 18u);

  // The owned map of MSysObjects (page 6, row 0 at 0xFBB) also lists the header page and
  // an LVAL page: neither is a data page of the table, so both are passed over.
  Bytes stale = original;
  stale[6 * jet::kPageSize + 0xFBB + 5] |= 0x01;                      // page 0
  stale[6 * jet::kPageSize + 0xFBB + 5 + kLongValuePage / 8] |= 0x80;  // page 23
  EXPECT_EQ(jet::DatabaseReader::FromBytes(stale).Catalog().size(), catalogRows);

  // A map kind from a later engine: every page is examined instead.
  Bytes unknownKind = original;
  unknownKind[6 * jet::kPageSize + 0xFBB] = 0x07;
  EXPECT_EQ(jet::DatabaseReader::FromBytes(unknownKind).Catalog().size(), catalogRows);
}

}  // namespace
