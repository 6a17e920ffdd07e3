// Every table of every real Jet 4.0 file must read the same as mdb-export (mdbtools, an
// independent reader) prints it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "FixturePaths.h"
#include "MdbTools.h"
#include "jet/DatabaseReader.h"

namespace {

constexpr char kDateFormat[] = "%Y-%m-%d %H:%M:%S";

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// An OLE date as mdb-export prints it with kDateFormat: the time of day is rounded to the
// nearest second from the fraction alone (so 36622.742760416666, whose fraction is a hair
// under 17:49:34.5, prints as 17:49:34).
std::string FormatDate(double oleDate) {
  const double day = std::floor(oleDate);
  const auto seconds = static_cast<std::int64_t>(day) * 86400 +
                       std::llround((oleDate - day) * 86400.0);
  const std::int64_t days = seconds / 86400 - 25569;  // 1899-12-30 -> 1970-01-01
  const std::int64_t secondOfDay = seconds % 86400;
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(days, y, m, d);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d,
                static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                static_cast<int>(secondOfDay % 60));
  return text;
}

// mdbtools writes the last eight bytes of a GUID as one group, without the usual dash.
std::string FormatGuid(const jet::Guid& g) {
  const auto& b = g.bytes;
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X%02X%02X}", b[3],
                b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return text;
}

// Our value in the text mdb-export gives it with "-b hex" and kDateFormat; "NULL" for a
// null so nulls and empty strings stay apart. mdb-export prints text as C strings, so a
// text is compared up to its first U+0000.
std::string AsExported(const jet::Value& v, jet::ColumnType type) {
  using K = jet::Value::Kind;
  switch (v.GetKind()) {
    case K::Null: return "NULL";
    case K::Bool: return v.AsBool() ? "1" : "0";
    case K::Byte: return std::to_string(v.AsByte());
    case K::Int16: return std::to_string(v.AsInt16());
    case K::Int32: return std::to_string(v.AsInt32());
    case K::DateTime: return "'" + FormatDate(v.AsDate()) + "'";
    case K::Text: return "'" + v.AsText().substr(0, v.AsText().find('\0')) + "'";
    case K::Binary: {
      // mdb-export prints a Binary (not OLE) column through a C string: it stops at the
      // first zero byte.
      const jet::Bytes& bytes = v.AsBinary();
      const bool cut = type == jet::ColumnType::Binary;
      const auto end = cut ? std::find(bytes.begin(), bytes.end(), 0) : bytes.end();
      return "'" + Hex({bytes.data(), static_cast<std::size_t>(end - bytes.begin())}) + "'";
    }
    case K::Guid: {
      const std::string text = FormatGuid(v.AsGuid());
      return "'" + Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) + "'";
    }
    default: {
      std::ostringstream out;
      out.precision(15);
      out << v.ToNumber();
      return out.str();
    }
  }
}

std::string AsExported(const jettest::CsvField& field, jet::ColumnType type) {
  if (field.null) return "NULL";
  switch (type) {
    case jet::ColumnType::DateTime:
    case jet::ColumnType::Text:
    case jet::ColumnType::Memo:
    case jet::ColumnType::Binary:
    case jet::ColumnType::Ole:
    case jet::ColumnType::Guid: return "'" + field.text + "'";
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
    case jet::ColumnType::Currency:
    case jet::ColumnType::Numeric: {
      std::ostringstream out;
      out.precision(15);
      out << std::stod(field.text);
      return out.str();
    }
    default: return field.text;
  }
}

// One line per row: "column=value|column=value..." over the columns both sides can print.
using RowTexts = std::vector<std::string>;

class FixtureExport : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureExport, EveryTableReadsAsMdbExportPrintsIt) {
  const auto path = jettest::Fixture(GetParam());
  const jet::DatabaseReader db = jet::DatabaseReader::Open(path);

  const auto listed = jettest::RunProgram({"mdb-tables", "-1", "-S", path.string()});
  ASSERT_TRUE(listed) << "mdb-tables failed; is mdbtools installed?";
  std::vector<std::string> theirTables;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) theirTables.push_back(line);
  }
  std::vector<std::string> ourTables;
  for (const jet::CatalogEntry& entry : db.Tables()) ourTables.push_back(entry.name);
  EXPECT_EQ(ourTables, theirTables);

  for (const std::string& name : theirTables) {
    SCOPED_TRACE("table " + name);
    const auto exported = jettest::RunProgram(
        {"mdb-export", "-b", "hex", "-D", kDateFormat, "-T", kDateFormat, path.string(), name});
    ASSERT_TRUE(exported);
    const std::vector<jettest::CsvRow> csv = jettest::ParseCsv(*exported);
    ASSERT_FALSE(csv.empty());

    const jet::TableDefinition table = db.ReadTable(name);
    // Header names map mdb-export's columns to ours. Access's internal type 0x11 is not
    // printed by mdbtools, so it is left out on both sides.
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // ours, theirs
    ASSERT_EQ(csv[0].size(), table.columns.size());
    for (std::size_t theirs = 0; theirs < csv[0].size(); ++theirs) {
      const auto ours = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const jet::ColumnDef& c) { return c.name == csv[0][theirs].text; });
      ASSERT_NE(ours, table.columns.end()) << csv[0][theirs].text;
      if (ours->type == jet::ColumnType::AccessObject) continue;
      columns.emplace_back(static_cast<std::size_t>(ours - table.columns.begin()), theirs);
    }

    RowTexts expected;
    for (std::size_t r = 1; r < csv.size(); ++r) {
      std::string text;
      for (const auto& [ours, theirs] : columns) {
        text += table.columns[ours].name + "=" + AsExported(csv[r][theirs], table.columns[ours].type) + "|";
      }
      expected.push_back(text);
    }
    RowTexts actual;
    jet::TableScanner scanner = db.Scan(table);
    for (std::vector<jet::Value> row; scanner.Next(row);) {
      std::string text;
      for (const auto& [ours, theirs] : columns) {
        text += table.columns[ours].name + "=" + AsExported(row[ours], table.columns[ours].type) + "|";
      }
      actual.push_back(text);
    }
    // mdbtools returns a moved row where its data now lives rather than where the row was
    // inserted; with moved rows only the set of rows can be compared.
    if (scanner.MovedRowsRead() > 0) {
      std::sort(expected.begin(), expected.end());
      std::sort(actual.begin(), actual.end());
    }
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
      EXPECT_EQ(actual[i], expected[i]) << "row " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, FixtureExport,
                         ::testing::Values("adox_jet4.mdb", "empty.mdb", "delTestV2000.mdb",
                                           "overflowTestV2000.mdb", "testUnicodeCompV2003.mdb"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
