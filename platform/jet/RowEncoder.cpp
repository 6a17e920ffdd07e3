/*
 * Builds one stored row from one value per column, laid out front to back as column count, fixed
 * area, variable data, optional padding, variable-offset table and null mask. EncodeRow sizes the
 * parts from the table definition, then fills the fixed area and the mask while collecting
 * variable data in separate buffers, which it appends in index order. PutFixed and VariableBytes
 * throw when a value's kind does not match its column. A change to the layout must be matched by
 * the backward reading in DecodeRow.
 */
#include "jet/RowEncoder.h"

#include <algorithm>
#include <string>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Text.h"
#include "jet/TextEncoder.h"

namespace jet {

namespace {

[[noreturn]] void ThrowMismatch(const ColumnDef& column, const Value& value) {
  throw Error(Error::Kind::Usage, "column " + column.name + " cannot take a " +
                                      KindName(value.GetKind()) + " value");
}

// Kinds must match exactly: a Long column refuses an Int16 instead of widening it.
void Expect(const ColumnDef& column, const Value& value, Value::Kind kind) {
  if (value.GetKind() != kind) ThrowMismatch(column, value);
}

// The fixed-area bytes of a non-null fixed-size value.
void PutFixed(const ColumnDef& column, const Value& value, std::span<std::uint8_t> at) {
  ByteWriter out(at);
  switch (column.type) {
    case ColumnType::Byte:
      Expect(column, value, Value::Kind::Byte);
      out.U8(0, value.AsByte());
      return;
    case ColumnType::Integer:
      Expect(column, value, Value::Kind::Int16);
      out.I16(0, value.AsInt16());
      return;
    case ColumnType::Long:
      Expect(column, value, Value::Kind::Int32);
      out.I32(0, value.AsInt32());
      return;
    case ColumnType::Currency:
      Expect(column, value, Value::Kind::Currency);
      out.I64(0, value.AsCurrency().scaled);
      return;
    case ColumnType::Single:
      Expect(column, value, Value::Kind::Single);
      out.F32(0, value.AsSingle());
      return;
    case ColumnType::Double:
      Expect(column, value, Value::Kind::Double);
      out.F64(0, value.AsDouble());
      return;
    case ColumnType::DateTime:
      Expect(column, value, Value::Kind::DateTime);
      out.F64(0, value.AsDate());
      return;
    case ColumnType::Guid:
      Expect(column, value, Value::Kind::Guid);
      out.Bytes(0, value.AsGuid().bytes);
      return;
    // Numeric, BigInt and Complex have no case here, although DecodeRow can read them, so a
    // non-null value for such a column stops the whole row.
    default:
      throw Error(Error::Kind::Unsupported,
                  "column " + column.name + " has a fixed type the writer does not store");
  }
}

// The variable-area bytes of a non-null variable-length value.
std::vector<std::uint8_t> VariableBytes(const ColumnDef& column, const Value& value) {
  const bool compressible = (column.extraFlags & columnflag::kCompressedUnicode) != 0;
  std::vector<std::uint8_t> data;
  switch (column.type) {
    case ColumnType::Text:
      Expect(column, value, Value::Kind::Text);
      data = EncodeTextValue(value.AsText(), compressible);
      // The limit applies to the UTF-16 form, not to the encoded data, so compression does not let
      // longer text in.
      if (Utf8ToUtf16Le(value.AsText()).size() > column.length) {
        throw Error(Error::Kind::Usage, "text is longer than column " + column.name + " allows");
      }
      return data;
    case ColumnType::Binary:
      Expect(column, value, Value::Kind::Binary);
      if (value.AsBinary().size() > column.length) {
        throw Error(Error::Kind::Usage, "binary value is longer than column " + column.name +
                                            " allows");
      }
      return value.AsBinary();
    case ColumnType::Memo:
    case ColumnType::Ole: {
      if (column.type == ColumnType::Memo) {
        Expect(column, value, Value::Kind::Text);
        data = EncodeTextValue(value.AsText(), compressible);
      } else {
        Expect(column, value, Value::Kind::Binary);
        data = value.AsBinary();
      }
      // Inline long value: 12-byte header (length with the inline bit, no record pointer)
      // followed by the data. Values that need LVAL pages are not written by this engine.
      std::vector<std::uint8_t> stored(longvalue::kHeaderSize + data.size());
      ByteWriter out(stored);
      // With a 12-byte header, 5 bytes of data make a 17-byte entry whose first 4 bytes hold 5
      // combined with kInline. The rest of the header stays zero from the vector.
      out.U32(0, static_cast<std::uint32_t>(data.size()) | longvalue::kInline);
      out.Bytes(longvalue::kHeaderSize, data);
      return stored;
    }
    default:
      throw Error(Error::Kind::Unsupported,
                  "column " + column.name + " has a variable type the writer does not store");
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeRow(const TableDefinition& table, std::span<const Value> values,
                                    std::size_t minimumSize) {
  if (values.size() != table.columns.size()) {
    throw Error(Error::Kind::Usage, "a row of " + std::to_string(table.columns.size()) +
                                        " columns was given " + std::to_string(values.size()) +
                                        " values");
  }
  std::size_t fixedSize = 0;
  std::size_t varCount = 0;
  for (const ColumnDef& column : table.columns) {
    if (column.IsFixed()) {
      // The furthest end counts, not the sum of sizes, so gaps between columns are kept: a 4-byte
      // Long at offset 4 makes the area 8 bytes even when nothing lies before it.
      fixedSize = std::max(fixedSize, column.fixedOffset + FixedSizeOf(column.type));
    } else {
      // Indexes 0 and 2 give 3 entries, and entry 1 stays empty.
      varCount = std::max<std::size_t>(varCount, column.varIndex + 1u);
    }
  }
  // Sized by maxColumns, not by the number of definitions, because column numbers can have gaps.
  const std::size_t maskSize = (table.maxColumns + 7u) / 8u;
  std::vector<std::uint8_t> nullMask(maskSize, 0);
  auto markPresent = [&](std::uint16_t number) {
    if (number / 8u >= maskSize) {
      throw Error(Error::Kind::Usage, "column number " + std::to_string(number) +
                                          " is outside the table's " +
                                          std::to_string(table.maxColumns) + " columns");
    }
    nullMask[number / 8u] = static_cast<std::uint8_t>(nullMask[number / 8u] | (1u << (number % 8u)));
  };

  // The zero fill stands for null fixed columns, which still take up their space so that the other
  // offsets hold.
  std::vector<std::uint8_t> row(2 + fixedSize, 0);
  ByteWriter(row).U16(0, table.maxColumns);
  std::vector<std::vector<std::uint8_t>> varData(varCount);
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef& column = table.columns[i];
    const Value& value = values[i];
    if (column.type == ColumnType::Boolean) {
      if (value.IsNull()) continue;  // a Boolean is never null: absent means false
      Expect(column, value, Value::Kind::Bool);
      if (value.AsBool()) markPresent(column.number);
      continue;
    }
    if (value.IsNull()) continue;
    markPresent(column.number);
    if (column.IsFixed()) {
      PutFixed(column, value,
               std::span(row).subspan(2 + column.fixedOffset, FixedSizeOf(column.type)));
    } else {
      varData[column.varIndex] = VariableBytes(column, value);
    }
  }

  std::vector<std::uint16_t> varOffsets;
  for (const auto& data : varData) {
    // Offsets count from the row's first byte. With 8 fixed bytes and data of 3, 0 and 5 bytes
    // they are 10, 13 and 13, and the data ends at 18. A null column becomes an entry of no
    // length.
    varOffsets.push_back(static_cast<std::uint16_t>(row.size()));
    row.insert(row.end(), data.begin(), data.end());
  }
  // Taken before any padding, so the last variable column does not include it.
  const auto endOfData = static_cast<std::uint16_t>(row.size());
  const std::size_t trailerSize = (varCount > 0 ? 4 + 2 * varCount : 0) + maskSize;
  // Padding goes before the trailer because the trailer is found from the row's end. In the
  // example above, a 10-byte offset table and a 2-byte mask make 12, so a minimum of 40 stretches
  // the row from 18 to 28 first.
  if (row.size() + trailerSize < minimumSize) row.resize(minimumSize - trailerSize, 0);
  // Checked after padding, so a minimumSize that is too large is refused as well.
  if (row.size() + trailerSize > kMaxRowSize) {
    throw Error(Error::Kind::Unsupported, "a row of " + std::to_string(row.size() + trailerSize) +
                                              " bytes is longer than a data page can hold");
  }

  // A table without variable columns has no trailer but the null mask.
  if (varCount > 0) {
    std::vector<std::uint8_t> trailer(4 + 2 * varCount);
    ByteWriter out(trailer);
    out.U16(0, endOfData);
    for (std::size_t k = 0; k < varCount; ++k) {
      // Stored last to first after the end mark: the example gives 18, 13, 13, 10 and then the
      // count 3.
      out.U16(2 + 2 * k, varOffsets[varCount - 1 - k]);
    }
    out.U16(2 + 2 * varCount, static_cast<std::uint16_t>(varCount));
    row.insert(row.end(), trailer.begin(), trailer.end());
  }
  row.insert(row.end(), nullMask.begin(), nullMask.end());
  return row;
}

}  // namespace jet
