/*
 * Feeds single values and a column description to ConvertForColumn and compares the result, or the
 * DAO error number, with a table of cases. One test covers conversions that succeed, the other
 * those that must throw DaoError. Each case builds its own column, so no state passes between
 * cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "jet/dao/DaoError.h"
#include "jet/dao/FieldConversion.h"

namespace {

using jet::ColumnInfo;
using jet::ColumnType;
using jet::Value;
using jet::dao::ConvertForColumn;

TEST(FieldConversion, ValuesTheColumnsTake) {
  struct Case {
    ColumnType type;
    Value in;
    Value out;
  };
  // A null stays null even for a Double column. Currency is held in ten-thousandths, so 1.23456
  // becomes 12345.6 and rounds to 12346.
  const Case cases[] = {
      {ColumnType::Double, Value::FromInt32(3), Value::FromDouble(3)},
      {ColumnType::Double, Value::FromDate(1.5), Value::FromDouble(1.5)},
      {ColumnType::Double, Value(), Value()},
      {ColumnType::DateTime, Value::FromDouble(0.25), Value::FromDate(0.25)},
      {ColumnType::Long, Value::FromDouble(2.5), Value::FromInt32(2)},  // half to even
      {ColumnType::Long, Value::FromDouble(3.5), Value::FromInt32(4)},
      {ColumnType::Integer, Value::FromDouble(-32768), Value::FromInt16(-32768)},
      {ColumnType::Byte, Value::FromInt32(255), Value::FromByte(255)},
      {ColumnType::Boolean, Value::FromDouble(-1), Value::FromBool(true)},
      {ColumnType::Currency, Value::FromDouble(1.23456), Value::FromCurrency({12346})},
      {ColumnType::Text, Value::FromText("Ünï"), Value::FromText("Ünï")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The 3 is the column size and matters for text: "Ünï" fits although it takes five bytes in
    // UTF-8, so the limit counts characters.
    EXPECT_EQ(ConvertForColumn(c.in, ColumnInfo{"f", c.type, 3}), c.out);
  }
}

TEST(FieldConversion, ValuesTheColumnsRefuse) {
  struct Case {
    ColumnType type;
    Value in;
    int number;
  };
  // The numeric cases sit just outside the range: 32768 is one above the largest Integer and -1
  // one below the smallest Byte. "four" has four characters for a size of 3.
  const Case cases[] = {
      {ColumnType::Double, Value::FromText("1.5"), jet::dao::daoerror::kConversion},
      {ColumnType::Integer, Value::FromDouble(32768), jet::dao::daoerror::kConversion},
      {ColumnType::Byte, Value::FromInt32(-1), jet::dao::daoerror::kConversion},
      {ColumnType::Long, Value::FromDouble(std::numeric_limits<double>::quiet_NaN()), jet::dao::daoerror::kConversion},
      {ColumnType::Text, Value::FromDouble(1), jet::dao::daoerror::kConversion},
      {ColumnType::Text, Value::FromText("four"), jet::dao::daoerror::kFieldTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    try {
      ConvertForColumn(c.in, ColumnInfo{"f", c.type, 3});
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const jet::dao::DaoError& error) {
      EXPECT_EQ(error.Number(), c.number) << error.what();
    }
  }
}

}  // namespace
