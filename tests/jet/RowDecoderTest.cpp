// Rows built byte by byte for the types and layouts the real files do not contain.
#include "jet/RowDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jet/Error.h"
#include "jet/PageFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The offset counts from the first byte after the two-byte column count, so fixedOffset 8 lies at
// row byte 10. Boolean columns pass 0 here because their value sits in the null mask, not in the
// fixed area.
jet::ColumnDef Fixed(const char* name, jet::ColumnType type, std::uint16_t number, std::uint16_t offset) {
  jet::ColumnDef c;
  c.name = name;
  c.type = type;
  c.number = number;
  c.fixedOffset = offset;
  c.flags = jet::columnflag::kFixed | jet::columnflag::kUpdatable;
  return c;
}

// varIndex picks the column's entry in the offset list at the end of the row; kFixed is left out
// of the flags because the value has no fixed place.
jet::ColumnDef Variable(const char* name, jet::ColumnType type, std::uint16_t number, std::uint16_t varIndex) {
  jet::ColumnDef c;
  c.name = name;
  c.type = type;
  c.number = number;
  c.varIndex = varIndex;
  c.flags = jet::columnflag::kUpdatable;
  return c;
}

// Writes the value at any offset in the machine's own byte order, which must be little-endian to
// match the stored rows. A row that is too short grows with zero bytes, so an offset equal to
// row.size() appends; memcpy avoids a misaligned store.
template <typename T>
void Put(Bytes& row, std::size_t offset, T value) {
  if (row.size() < offset + sizeof value) row.resize(offset + sizeof value);
  std::memcpy(row.data() + offset, &value, sizeof value);
}

// The page number 7 is arbitrary but shows up in error texts, where the test of damaged offsets
// looks for it. The page file is empty, so the memos decoded here have to be stored inline in the
// row.
std::vector<jet::Value> Decode(const jet::TableDefinition& table, const Bytes& row) {
  const jet::PageFile noPages = jet::PageFile::FromBytes({});
  jet::LongValueReader longValues(noPages);
  return jet::DecodeRow(table, jet::ByteReader(row, 7), longValues);
}

// The 19 bytes are a column count of 2, eight bytes for each column and a one-byte null mask, with
// no offset list between the values and the mask.
TEST(RowDecoder, ReadsTheRecordTablesRowsWhichHaveNoVariableArea) {
  // A row of table `read`: read_value 1234.5, read_time 2024-01-02 03:04:05.
  jet::TableDefinition read;
  read.columns = {Fixed("read_value", jet::ColumnType::Double, 0, 0),
                  Fixed("read_time", jet::ColumnType::DateTime, 1, 8)};
  const Bytes row = {0x02, 0x00, 0, 0, 0, 0, 0, 0x4A, 0x93, 0x40,
                     0x02, 0xC9, 0x3A, 0x17, 0xA4, 0x1D, 0xE6, 0x40, 0x03};
  const auto values = Decode(read, row);
  EXPECT_EQ(values[0], jet::Value::FromDouble(1234.5));
  ASSERT_EQ(values[1].GetKind(), jet::Value::Kind::DateTime);
  EXPECT_NEAR(values[1].AsDate(), 45293.127835648, 1e-9);

  Bytes nullTime = row;
  // Mask 0x01 keeps bit 0 for read_value and clears bit 1, so read_time is null although its eight
  // bytes are still there.
  nullTime.back() = 0x01;
  EXPECT_TRUE(Decode(read, nullTime)[1].IsNull());
}

