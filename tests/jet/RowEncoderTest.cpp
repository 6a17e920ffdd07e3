// Stored forms of rows and index keys, checked against bytes found in files the Jet engine
// wrote and the layouts worked out from them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "jet/CatalogWriter.h"
#include "jet/Error.h"
#include "jet/IndexKey.h"
#include "jet/RowEncoder.h"
#include "jet/SystemCatalog.h"
#include "jet/TextEncoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bit pattern unchanged, so encoding the double again must give the same eight bytes; a
// decimal literal for the date could differ in the last bit. The input must hold at least eight
// bytes.
double DoubleFromBytes(const Bytes& bytes) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes.data(), 8);
  return std::bit_cast<double>(bits);
}

// 2024-01-02 03:04:05 as Jet stores it.
const Bytes kDateBytes = {0x02, 0xc9, 0x3a, 0x17, 0xa4, 0x1d, 0xe6, 0x40};

jet::TableDefinition ReadTable() {
  return jet::CatalogWriter::DefineUserTable(
      "read", {{"read_value", jet::ColumnType::Double, 20}, {"read_time", jet::ColumnType::DateTime, 20}});
}

TEST(RowEncoder, RecordRowsHaveNoVariableTrailer) {
  const double date = DoubleFromBytes(kDateBytes);
  Bytes expected = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0x93, 0x40};
  expected.insert(expected.end(), kDateBytes.begin(), kDateBytes.end());
  expected.push_back(0x03);
  const std::vector<jet::Value> row{jet::Value::FromDouble(1234.5), jet::Value::FromDate(date)};
  EXPECT_EQ(jet::EncodeRow(ReadTable(), row), expected);

  // A null column keeps its space and clears its mask bit.
  const std::vector<jet::Value> withNull{jet::Value(), jet::Value::FromDate(date)};
  const Bytes encoded = jet::EncodeRow(ReadTable(), withNull);
  // Two bytes of column count, 2 x 8 bytes of values and one mask byte make 19, the same as
  // without the null; mask 0x02 has only read_time's bit set.
  ASSERT_EQ(encoded.size(), 19u);
  EXPECT_EQ(encoded.back(), 0x02);
}

// The expected bytes are the count 17 (0x11), the fixed columns up to byte 32, the name at 32
// (0x20), the SID at 40 (0x28) and the end of data at 42 (0x2a). The offset list runs backwards,
// so nine null variable columns, each repeating 42, come before 40 and 32. Then follow the
// variable count 11 and three mask bytes for 17 columns, of which the first eight are present.
TEST(RowEncoder, CatalogRowMatchesJetLayout) {
  // The MSysObjects row of a table `read` on TDEF page 16, owned by the admin SID.
  const double date = DoubleFromBytes(kDateBytes);
  std::vector<jet::Value> row(jet::catalog::objects::kColumnCount);
  row[0] = jet::Value::FromInt32(16);
  row[1] = jet::Value::FromInt32(jet::catalog::kTablesId);
  row[2] = jet::Value::FromText("read");
  row[3] = jet::Value::FromInt16(1);
  row[4] = jet::Value::FromDate(date);
  row[5] = jet::Value::FromDate(date);
  row[6] = jet::Value::FromBinary({0x64, 0x8b});
  row[7] = jet::Value::FromInt32(0);
  Bytes expected = {0x11, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0f, 0x01, 0x00};
  expected.insert(expected.end(), kDateBytes.begin(), kDateBytes.end());
  expected.insert(expected.end(), kDateBytes.begin(), kDateBytes.end());
  const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x72, 0x00, 0x65, 0x00, 0x61, 0x00, 0x64, 0x00,
                      0x64, 0x8b, 0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00,
                      0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x28, 0x00,
                      0x20, 0x00, 0x0b, 0x00, 0xff, 0x00, 0x00};
  expected.insert(expected.end(), tail.begin(), tail.end());
  const jet::TableDefinition objects = jet::catalog::SystemTables()[0];
  EXPECT_EQ(jet::EncodeRow(objects, row), expected);
}

