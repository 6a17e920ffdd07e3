// A new database against the one the Jet 4.0 engine itself wrote (adox_jet4.mdb): same
// pages, same system tables, columns, indexes, flags, counts and catalog rows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "FixturePaths.h"
#include "MdbTools.h"
#include "WriterTestSupport.h"
#include "jet/ByteReader.h"
#include "jet/DatabaseCreator.h"
#include "jet/DatabaseHeader.h"
#include "jet/DatabaseReader.h"
#include "jet/CatalogWriter.h"
#include "jet/PageStore.h"
#include "jet/Error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two whole database files as byte images, compared by position: offset i of one is set against
// offset i of the other.
struct Pair {
  Bytes jet;   // written by the Jet engine
  Bytes ours;  // written by us with the same creation date
};

// The creation date is decoded from the header page of Jet's file and handed to BuildNewDatabase.
// With another date the header pages would differ in their date bytes, and the page comparison
// would report it.
Pair NewDatabaseBesideJets() {
  Pair pair;
  pair.jet = jettest::ReadAll(jettest::Fixture("adox_jet4.mdb"));
  const double created = jet::DecodeHeader(std::span(pair.jet).first(jet::kPageSize)).creationDate;
  pair.ours = jet::BuildNewDatabase(created);
  return pair;
}

// Bytes of a TDEF page that Jet fills with leftovers of memory: the fixed-area offset of
// variable-length columns, the order byte of unused index column slots and the 4 bytes
// after an index's root page.
std::set<std::size_t> TdefLeftovers(const Bytes& page) {
  // Reads this one page and follows no continuation page, so the collected offsets count from the
  // start of the page, as in the loop that compares pages.
  const jet::ByteReader in(page, 0);
  std::set<std::size_t> ignored;
  const std::uint32_t realIndexes = in.U32(jet::tdef::kRealIndexes);
  const std::uint16_t columns = in.U16(jet::tdef::kColumns);
  // The column descriptors begin after the fixed header and one count entry per real index. From
  // here on at walks the sections in their stored order, so each loop must advance it by exactly
  // what its section takes, or all later offsets would be wrong.
  std::size_t at = jet::tdef::kSectionsStart + jet::tdef::kRealIndexCountSize * realIndexes;
  for (std::uint16_t c = 0; c < columns; ++c, at += jet::tdef::kColumnSize) {
    // A column with the fixed flag has a real offset, which stays under comparison. For the others
    // both bytes of the 16-bit field are ignored.
    if ((in.U8(at + jet::tdef::kColFlags) & jet::columnflag::kFixed) == 0) {
      ignored.insert({at + jet::tdef::kColFixedOffset, at + jet::tdef::kColFixedOffset + 1});
    }
  }
  // The column names follow the descriptors, each a 16-bit byte length and then the text. A name
  // of 8 bytes moves at on by 10.
  for (std::uint16_t c = 0; c < columns; ++c) at += 2 + in.U16(at);
  for (std::uint32_t i = 0; i < realIndexes; ++i, at += jet::tdef::kRealIndexSize) {
    for (std::size_t slot = 0; slot < jet::tdef::kIdxColumnSlots; ++slot) {
      // A slot takes three bytes: a 16-bit column number and the order byte. The number 0xFFFF
      // marks a slot without a column, and only then is the third byte ignored. Slot 2, for
      // example, begins 6 bytes after the first slot and has its order byte at 8.
      const std::size_t entry = at + jet::tdef::kIdxColumns + 3 * slot;
      if (in.U16(entry) == 0xFFFF) ignored.insert(entry + 2);
    }
    for (std::size_t k = 42; k < 46; ++k) ignored.insert(at + k);
  }
  return ignored;
}

// The DateCreate and DateUpdate bytes of the catalog rows: Jet stamps them a few
// milliseconds after the header's creation date.
std::set<std::size_t> CatalogRowDates(const Bytes& page) {
  const jet::ByteReader in(page, 0);
  std::set<std::size_t> ignored;
  for (std::uint16_t row = 0; row < in.U16(jet::datapage::kRowCount); ++row) {
    // Row table entries are 16 bits wide, so the entry of row 3 lies 6 bytes into the table. The
    // mask keeps only the offset part of the entry; other bits left in would send start to the
    // wrong place.
    const std::size_t start = in.U16(jet::datapage::kRowTable + 2u * row) & jet::datapage::kOffsetMask;
    // Bytes 12 to 27 of the row, two 8-byte dates back to back: 2 bytes stand before the fixed
    // area, and the dates begin 10 bytes into it.
    for (std::size_t k = 2 + 10; k < 2 + 26; ++k) ignored.insert(start + k);
  }
  return ignored;
}