class EveryType : public ::testing::Test {
 protected:
  void SetUp() override {
    m_table.varColumns = 2;
    jet::ColumnDef numeric = Fixed("amount", jet::ColumnType::Numeric, 3, 20);
    numeric.precision = 18;
    numeric.scale = 2;
    m_table.columns = {Fixed("d", jet::ColumnType::Double, 0, 0),
                       Fixed("money", jet::ColumnType::Currency, 1, 8),
                       Fixed("f", jet::ColumnType::Single, 2, 16),
                       numeric,
                       Fixed("b", jet::ColumnType::Byte, 4, 37),
                       Fixed("i", jet::ColumnType::Integer, 5, 38),
                       Fixed("when", jet::ColumnType::DateTime, 6, 40),
                       Fixed("id", jet::ColumnType::Guid, 7, 48),
                       Fixed("yes", jet::ColumnType::Boolean, 8, 0),
                       Variable("name", jet::ColumnType::Text, 9, 0),
                       Variable("note", jet::ColumnType::Memo, 10, 1),
                       Fixed("added", jet::ColumnType::Long, 11, 64),   // added after the row
                       Fixed("flag", jet::ColumnType::Boolean, 12, 0)};  // likewise

    // 11 columns stored; fixed area 64 bytes from offset 2; then the two variable values.
    m_row.assign(66, 0);
    Put<std::uint16_t>(m_row, 0, 11);
    Put<double>(m_row, 2, 1234.5);
    Put<std::int64_t>(m_row, 10, 12345678);  // 1234.5678
    Put<float>(m_row, 18, 0.25f);
    m_row[22] = 0x80;                    // negative
    // A numeric takes 17 bytes: the sign at 22, then four 32-bit groups at 23, 27, 31 and 35.
    // Scale 2 turns 12345 into 123.45.
    Put<std::uint32_t>(m_row, 22 + 13, 12345);  // least significant group last: -123.45
    m_row[39] = 200;
    Put<std::int16_t>(m_row, 40, -7);    // column 5 is null: the bytes are ignored
    Put<double>(m_row, 42, 45293.5);
    for (std::uint8_t i = 0; i < 16; ++i) m_row[50 + i] = i;
    const Bytes text = {0xFF, 0xFE, 'a', 'b'};
    m_row.insert(m_row.end(), text.begin(), text.end());  // 66..69
    Put<std::uint32_t>(m_row, 70, 4 | 0x80000000u);          // inline memo of 4 bytes
    Put<std::uint32_t>(m_row, 74, 0);
    Put<std::uint32_t>(m_row, 78, 0);
    const Bytes memo = {0xFF, 0xFE, 'H', 'i'};
    m_row.insert(m_row.end(), memo.begin(), memo.end());  // 82..85
    // Each Put lands at the current end and so appends two bytes: 86 at 86, 70 at 88, 66 at 90 and
    // the count 2 at 92. Variable value 0 therefore runs from 66 to 70 and value 1 from 70 to 86.
    for (std::uint16_t word : {std::uint16_t{86}, std::uint16_t{70}, std::uint16_t{66}, std::uint16_t{2}}) {
      Put<std::uint16_t>(m_row, m_row.size(), word);  // eod, offsets reversed, count
    }
    m_row.push_back(0xDF);  // columns 0-4, 6, 7 present; 5 null
    m_row.push_back(0x07);  // 8 (Boolean true), 9, 10
  }

  jet::TableDefinition m_table;
  Bytes m_row;
};

// The stored count of 11 decides the last two columns: numbers 11 and 12 lie beyond it, so the
// Long is null and the Boolean false, though the Long's offset 64 would point into the text value.
TEST_F(EveryType, DecodesEachFixedAndVariableType) {
  const auto v = Decode(m_table, m_row);
  ASSERT_EQ(v.size(), m_table.columns.size());
  EXPECT_EQ(v[0], jet::Value::FromDouble(1234.5));
  EXPECT_EQ(v[1].AsCurrency().scaled, 12345678);
  EXPECT_DOUBLE_EQ(v[1].ToNumber(), 1234.5678);
  EXPECT_EQ(v[2].AsSingle(), 0.25f);
  EXPECT_TRUE(v[3].AsDecimal().negative);
  EXPECT_EQ(v[3].AsDecimal().low, 12345u);
  EXPECT_EQ(v[3].AsDecimal().scale, 2);
  EXPECT_DOUBLE_EQ(v[3].ToNumber(), -123.45);
  EXPECT_EQ(v[4].AsByte(), 200);
  EXPECT_TRUE(v[5].IsNull());
  EXPECT_EQ(v[6].AsDate(), 45293.5);
  EXPECT_EQ(v[7].AsGuid().bytes[15], 15);
  EXPECT_TRUE(v[8].AsBool());
  EXPECT_EQ(v[9].AsText(), "ab");
  EXPECT_EQ(v[10].AsText(), "Hi");
  EXPECT_TRUE(v[11].IsNull());
  EXPECT_FALSE(v[12].AsBool());
}

TEST_F(EveryType, RejectsVariableOffsetsThatContradictTheRow) {
  struct Case {
    const char* name;
    std::size_t offset;  // from the end of the row
    std::uint16_t value;
  };
  const Case cases[] = {
      {"value ends past the data", 8, 300},      // eod
      {"value starts after it ends", 4, 90},     // var_offset[0]
      {"more entries than the row holds", 2, 60},  // count
  };
  for (const Case& c : cases) {
    Bytes row = m_row;
    // The two mask bytes are stepped over first: in this 96-byte row, offset 8 gives 96 - 2 - 8 =
    // 86, the eod word, while 4 gives 90 and 2 gives 92.
    Put<std::uint16_t>(row, row.size() - 2 - c.offset, c.value);
    try {
      Decode(m_table, row);
      ADD_FAILURE() << c.name;
    } catch (const jet::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("damaged page 7: ", 0), 0u) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
