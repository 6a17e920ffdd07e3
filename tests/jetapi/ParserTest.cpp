/*
 * Checks the SQL parser alone: statement text goes into Parse, and the tests read the resulting
 * select items, tables and conditions, with no database involved. Accepted statements are compared
 * field by field, including spacing, letter case, number forms and qualified names. Refused
 * statements must throw SqlError with a given piece of text in the message. Whether a table or
 * column exists plays no part here, as the parser sees nothing but the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "jet/sql/Parser.h"
#include "jet/sql/SqlError.h"

namespace {

using jet::sql::Aggregate;
using jet::sql::Comparison;
using jet::sql::Parse;
using jet::sql::SqlError;

TEST(SqlParser, EveryStatementOfTheRecords) {
  const auto all = Parse("select * from read_date");
  // A star sets a flag instead of adding items, and a statement without WHERE gives an empty
  // condition list.
  EXPECT_TRUE(all.selectAll);
  EXPECT_EQ(all.tables, std::vector<std::string>{"read_date"});
  EXPECT_TRUE(all.where.empty());

  const auto column = Parse("select read_value from read");
  // ASSERT rather than EXPECT, because the lines below index the vector and would read past its
  // end if the size were wrong.
  ASSERT_EQ(column.items.size(), 1u);
  EXPECT_EQ(column.items[0].aggregate, Aggregate::None);
  EXPECT_EQ(column.items[0].column->column, "read_value");

  const auto count = Parse("select count(read_value) as sum_num from read");
  ASSERT_EQ(count.items.size(), 1u);
  EXPECT_EQ(count.items[0].aggregate, Aggregate::Count);
  EXPECT_EQ(count.items[0].alias, "sum_num");

  // The comma sits before the space in the viewer's statement.
  const auto stats = Parse(
      "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as "
      "max_num ,min(read_value) as min_num from read");
  ASSERT_EQ(stats.items.size(), 4u);
  const Aggregate expected[] = {Aggregate::Avg, Aggregate::Count, Aggregate::Max, Aggregate::Min};
  const char* aliases[] = {"avg_num", "sum_num", "max_num", "min_num"};
  // Items keep the order in which they were written, so one index serves the parsed items and both
  // expected arrays.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(stats.items[i].aggregate, expected[i]);
    EXPECT_EQ(stats.items[i].alias, aliases[i]);
    EXPECT_EQ(stats.items[i].column->column, "read_value");
  }

  // Conditions joined by AND become a flat list in written order. The minus sign belongs to the
  // literal, so the second one is read as -0.000001.
  const auto filter = Parse("select * from read where read_value <= 12.500000 and read_value >= -0.000001");
  ASSERT_EQ(filter.where.size(), 2u);
  EXPECT_EQ(filter.where[0].op, Comparison::LessEqual);
  EXPECT_DOUBLE_EQ(filter.where[0].literal, 12.5);
  EXPECT_EQ(filter.where[1].op, Comparison::GreaterEqual);
  EXPECT_DOUBLE_EQ(filter.where[1].literal, -0.000001);

  const auto join = Parse("select * from read,read_date");
  // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
  // separator between macro arguments.
  EXPECT_EQ(join.tables, (std::vector<std::string>{"read", "read_date"}));
}

TEST(SqlParser, KeywordsAndSpacingAreFree) {
  // One statement mixes letter cases, a tab, a newline, missing spaces around parentheses, a
  // bracketed name and a closing semicolon.
  const auto s = Parse("  SeLeCt\tAVG( Read_Value )AS a,Count(*)\nFROM [read]   WHERE 5<read_value;");
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].aggregate, Aggregate::Avg);
  // Keywords match in any case, but a column name keeps the spelling it was written with.
  EXPECT_EQ(s.items[0].column->column, "Read_Value");
  EXPECT_EQ(s.items[1].aggregate, Aggregate::Count);
  // COUNT(*) has no argument column, so code that uses an item must test the optional before
  // reading it.
  EXPECT_FALSE(s.items[1].column.has_value());
  // The brackets only delimit the name and are not part of it.
  EXPECT_EQ(s.tables[0], "read");
  // "5 < x" is kept as "x > 5".
  ASSERT_EQ(s.where.size(), 1u);
  EXPECT_EQ(s.where[0].op, Comparison::Greater);
  EXPECT_EQ(s.where[0].column.column, "read_value");
}

TEST(SqlParser, OperatorsAndNumbers) {
  struct Case {
    const char* condition;
    Comparison op;
    double literal;
  };
  // The literals cover a missing digit before or after the point, exponents and both signs. With
  // the number on the left the operator is mirrored, not negated: "3 >= x" becomes x <= 3, so
  // GreaterEqual turns into LessEqual.
  const Case cases[] = {
      {"x < 1", Comparison::Less, 1},          {"x<=1", Comparison::LessEqual, 1},
      {"x > .5", Comparison::Greater, 0.5},    {"x >= 2.", Comparison::GreaterEqual, 2},
      {"x = 1e3", Comparison::Equal, 1000},    {"x <> -2.5E-3", Comparison::NotEqual, -0.0025},
      {"x = +7", Comparison::Equal, 7},        {"3 >= x", Comparison::LessEqual, 3},
      {"x = 0.000000", Comparison::Equal, 0},  {"x > 100000000000000000000.000000", Comparison::Greater, 1e20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const auto s = Parse(std::string("select * from t where ") + c.condition);
    ASSERT_EQ(s.where.size(), 1u);
    EXPECT_EQ(s.where[0].op, c.op);
    EXPECT_DOUBLE_EQ(s.where[0].literal, c.literal);
  }
}

TEST(SqlParser, QualifiedColumns) {
  const auto s = Parse("select read.read_value, read_date.r_date from read, read_date where read.read_value > 1");
  ASSERT_EQ(s.items.size(), 2u);
  // The part before the dot goes into the table member, for select items and conditions alike.
  EXPECT_EQ(s.items[0].column->table, "read");
  EXPECT_EQ(s.items[1].column->table, "read_date");
  EXPECT_EQ(s.where[0].column.table, "read");
}

TEST(SqlParser, RefusesWhatIsNotInTheSubset) {
  struct Case {
    const char* statement;
    const char* message;  // part of the error text
  };
  // Positions in messages count from 1: in "select * from read order by read_value" the word order
  // starts at offset 19 and is reported as 20. The literal 1e999 is well formed but larger than a
  // double can hold, so it gets a message of its own, apart from the malformed 12abc. "1 = 2"
  // fails at the 2, because a number on the left needs a column on the right.
  const Case cases[] = {
      {"", "expected SELECT but found the end"},
      {"delete from read", "expected SELECT but found 'delete'"},
      {"select from read", "expected a column name but found 'from'"},
      {"select * read", "expected FROM but found 'read'"},
      {"select * from", "expected a table name but found the end"},
      {"select * from read order by read_value", "unexpected 'order' at position 20"},
      {"select * from read where read_value", "expected a comparison operator"},
      {"select * from read where read_value = 'x'", "unexpected character '''"},
      {"select * from read where read_value = other", "expected a number but found 'other'"},
      {"select * from read where 1 = 2", "expected a column name"},
      {"select * from read where read_value > 1 or read_value < 0", "unexpected 'or'"},
      {"select * from read where read_value > 1 and", "expected a column name but found the end"},
      {"select * from a, b, c", "one or two tables"},
      {"select * from read, read", "named twice"},
      {"select avg(*) from read", "expected a column name but found '*'"},
      {"select count(read_value from read", "expected ')' after the argument of count"},
      {"select read_value, count(read_value) from read", "must be inside an aggregate"},
      {"select * from read where read_value > 1e999", "out of range"},
      {"select * from read where read_value > 12abc", "malformed number"},
      {"select * from [read", "'[' without ']'"},
      {"select * from read; select * from read", "unexpected 'select'"},
      {"select x as from from t", "expected a name after AS but found 'from'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    try {
      Parse(c.statement);
      ADD_FAILURE() << "accepted";
    } catch (const SqlError& error) {
      // Only a part of the message is compared, so the text around it may change; on failure the
      // whole message is printed.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