// The ignored offsets are worked out from Jet's page and not from ours, so a wrong structure on
// our side cannot shift the mask and hide itself.
TEST(NewDatabase, IsTheJetEnginesNewDatabasePageForPage) {
  const Pair pair = NewDatabaseBesideJets();
  // Must hold before the loop runs: the page count comes from Jet's file, and a shorter file of
  // ours would be read past its end.
  ASSERT_EQ(pair.ours.size(), pair.jet.size());
  for (std::size_t page = 0; page < pair.jet.size() / jet::kPageSize; ++page) {
    const Bytes jetPage(pair.jet.begin() + static_cast<std::ptrdiff_t>(page * jet::kPageSize),
                        pair.jet.begin() + static_cast<std::ptrdiff_t>((page + 1) * jet::kPageSize));
    const Bytes ourPage(pair.ours.begin() + static_cast<std::ptrdiff_t>(page * jet::kPageSize),
                        pair.ours.begin() + static_cast<std::ptrdiff_t>((page + 1) * jet::kPageSize));
    std::set<std::size_t> ignored;
    if (jetPage[0] == static_cast<std::uint8_t>(jet::PageType::TableDef)) ignored = TdefLeftovers(jetPage);
    // Page 14 holds the catalog rows in this file. Dates on other data pages are not masked and
    // would count as differences.
    if (page == 14) ignored = CatalogRowDates(jetPage);
    std::size_t differences = 0;
    for (std::size_t i = 0; i < jet::kPageSize; ++i) {
      if (jetPage[i] != ourPage[i] && ignored.count(i) == 0) {
        // Differences are all counted but only the first five of a page are printed, so a page
        // that is wrong throughout does not flood the log and the total below is still right.
        if (++differences <= 5) {
          ADD_FAILURE() << "page " << page << " offset 0x" << std::hex << i << ": Jet "
                        << int{jetPage[i]} << ", ours " << int{ourPage[i]};
        }
      }
    }
    EXPECT_EQ(differences, 0u) << "page " << page;
  }
}