TEST(RowEncoder, BooleansLiveInTheNullMask) {
  // MSysACEs: ObjectId 2, SID 64 8B, ACM 0x60000, FInheritable false / true.
  const jet::TableDefinition aces = jet::catalog::SystemTables()[1];
  for (const bool inheritable : {false, true}) {
    const std::vector<jet::Value> row{jet::Value::FromInt32(2), jet::Value::FromBinary({0x64, 0x8b}),
                                      jet::Value::FromInt32(0x60000), jet::Value::FromBool(inheritable)};
    // FInheritable takes no bytes of its own: bit 3 of the mask is its value, giving 0x0f for true
    // and 0x07 for false. The SID starts at byte 10 (0x0a) and the data ends at 12 (0x0c).
    const Bytes expected = {0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x64, 0x8b,
                            0x0c, 0x00, 0x0a, 0x00, 0x01, 0x00, static_cast<std::uint8_t>(inheritable ? 0x0f : 0x07)};
    EXPECT_EQ(jet::EncodeRow(aces, row), expected) << inheritable;
  }
}

// Asked for 22 bytes instead of 19, the encoder adds three zeros between the values and the mask.
// The mask must stay last, since a reader finds it from the end of the row.
TEST(RowEncoder, PaddingGoesBeforeTheTrailer) {
  const std::vector<jet::Value> row{jet::Value::FromDouble(1.0), jet::Value::FromDate(0.5)};
  const Bytes plain = jet::EncodeRow(ReadTable(), row);
  const Bytes padded = jet::EncodeRow(ReadTable(), row, plain.size() + 3);
  ASSERT_EQ(padded.size(), plain.size() + 3);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 1, padded.begin()));
  EXPECT_EQ(padded.back(), plain.back());
  EXPECT_EQ(padded[padded.size() - 2], 0);
}

TEST(RowEncoder, RefusesValuesThatDoNotFit) {
  const jet::TableDefinition table = jet::CatalogWriter::DefineUserTable(
      "t", {{"n", jet::ColumnType::Long, 0}, {"s", jet::ColumnType::Text, 3}});
  struct Case {
    const char* what;
    std::vector<jet::Value> row;
  };
  // Each row breaks one rule: 1.0 is whole, but a Double is not converted to Long; "abcd" has four
  // characters for a size of three; the last row has one value for two columns.
  const Case cases[] = {
      {"double into Long", {jet::Value::FromDouble(1.0), jet::Value()}},
      {"text too long", {jet::Value::FromInt32(1), jet::Value::FromText("abcd")}},
      {"too few values", {jet::Value::FromInt32(1)}},
  };
  for (const Case& c : cases) {
    try {
      jet::EncodeRow(table, c.row);
      ADD_FAILURE() << c.what;
    } catch (const jet::Error& e) {
      EXPECT_EQ(e.GetKind(), jet::Error::Kind::Usage) << c.what;
    }
  }
}

// Compression drops the zero high bytes and adds the prefix ff fe, so n characters take n + 2
// bytes instead of 2n. "Hello" shrinks from 10 to 7, while "Hi" would need 4 either way and stays
// as it is.
TEST(TextEncoder, CompressesLatinTextOnlyWhereJetDoes) {
  struct Case {
    const char* text;
    bool compressible;
    Bytes expected;
  };
  const Case cases[] = {
      {"Hello", true, {0xff, 0xfe, 'H', 'e', 'l', 'l', 'o'}},
      {"Hello", false, {'H', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0}},
      {"Hi", true, {'H', 0, 'i', 0}},                                   // too short to gain
      {"\xc3\xa9t\xc3\xa9", true, {0xff, 0xfe, 0xe9, 't', 0xe9}},       // Latin-1 range
      {"\xce\xb1\xce\xb2\xce\xb3", true, {0xb1, 0x03, 0xb2, 0x03, 0xb3, 0x03}},  // Greek stays UCS-2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jet::EncodeTextValue(c.text, c.compressible), c.expected) << c.text;
  }
}

