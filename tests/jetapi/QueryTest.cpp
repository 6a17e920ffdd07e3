/*
 * Runs SELECT statements through Database::OpenRecordset and checks the rows that come back:
 * aggregates, filters, column lists and joins of two tables. Each test first fills the fixture's
 * tables, then opens a recordset and walks it from its first row to EOF. Two small fixtures wrap
 * the repeated work, one running the statistics query and the other collecting one column into a
 * vector. The later tests check that bad names and text operands are refused when the statement is
 * opened, before any row is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "DaoFixture.h"
#include "jet/dao/DaoError.h"
#include "jet/sql/SqlError.h"

namespace {

using jet::Value;
using jet::dao::Recordset;

class Statistics : public jettest::RecordDatabase {
 protected:
  Recordset Stats() {
    return m_db.OpenRecordset(
        "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as "
        "max_num ,min(read_value) as min_num from read");
  }
};

TEST_F(Statistics, OverReadings) {
  AddReadings({1.5, 2.5, 3.5});
  Recordset stats = Stats();
  // The recordset stands on its first row right after opening, so values can be read without a
  // move.
  ASSERT_FALSE(stats.IsEOF());
  // The count comes back as a 32-bit integer, while the average of a Double column stays a Double:
  // (1.5 + 2.5 + 3.5) / 3 = 2.5.
  EXPECT_EQ(stats.GetFieldValue("sum_num"), Value::FromInt32(3));
  EXPECT_EQ(stats.GetFieldValue("max_num"), Value::FromDouble(3.5));
  EXPECT_EQ(stats.GetFieldValue("min_num"), Value::FromDouble(1.5));
  EXPECT_EQ(stats.GetFieldValue("avg_num"), Value::FromDouble(2.5));
  // An aggregate without grouping yields exactly one row, so a single step reaches EOF.
  stats.MoveNext();
  EXPECT_TRUE(stats.IsEOF());
}

TEST_F(Statistics, EmptyTableGivesCountZeroAndNulls) {
  Recordset stats = Stats();
  ASSERT_FALSE(stats.IsEOF());  // one row, even over no readings
  // Count has a meaningful value over no rows; the other three have none and are null instead of
  // 0.
  EXPECT_EQ(stats.GetFieldValue("sum_num"), Value::FromInt32(0));
  EXPECT_TRUE(stats.GetFieldValue("avg_num").IsNull());
  EXPECT_TRUE(stats.GetFieldValue("max_num").IsNull());
  EXPECT_TRUE(stats.GetFieldValue("min_num").IsNull());
}

TEST_F(Statistics, NullsAreLeftOutButCountStarCountsThem) {
  AddReadings({-4.0, 10.0});
  AddNullReading();
  Recordset stats = Stats();
  EXPECT_EQ(stats.GetFieldValue("sum_num"), Value::FromInt32(2));
  // The null is left out of the divisor too: (-4 + 10) / 2 = 3, where dividing by all three rows
  // would give 2.
  EXPECT_EQ(stats.GetFieldValue("avg_num"), Value::FromDouble(3.0));
  EXPECT_EQ(stats.GetFieldValue("min_num"), Value::FromDouble(-4.0));
  // COUNT(*) counts rows without looking at a column, so the null reading is included.
  Recordset all = m_db.OpenRecordset("select count(*) as n from read");
  EXPECT_EQ(all.GetFieldValue("n"), Value::FromInt32(3));
}

TEST_F(Statistics, AverageKeepsTheDigitsOfManyReadings) {
  // 10 MHz readings that differ in the 12th digit: a plain running sum loses them.
  jet::dao::Recordset rows = m_db.OpenRecordset("select * from read");
  // The two values alternate over an even number of rows, so the exact mean is their midpoint,
  // 10000000.00002.
  for (int i = 0; i < 20000; ++i) {
    rows.AddNew();
    rows.SetFieldValue(0, Value::FromDouble(i % 2 == 0 ? 10000000.00001 : 10000000.00003));
    rows.Update();
  }
  Recordset stats = Stats();
  // The total is near 2e11, where neighbouring doubles lie about 3e-5 apart, more than the 2e-5
  // between the two readings. Near 1e7 they lie about 2e-9 apart, so the tolerance of 1e-9 leaves
  // no room for an error of even one step.
  EXPECT_NEAR(stats.GetFieldValue("avg_num").AsDouble(), 10000000.00002, 1e-9);
}

TEST_F(Statistics, MaxAndMinOfDatesStayDates) {
  AddReadings({1.0, 2.0, 3.0});
  Recordset stats = m_db.OpenRecordset("select max(read_time), min(read_time) from read");
  // Items without an alias are named by their position in the list, starting from Expr1000.
  EXPECT_EQ(stats.GetFieldName(0), "Expr1000");
  EXPECT_EQ(stats.GetFieldName(1), "Expr1001");
  // Dates are counted in days, so the expected values are three seconds and one second as
  // fractions of 86400. Comparing with FromDate also checks that the result keeps the date type
  // and does not turn into a Double.
  EXPECT_EQ(stats.GetFieldValue(0), Value::FromDate(3.0 / 86400.0));
  EXPECT_EQ(stats.GetFieldValue(1), Value::FromDate(1.0 / 86400.0));
}

class Filter : public jettest::RecordDatabase {
 protected:
  // Returns read_value of each matching row in recordset order, so callers compare order and
  // duplicates as well as content. The statement must select read_value, and no matching row may
  // hold a null in it.
  std::vector<double> Values(const std::string& statement) {
    std::vector<double> values;
    for (Recordset rs = m_db.OpenRecordset(statement); !rs.IsEOF(); rs.MoveNext()) {
      values.push_back(rs.GetFieldValue("read_value").AsDouble());
    }
    return values;
  }
};

TEST_F(Filter, ViewerLimitsKeepRecordOrder) {
  // 0.0000004 prints as 0.000000 with six decimals but is still greater than zero, so the limits
  // 0.000000 to 0.000000 must find only the true 0.0. The value 2.0 appears twice to show that
  // duplicates are kept.
  AddReadings({5.0, 0.0, 2.0, -1.0, 3.0, 0.0000004, 2.0});
  struct Case {
    const char* statement;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"select * from read where read_value <= 3.000000 and read_value >= 2.000000", {2.0, 3.0, 2.0}},
      {"select * from read where read_value <= 0.000000 and read_value >= 0.000000", {0.0}},
      {"select * from read where read_value <= 2.000000 and read_value >= 2.000000", {2.0, 2.0}},
      {"select * from read where read_value <= 1.000000 and read_value >= 4.000000", {}},
      {"select * from read where read_value < 0", {-1.0}},
      {"select * from read where read_value <> 2", {5.0, 0.0, -1.0, 3.0, 0.0000004}},
      {"select * from read where 3 < read_value", {5.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(Values(c.statement), c.expected);
  }
}

TEST_F(Filter, NullNeverMatches) {
  AddNullReading();
  AddReadings({1.0});
  // Null compared with 5 is neither equal nor unequal, so the null row is left out even by <>.
  EXPECT_EQ(Values("select * from read where read_value <> 5"), std::vector<double>{1.0});
}

TEST_F(Filter, ColumnListAndCrossJoin) {
  AddReadings({7.0, 8.0});
  {
    // The inner block destroys this recordset before the queries below are opened.
    Recordset stamp = m_db.OpenRecordset("select * from read_date");
    stamp.AddNew();
    stamp.SetFieldValue("r_date", Value::FromDate(40162.25));
    stamp.Update();
  }
  Recordset values = m_db.OpenRecordset("select read_value from read");
  EXPECT_EQ(values.GetFieldCount(), 1);
  EXPECT_EQ(values.GetFieldValue(0), Value::FromDouble(7.0));

  Recordset marker = m_db.OpenRecordset("select * from read,read_date");
  // The star over two tables gives the columns of both: two from read and one from read_date.
  ASSERT_EQ(marker.GetFieldCount(), 3);
  std::vector<double> seen;
  for (; !marker.IsEOF(); marker.MoveNext()) {
    seen.push_back(marker.GetFieldValue("read_value").AsDouble());
    EXPECT_EQ(marker.GetFieldValue("r_date"), Value::FromDate(40162.25));
  }
  EXPECT_EQ(seen, (std::vector<double>{7.0, 8.0}));
  // A joined row comes from two tables, so the recordset does not offer updates.
  EXPECT_FALSE(marker.CanUpdate());
}

TEST_F(Filter, CrossJoinPairsEachOuterRowWithEveryInnerRowInOrder) {
  AddReadings({1.0, 2.0, 3.0});
  {
    Recordset stamp = m_db.OpenRecordset("select * from read_date");
    for (const double date : {10.0, 20.0}) {
      stamp.AddNew();
      stamp.SetFieldValue("r_date", Value::FromDate(date));
      stamp.Update();
    }
  }
  Recordset pairs = m_db.OpenRecordset("select * from read,read_date");
  std::vector<std::pair<double, double>> seen;
  for (; !pairs.IsEOF(); pairs.MoveNext()) {
    seen.emplace_back(pairs.GetFieldValue("read_value").AsDouble(), pairs.GetFieldValue("r_date").AsDate());
  }
  // The first table is the outer loop and the second the inner one, so 3 readings and 2 dates give
  // 6 pairs, with the date changing fastest.
  const std::vector<std::pair<double, double>> expected{{1.0, 10.0}, {1.0, 20.0}, {2.0, 10.0},
                                                        {2.0, 20.0}, {3.0, 10.0}, {3.0, 20.0}};
  EXPECT_EQ(seen, expected);
  // Moving back starts the scan again and finds the same pairs.
  pairs.MoveFirst();
  // Three steps from the first pair, {1, 10}, lead to the fourth, {2, 20}.
  pairs.Move(3);
  EXPECT_EQ(pairs.GetFieldValue("read_value").AsDouble(), 2.0);
  EXPECT_EQ(pairs.GetFieldValue("r_date").AsDate(), 20.0);
}

TEST_F(Filter, CrossJoinWithAnEmptyTableIsEmpty) {
  AddReadings({1.0});
  Recordset marker = m_db.OpenRecordset("select * from read,read_date");
  // Both ends being true at once is how an empty recordset shows itself; one table without rows is
  // enough to cause it.
  EXPECT_TRUE(marker.IsEOF());
  EXPECT_TRUE(marker.IsBOF());
}

TEST_F(Filter, BadNamesAndTypesAreRefused) {
  struct Case {
    const char* statement;
    const char* message;
  };
  // A column must belong to a table in the FROM list: r_date exists in read_date, yet is unknown
  // when only read is named. Aliases are compared without regard to case, so a and A collide.
  // Where a statement has both an unknown column and a repeated alias, the unknown column is
  // reported.
  const Case cases[] = {
      {"select * from nothing", "nothing"},
      {"select nothing from read", "Unknown column 'nothing'"},
      {"select * from read where r_date > 1", "Unknown column 'r_date'"},
      {"select read.r_date from read, read_date", "Unknown column 'read.r_date'"},
      {"select count(x) as a, max(read_value) as A from read", "Unknown column 'x'"},
      {"select count(read_value) as a, max(read_value) as A from read", "used for two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    try {
      m_db.OpenRecordset(c.statement);
      ADD_FAILURE() << "accepted";
    } catch (const jet::Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(Filter, TextColumnsCannotBeCompared) {
  jet::dao::TableDef names = m_db.CreateTableDef("names");
  names.CreateField("label", jet::dao::dbText, 10);
  // The new table can be queried only after Append.
  names.Append();
  // The table has no rows, so the refusal must come from the column's type and not from a value.
  EXPECT_THROW(m_db.OpenRecordset("select * from names where label > 1"), jet::sql::SqlError);
  EXPECT_THROW(m_db.OpenRecordset("select avg(label) from names"), jet::sql::SqlError);
  // Counting needs no arithmetic on the values, so it works for text too.
  Recordset count = m_db.OpenRecordset("select count(label) as n from names");
  EXPECT_EQ(count.GetFieldValue("n"), Value::FromInt32(0));
}

}  // namespace