// Page numbers and usage map places are compared too, so a table of the same shape laid out
// elsewhere fails. Each list has its size asserted before both sides are indexed. A failed ASSERT
// leaves only this function; the calling test goes on.
void ExpectSameDefinition(const jet::TableDefinition& jetTable, const jet::TableDefinition& ours) {
  EXPECT_EQ(ours.tdefPage, jetTable.tdefPage);
  EXPECT_EQ(ours.rowCount, jetTable.rowCount);
  EXPECT_EQ(ours.tableType, jetTable.tableType);
  EXPECT_EQ(ours.maxColumns, jetTable.maxColumns);
  EXPECT_EQ(ours.varColumns, jetTable.varColumns);
  EXPECT_EQ(ours.ownedMap, jetTable.ownedMap);
  EXPECT_EQ(ours.freeMap, jetTable.freeMap);
  ASSERT_EQ(ours.columns.size(), jetTable.columns.size());
  for (std::size_t i = 0; i < ours.columns.size(); ++i) {
    const jet::ColumnDef& a = jetTable.columns[i];
    const jet::ColumnDef& b = ours.columns[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.number, a.number);
    EXPECT_EQ(b.length, a.length);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.extraFlags, a.extraFlags);
    EXPECT_EQ(b.sortOrder, a.sortOrder);
    // Each position field has a meaning for one sort of column only. The fixed offset of a
    // variable-length column is a leftover, as in TdefLeftovers, and could differ without any
    // fault.
    if (a.IsFixed()) {
      EXPECT_EQ(b.fixedOffset, a.fixedOffset);
    } else {
      EXPECT_EQ(b.varIndex, a.varIndex);
    }
  }
  ASSERT_EQ(ours.realIndexes.size(), jetTable.realIndexes.size());
  for (std::size_t i = 0; i < ours.realIndexes.size(); ++i) {
    const jet::RealIndexDef& a = jetTable.realIndexes[i];
    const jet::RealIndexDef& b = ours.realIndexes[i];
    ASSERT_EQ(b.columns.size(), a.columns.size());
    for (std::size_t k = 0; k < a.columns.size(); ++k) {
      EXPECT_EQ(b.columns[k].column, a.columns[k].column);
      EXPECT_EQ(b.columns[k].ascending, a.columns[k].ascending);
    }
    EXPECT_EQ(b.usageMap, a.usageMap);
    EXPECT_EQ(b.rootPage, a.rootPage);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.uniqueCount, a.uniqueCount);
  }
  ASSERT_EQ(ours.logicalIndexes.size(), jetTable.logicalIndexes.size());
  for (std::size_t i = 0; i < ours.logicalIndexes.size(); ++i) {
    EXPECT_EQ(ours.logicalIndexes[i].name, jetTable.logicalIndexes[i].name);
    EXPECT_EQ(ours.logicalIndexes[i].number, jetTable.logicalIndexes[i].number);
    EXPECT_EQ(ours.logicalIndexes[i].realIndex, jetTable.logicalIndexes[i].realIndex);
    EXPECT_EQ(ours.logicalIndexes[i].type, jetTable.logicalIndexes[i].type);
  }
  ASSERT_EQ(ours.longValueMaps.size(), jetTable.longValueMaps.size());
  for (std::size_t i = 0; i < ours.longValueMaps.size(); ++i) {
    EXPECT_EQ(ours.longValueMaps[i].column, jetTable.longValueMaps[i].column);
    EXPECT_EQ(ours.longValueMaps[i].owned, jetTable.longValueMaps[i].owned);
    EXPECT_EQ(ours.longValueMaps[i].free, jetTable.longValueMaps[i].free);
  }
}

// Both files go through the same reader here, so a failure names a field and not a byte offset.
// Most header fields are checked against literal values, the rest against Jet's file.
TEST(NewDatabase, SystemCatalogMatchesJetFieldByField) {
  const Pair pair = NewDatabaseBesideJets();
  const jet::DatabaseReader jetDb = jet::DatabaseReader::FromBytes(pair.jet);
  const jet::DatabaseReader ourDb = jet::DatabaseReader::FromBytes(pair.ours);

  const jet::DatabaseHeader& header = ourDb.Header();
  EXPECT_EQ(header.version, jet::header::kVersionJet4);
  EXPECT_EQ(header.codePage, 1252);
  EXPECT_EQ(header.databaseKey, 0u);
  EXPECT_EQ(header.sortLcid, 0x0409);
  EXPECT_EQ(header.sortVersion, 0);
  // The date was taken from Jet's header, so it must come back to the last bit; only the dates
  // inside rows get a tolerance.
  EXPECT_EQ(header.creationDate, jetDb.Header().creationDate);
  EXPECT_EQ(header.password, "");

  ASSERT_EQ(ourDb.Catalog().size(), jetDb.Catalog().size());
  // Entries are paired by position, so the order of the catalog has to agree as well as its
  // content.
  for (std::size_t i = 0; i < jetDb.Catalog().size(); ++i) {
    const jet::CatalogEntry& a = jetDb.Catalog()[i];
    const jet::CatalogEntry& b = ourDb.Catalog()[i];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.parentId, a.parentId);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.flags, a.flags);
  }
  for (const char* name : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
    SCOPED_TRACE(name);
    ExpectSameDefinition(jetDb.ReadTable(name), ourDb.ReadTable(name));
    const auto jetRows = jetDb.ReadAllRows(name);
    const auto ourRows = ourDb.ReadAllRows(name);
    ASSERT_EQ(ourRows.size(), jetRows.size());
    for (std::size_t r = 0; r < jetRows.size(); ++r) {
      for (std::size_t c = 0; c < jetRows[r].size(); ++c) {
        if (jetRows[r][c].GetKind() == jet::Value::Kind::DateTime) {
          // Dates count in days, so 1.0 / 86400 is one second, ample for the few milliseconds
          // between the header's date and Jet's row stamps.
          EXPECT_NEAR(ourRows[r][c].AsDate(), jetRows[r][c].AsDate(), 1.0 / 86400) << r << "," << c;
        } else {
          EXPECT_EQ(ourRows[r][c], jetRows[r][c]) << "row " << r << " column " << c;
        }
      }
    }
  }
  EXPECT_TRUE(ourDb.UserTableNames().empty());
}