TEST(IndexKey, CatalogKeysMatchJetEntries) {
  const jet::TableDefinition objects = jet::catalog::SystemTables()[0];
  // Index 0 is keyed on parent and name, index 1 on the id alone, so the other columns can stay
  // null in the row.
  const auto key = [&](std::size_t index, std::int32_t parent, const char* name, std::int32_t id) {
    std::vector<jet::Value> row(objects.columns.size());
    row[0] = jet::Value::FromInt32(id);
    row[1] = jet::Value::FromInt32(parent);
    row[2] = jet::Value::FromText(name);
    return jet::EncodeIndexKey(objects, objects.realIndexes[index], row);
  };
  const std::int32_t tables = jet::catalog::kTablesId;
  // 0x7f opens each key column. An integer is stored high byte first with its sign bit flipped, so
  // 0x0f000001 becomes 8f 00 00 01 and -1 becomes 7f ff ff ff; that makes plain byte order match
  // numeric order. Text ends with 01 00.
  EXPECT_EQ(key(0, tables, "read", 16),
            (Bytes{0x7f, 0x8f, 0, 0, 1, 0x7f, 0x69, 0x51, 0x4a, 0x4f, 0x01, 0x00}));
  EXPECT_EQ(key(0, tables, "read_date", 16),
            (Bytes{0x7f, 0x8f, 0, 0, 1, 0x7f, 0x69, 0x51, 0x4a, 0x4f, 0x2b, 0x03, 0x4f, 0x4a, 0x6d,
                   0x51, 0x01, 0x00}));
  EXPECT_EQ(key(0, tables, "READ", 16), key(0, tables, "read", 16));  // case folds
  EXPECT_EQ(key(0, tables, "read  ", 16), key(0, tables, "read", 16));  // trailing spaces drop
  EXPECT_EQ(key(0, jet::catalog::kRootContainerId, "Tables", 1),
            (Bytes{0x7f, 0x8f, 0, 0, 0, 0x7f, 0x6d, 0x4a, 0x4c, 0x5e, 0x51, 0x6b, 0x01, 0x00}));
  EXPECT_EQ(key(1, 0, "", 16), (Bytes{0x7f, 0x80, 0, 0, 0x10}));
  EXPECT_EQ(key(1, 0, "", -1), (Bytes{0x7f, 0x7f, 0xff, 0xff, 0xff}));
  EXPECT_LT(key(0, tables, "MSysRelationships", 5), key(0, tables, "read", 16));
  // After the shared codes, 0x01 ends one key where the other has 0x2b for the underscore, so the
  // shorter name sorts first.
  EXPECT_LT(key(0, tables, "read", 16), key(0, tables, "read_date", 18));
  EXPECT_THROW(key(0, tables, "caf\xc3\xa9", 20), jet::Error);  // no code known: refused
}

// Raw IEEE 754 bits would not sort this way: the sign bit puts negatives above positives, and a
// more negative number has larger bits. The values rise from one to the next, so comparing
// neighbours proves the whole order.
TEST(IndexKey, FloatingPointKeysSortLikeNumbers) {
  jet::TableDefinition table =
      jet::CatalogWriter::DefineUserTable("t", {{"x", jet::ColumnType::Double, 0}});
  jet::RealIndexDef index;
  index.columns = {{0, true}};
  const double values[] = {-1e300, -2.5, -0.5, 0.0, 1e-300, 0.5, 3.0, 1e300};
  Bytes previous;
  for (const double v : values) {
    const std::vector<jet::Value> row{jet::Value::FromDouble(v)};
    const Bytes k = jet::EncodeIndexKey(table, index, row);
    if (!previous.empty()) {
      EXPECT_LT(previous, k) << v;
    }
    previous = k;
  }
}

}  // namespace
