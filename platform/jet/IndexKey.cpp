/*
 * Turns one table row into bytes whose plain comparison gives the index order, and joins such a
 * key to the pointer of its row. EncodeIndexKey walks the index's columns in index order,
 * appending a flag and then the value bytes, which for types other than Boolean come from
 * AppendValue. All parts go into one buffer, so a later column decides the order only when the
 * earlier ones are equal. Descending order is made afterwards by inverting the bytes just
 * appended.
 */
#include "jet/IndexKey.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "jet/Error.h"

namespace jet {

namespace {

// As unsigned bytes the flags put nulls first in ascending columns (00 before 7F) and last in
// descending ones (80 before FF).
constexpr std::uint8_t kPresentAscending = 0x7F;
constexpr std::uint8_t kNullAscending = 0x00;
constexpr std::uint8_t kPresentDescending = 0x80;
constexpr std::uint8_t kNullDescending = 0xFF;
constexpr std::size_t kMaxTextCharacters = 255;

// General (legacy) codes of the printable ASCII characters, from space (0x20) to '~'.
// Letters fold case; '_' and a few others take two bytes. 0 marks the characters whose
// rules this writer does not implement (apostrophe and hyphen sort as "unprintable").
struct TextCode {
  std::uint8_t first;
  std::uint8_t second;  // 0 when the character has a one-byte code
};
// Indexed by character code minus 0x20: 'A' is 0x41, so entry 33 with code 4A, the same code as
// 'a' at entry 65.
constexpr std::array<TextCode, 95> kAsciiCodes = {{
    {0x07, 0}, {0x09, 0}, {0x0A, 0}, {0x0C, 0}, {0x0E, 0}, {0x10, 0}, {0x12, 0}, {0, 0},  // sp ! " # $ % & '
    {0x14, 0}, {0x16, 0}, {0x18, 0}, {0x2C, 0}, {0x1A, 0}, {0, 0}, {0x1C, 0}, {0x1E, 0},  // ( ) * + , - . /
    {0x36, 0}, {0x38, 0}, {0x3A, 0}, {0x3C, 0}, {0x3E, 0}, {0x40, 0}, {0x42, 0}, {0x44, 0},  // 0-7
    {0x46, 0}, {0x48, 0}, {0x20, 0}, {0x22, 0}, {0x2E, 0}, {0x30, 0}, {0x32, 0}, {0x24, 0},  // 8 9 : ; < = > ?
    {0x26, 0}, {0x4A, 0}, {0x4C, 0}, {0x4D, 0}, {0x4F, 0}, {0x51, 0}, {0x53, 0}, {0x55, 0},  // @ A-G
    {0x57, 0}, {0x59, 0}, {0x5B, 0}, {0x5C, 0}, {0x5E, 0}, {0x60, 0}, {0x62, 0}, {0x64, 0},  // H-O
    {0x66, 0}, {0x68, 0}, {0x69, 0}, {0x6B, 0}, {0x6D, 0}, {0x6F, 0}, {0x71, 0}, {0x73, 0},  // P-W
    {0x75, 0}, {0x76, 0}, {0x78, 0}, {0x27, 0}, {0x29, 0}, {0x2A, 0}, {0x2B, 0x02}, {0x2B, 0x03},  // X Y Z [ \ ] ^ _
    {0x2B, 0x07}, {0x4A, 0}, {0x4C, 0}, {0x4D, 0}, {0x4F, 0}, {0x51, 0}, {0x53, 0}, {0x55, 0},  // ` a-g
    {0x57, 0}, {0x59, 0}, {0x5B, 0}, {0x5C, 0}, {0x5E, 0}, {0x60, 0}, {0x62, 0}, {0x64, 0},  // h-o
    {0x66, 0}, {0x68, 0}, {0x69, 0}, {0x6B, 0}, {0x6D, 0}, {0x6F, 0}, {0x71, 0}, {0x73, 0},  // p-w
    {0x75, 0}, {0x76, 0}, {0x78, 0}, {0x2B, 0x09}, {0x2B, 0x0B}, {0x2B, 0x0D}, {0x2B, 0x0F},  // x y z { | } ~
}};

// Counts down from the highest byte: 0x1234 with bytes = 2 appends 12, then 34. Bits above that
// width are dropped, which is how AppendSigned narrows its 64-bit value.
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = bytes; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Integers: big-endian with the sign bit flipped, so that negative numbers sort first.
void AppendSigned(std::vector<std::uint8_t>& out, std::int64_t value, std::size_t bytes) {
  // Remembered because out already holds earlier parts of the key. As two bytes, 5 becomes 80 05
  // and -1 becomes 7F FF.
  const std::size_t start = out.size();
  AppendBigEndian(out, static_cast<std::uint64_t>(value), bytes);
  out[start] ^= 0x80;
}

// Floating point: big-endian; a non-negative number gets its sign bit set, a negative one
// is inverted whole, which turns IEEE order into byte order.
void AppendFloating(std::vector<std::uint8_t>& out, std::uint64_t bits, std::size_t bytes) {
  // The sign is bit 31 for four bytes and bit 63 for eight. As singles, 1.0 (3F800000) gives BF 80
  // 00 00, -1.0 gives 40 7F FF FF and -2.0 gives 3F FF FF FF, so -2.0 sorts first.
  const bool negative = (bits >> (8 * bytes - 1)) != 0;
  const std::size_t start = out.size();
  AppendBigEndian(out, bits, bytes);
  if (negative) {
    for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
  } else {
    out[start] ^= 0x80;
  }
}

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
  std::string_view chars(text);
  // The cut comes before the trimming and the character check, so spaces left at the cut are
  // trimmed too and a character past the limit cannot cause a throw.
  if (chars.size() > kMaxTextCharacters) chars = chars.substr(0, kMaxTextCharacters);
  while (!chars.empty() && chars.back() == ' ') chars.remove_suffix(1);
  for (const char c : chars) {
    const auto code = static_cast<unsigned char>(c);
    const TextCode* entry = (code >= 0x20 && code < 0x7F) ? &kAsciiCodes[code - 0x20] : nullptr;
    if (entry == nullptr || entry->first == 0) {
      throw Error(Error::Kind::Unsupported,
                  "the index sort code of a character in \"" + text + "\" is not known");
    }
    out.push_back(entry->first);
    if (entry->second != 0) out.push_back(entry->second);
  }
  // Lower than every code in the table, so a text sorts before a longer one it begins: "A" is 4A
  // 01 00, "AB" is 4A 4C 01 00. Empty text is just 01 00.
  out.push_back(0x01);  // end of the characters
  out.push_back(0x00);  // no extra (accent, case) sections
}

// Appends the ascending form only; EncodeIndexKey deals with nulls, Boolean and descending order.
// Kinds must match exactly: an Int16 value for a Long column throws rather than being widened.
void AppendValue(std::vector<std::uint8_t>& out, const ColumnDef& column, const Value& value) {
  auto expect = [&](Value::Kind kind) {
    if (value.GetKind() != kind) {
      throw Error(Error::Kind::Usage, "index column " + column.name + " cannot take a " +
                                          KindName(value.GetKind()) + " value");
    }
  };
  switch (column.type) {
    case ColumnType::Byte: expect(Value::Kind::Byte); out.push_back(value.AsByte()); return;
    case ColumnType::Integer: expect(Value::Kind::Int16); AppendSigned(out, value.AsInt16(), 2); return;
    case ColumnType::Long: expect(Value::Kind::Int32); AppendSigned(out, value.AsInt32(), 4); return;
    case ColumnType::Currency:
      expect(Value::Kind::Currency);
      AppendSigned(out, value.AsCurrency().scaled, 8);
      return;
    case ColumnType::Single:
      expect(Value::Kind::Single);
      AppendFloating(out, std::bit_cast<std::uint32_t>(value.AsSingle()), 4);
      return;
    case ColumnType::Double:
      expect(Value::Kind::Double);
      AppendFloating(out, std::bit_cast<std::uint64_t>(value.AsDouble()), 8);
      return;
    case ColumnType::DateTime:
      expect(Value::Kind::DateTime);
      AppendFloating(out, std::bit_cast<std::uint64_t>(value.AsDate()), 8);
      return;
    case ColumnType::Text: expect(Value::Kind::Text); AppendText(out, value.AsText()); return;
    default:
      throw Error(Error::Kind::Unsupported,
                  "index on column " + column.name + " has a type the writer does not key");
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexKey(const TableDefinition& table, const RealIndexDef& index,
                                         std::span<const Value> values) {
  std::vector<std::uint8_t> key;
  for (const IndexColumn& part : index.columns) {
    const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                    [&](const ColumnDef& c) { return c.number == part.column; });
    if (found == table.columns.end() || values.size() != table.columns.size()) {
      throw Error(Error::Kind::Usage, "index names column " + std::to_string(part.column) +
                                          " that the row does not have");
    }
    const ColumnDef& column = *found;
    // The column number only finds the definition; its position in table.columns selects the
    // value, so the numbers may have gaps.
    const Value& value = values[static_cast<std::size_t>(found - table.columns.begin())];
    if (column.type == ColumnType::Boolean) {
      // Never null; true sorts before false.
      const bool isTrue = !value.IsNull() && value.AsBool();
      key.push_back(part.ascending ? kPresentAscending : kPresentDescending);
      // Ascending, true is 7F 00 and false 7F FF; descending, they are 80 FF and 80 00. A null
      // counts as false.
      const std::uint8_t stored = isTrue ? 0x00 : 0xFF;
      key.push_back(part.ascending ? stored : static_cast<std::uint8_t>(~stored));
      continue;
    }
    if (value.IsNull()) {
      key.push_back(part.ascending ? kNullAscending : kNullDescending);
      continue;
    }
    key.push_back(part.ascending ? kPresentAscending : kPresentDescending);
    // Taken after the flag, which already carries the direction and must not be inverted.
    const std::size_t start = key.size();
    AppendValue(key, column, value);
    if (!part.ascending) {
      // Descending text keeps its final 00 and gets one more; other types invert whole.
      const bool text = column.type == ColumnType::Text;
      // Descending "Ab" goes from 4A 4C 01 00 to B5 B3 FE 00 00, behind its flag 80.
      const std::size_t end = text ? key.size() - 1 : key.size();
      for (std::size_t i = start; i < end; ++i) key[i] = static_cast<std::uint8_t>(~key[i]);
      if (text) key.push_back(0x00);
    }
  }
  return key;
}

std::vector<std::uint8_t> MakeLeafEntry(std::span<const std::uint8_t> key, RowPointer row) {
  std::vector<std::uint8_t> entry(key.begin(), key.end());
  // Page 0x012345, row 2 gives 01 23 45 02; the page number must fit in 24 bits.
  entry.push_back(static_cast<std::uint8_t>(row.page >> 16));
  entry.push_back(static_cast<std::uint8_t>(row.page >> 8));
  entry.push_back(static_cast<std::uint8_t>(row.page));
  entry.push_back(row.row);
  return entry;
}

}  // namespace jet