TEST(NewDatabase, IndependentReadersSeeTheSystemTables) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "new.mdb";
  jet::CreateDatabase(path, 45293.5);
  // -S adds the system tables, without which a new database would list nothing, and -1 puts one
  // name on a line.
  const auto tables = jettest::RunProgram({"mdb-tables", "-1", "-S", path.string()});
  ASSERT_TRUE(tables.has_value());
  EXPECT_EQ(*tables, "MSysObjects\nMSysACEs\nMSysQueries\nMSysRelationships\n");
  const auto objects = jettest::ExportTable(path, "MSysObjects");
  // One line for each catalog row, with no header line: the four tables and four other objects.
  EXPECT_EQ(std::count(objects.begin(), objects.end(), '\n'), 8);
  EXPECT_NE(objects.find("\"MSysDb\""), std::string::npos);
  // This reader is asked for user tables, so a new database gives one line with an empty JSON
  // array.
  EXPECT_EQ(jettest::MdbReaderLines(path), std::vector<std::string>{"[]"});
}

TEST(NewDatabase, NeverReplacesAnExistingFile) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "taken.mdb";
  { std::ofstream(path) << "precious"; }
  try {
    jet::CreateDatabase(path, 45293.5);
    FAIL() << "created over an existing file";
  } catch (const jet::Error& e) {
    EXPECT_EQ(e.GetKind(), jet::Error::Kind::FileExists);
  }
  // A refusal that came only after opening the file for writing could have emptied it, so the old
  // content is checked byte for byte.
  EXPECT_EQ(jettest::ReadAll(path), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  // Nothing is left behind by the refused attempt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

Bytes ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The catalog's indexes live on one page each; once one is full a new table is refused
// before anything is written, and the tables made until then stay whole.
TEST(NewDatabase, FullCatalogRefusesNewTablesWholly) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "many.mdb";
  jet::CreateDatabase(path, 45293.5);
  jet::FilePageStore store(path, jet::SyncPolicy::OsCache);
  const jet::DatabaseReader fresh = jet::DatabaseReader::Open(path);
  jet::CatalogWriter db(store, fresh.ReadTable("MSysObjects"), fresh.ReadTable("MSysACEs"));
  std::size_t created = 0;
  Bytes before;
  for (; created < 400; ++created) {
    // Taken anew before each attempt, so after a refusal it holds the file as the last successful
    // table left it.
    before = ReadWhole(path);
    try {
      db.CreateTable("table" + std::to_string(created), {{"x", jet::ColumnType::Long}}, 45293.5);
    } catch (const jet::Error& e) {
      EXPECT_EQ(e.GetKind(), jet::Error::Kind::Unsupported) << e.what();
      // Leaving here skips the increment, so created is the number of tables made: if "table150"
      // is refused, it is 150 and the tables 0 to 149 exist.
      break;
    }
  }
  ASSERT_GT(created, 100u);
  // Reaching 400 would mean that no refusal came, and before would then not be the final state of
  // the file.
  ASSERT_LT(created, 400u);
  EXPECT_EQ(ReadWhole(path), before);

  const jet::DatabaseReader reader = jet::DatabaseReader::Open(path);
  EXPECT_EQ(reader.UserTableNames().size(), created);
  // A new database has 16 ACEs and 8 catalog objects; each table adds three ACEs and one object.
  // With 150 tables that makes 466 rows here and a unique count of 158 below.
  EXPECT_EQ(reader.ReadAllRows("MSysACEs").size(), 16 + 3 * created);
  EXPECT_EQ(reader.ReadTable("MSysObjects").realIndexes[1].uniqueCount, 8 + created);
  const auto tables = jettest::RunProgram({"mdb-tables", "-1", path.string()});
  ASSERT_TRUE(tables.has_value());
  EXPECT_EQ(static_cast<std::size_t>(std::count(tables->begin(), tables->end(), '\n')), created);
}

}  // namespace
