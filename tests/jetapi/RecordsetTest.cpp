/*
 * Exercises the recordset as a caller uses it: moving about, reading fields, adding and editing
 * rows, and the DAO error numbers given for misuse. Writes follow a fixed order: AddNew or Edit
 * opens a buffer, SetFieldValue fills it, and Update stores it, while CancelUpdate or a move drops
 * it. The navigation tests start from the same five rows, and the editing tests add their own. The
 * last test turns to table definitions and to opening and creating databases.
 */
#include <gtest/gtest.h>

#include <string>

#include "DaoFixture.h"
#include "jet/dao/DaoError.h"

namespace {

using jet::Value;
using jet::dao::DaoError;
using jet::dao::Recordset;
namespace daoerror = jet::dao::daoerror;

// Runs the call and turns its outcome into a number that can be compared: the DAO number if
// DaoError was thrown, 0 if nothing was. Other exception types pass through and fail the test.
int ErrorNumber(const std::function<void()>& call) {
  try {
    call();
  } catch (const DaoError& error) {
    return error.Number();
  }
  return 0;
}

class Navigation : public jettest::RecordDatabase {
 protected:
  void SetUp() override {
    // The base must run first, because the next lines use the database it prepares.
    RecordDatabase::SetUp();
    AddReadings({10, 11, 12, 13, 14});
    m_rs = m_db.OpenRecordset("select * from read");
  }
  double At() { return m_rs.GetFieldValue("read_value").AsDouble(); }

  Recordset m_rs;
};

TEST_F(Navigation, WalksInInsertionOrder) {
  EXPECT_FALSE(m_rs.IsBOF());
  EXPECT_FALSE(m_rs.IsEOF());
  EXPECT_EQ(At(), 10);
  m_rs.MoveNext();
  EXPECT_EQ(At(), 11);
  // Moves are relative to the current row: 2 goes from 11 to 13, and -3 from there back to 10.
  m_rs.Move(2);
  EXPECT_EQ(At(), 13);
  m_rs.Move(-3);
  EXPECT_EQ(At(), 10);
  m_rs.MoveLast();
  EXPECT_EQ(At(), 14);
  m_rs.MovePrev();
  EXPECT_EQ(At(), 13);
  m_rs.MoveFirst();
  EXPECT_EQ(At(), 10);
  // Stepping back from the first row is allowed once and leaves the position before it, where BOF
  // is true and EOF is not. One MoveNext then returns to the first row.
  m_rs.MovePrev();
  EXPECT_TRUE(m_rs.IsBOF());
  EXPECT_FALSE(m_rs.IsEOF());
  m_rs.MoveNext();
  EXPECT_EQ(At(), 10);
}

TEST_F(Navigation, PastTheEndsAndNoCurrentRecord) {
  // Moving beyond the five rows stops at EOF without an error. Only the next forward move or an
  // access to the missing row is refused.
  m_rs.Move(7);
  EXPECT_TRUE(m_rs.IsEOF());
  EXPECT_EQ(ErrorNumber([&] { m_rs.GetFieldValue(0); }), daoerror::kNoCurrentRecord);
  EXPECT_EQ(ErrorNumber([&] { m_rs.MoveNext(); }), daoerror::kNoCurrentRecord);
  EXPECT_EQ(ErrorNumber([&] { m_rs.Move(1); }), daoerror::kNoCurrentRecord);
  EXPECT_EQ(ErrorNumber([&] { m_rs.Edit(); }), daoerror::kNoCurrentRecord);
  // From EOF one step back reaches the last row, however far the earlier move would have gone.
  m_rs.MovePrev();
  EXPECT_EQ(At(), 14);
  // The same holds at the front: the overshoot ends at BOF, and a further step back throws.
  m_rs.Move(-10);
  EXPECT_TRUE(m_rs.IsBOF());
  EXPECT_EQ(ErrorNumber([&] { m_rs.MovePrev(); }), daoerror::kNoCurrentRecord);
}

TEST_F(Navigation, RecordCountGrowsAsRowsAreReachedLikeDao) {
  // The count is the number of rows reached so far, not the size of the table, so it is 1 just
  // after opening. A caller that needs the total has to call MoveLast first.
  EXPECT_EQ(m_rs.GetRecordCount(), 1);
  // Moving by 2 reaches the third row, which makes the count 3; going back does not lower it.
  m_rs.Move(2);
  EXPECT_EQ(m_rs.GetRecordCount(), 3);
  m_rs.MoveFirst();
  EXPECT_EQ(m_rs.GetRecordCount(), 3);
  m_rs.MoveLast();
  EXPECT_EQ(m_rs.GetRecordCount(), 5);
  m_rs.AddNew();
  m_rs.SetFieldValue("read_value", Value::FromDouble(15));
  m_rs.Update();
  // All five rows were already reached, and the added one counts at once.
  EXPECT_EQ(m_rs.GetRecordCount(), 6);
  EXPECT_EQ(At(), 14);  // the current row stays where it was
  // The new row comes after the last one and can be reached without opening the recordset again.
  m_rs.MoveNext();
  EXPECT_EQ(At(), 15);
}

TEST_F(Navigation, FieldsByNameAndIndex) {
  EXPECT_EQ(m_rs.GetFieldCount(), 2);
  EXPECT_EQ(m_rs.GetFieldName(1), "read_time");
  // Field names are looked up without regard to case.
  EXPECT_EQ(m_rs.GetFieldValue("READ_TIME"), m_rs.GetFieldValue(1));
  EXPECT_EQ(ErrorNumber([&] { m_rs.GetFieldValue("nope"); }), daoerror::kItemNotFound);
  // Valid indexes are 0 and 1; one past the end and a negative index give the same error as an
  // unknown name.
  EXPECT_EQ(ErrorNumber([&] { m_rs.GetFieldValue(2); }), daoerror::kItemNotFound);
  EXPECT_EQ(ErrorNumber([&] { m_rs.GetFieldValue(-1); }), daoerror::kItemNotFound);
}

class Editing : public jettest::RecordDatabase {};

TEST_F(Editing, EmptyRecordsetThenStampTheDate) {
  // PrepareRecord: add the row when there is none, edit it when there is.
  for (const double stamp : {40162.25, 40163.5}) {
    Recordset dates = m_db.OpenRecordset("select * from read_date");
    // The first pass finds an empty table and adds a row; the second finds that row and edits it.
    // The table therefore ends with one row holding the second stamp, 40163.5.
    if (dates.IsEOF()) {
      EXPECT_TRUE(dates.IsBOF());
      EXPECT_EQ(dates.GetRecordCount(), 0);
      // An empty recordset has no first record, so even MoveFirst is refused.
      EXPECT_EQ(ErrorNumber([&] { dates.MoveFirst(); }), daoerror::kNoCurrentRecord);
      dates.AddNew();
    } else {
      dates.Edit();
    }
    dates.SetFieldValue("r_date", Value::FromDate(stamp));
    dates.Update();
    dates.Close();
  }
  Recordset dates = m_db.OpenRecordset("select * from read_date");
  EXPECT_EQ(dates.GetFieldValue("r_date"), Value::FromDate(40163.5));
  dates.MoveNext();
  EXPECT_TRUE(dates.IsEOF());  // edited in place, not added
}

TEST_F(Editing, EditThroughAFilterAndAColumnList) {
  AddReadings({1, 2, 3});
  {
    Recordset two = m_db.OpenRecordset("select read_value from read where read_value = 2");
    // A filter or a column list over a single table still leaves each result row tied to one
    // stored row, so updates are allowed.
    ASSERT_TRUE(two.CanUpdate());
    two.Edit();
    EXPECT_EQ(two.GetFieldValue(0), Value::FromDouble(2));
    two.SetFieldValue(0, Value::FromInt32(20));  // converted to the column's Double
    two.Update();
    // The row no longer meets read_value = 2 after the update, yet it stays current and shows the
    // new value.
    EXPECT_EQ(two.GetFieldValue(0), Value::FromDouble(20));
    two.AddNew();  // columns left out of the list are null
    two.SetFieldValue(0, Value::FromDouble(4));
    two.Update();
  }
  Recordset all = m_db.OpenRecordset("select * from read");
  std::vector<Value> values;
  for (; !all.IsEOF(); all.MoveNext()) values.push_back(all.GetFieldValue(0));
  // The edited row keeps its second place and the added row goes to the end, so the order is 1,
  // 20, 3, 4.
  EXPECT_EQ(values, (std::vector<Value>{Value::FromDouble(1), Value::FromDouble(20),
                                        Value::FromDouble(3), Value::FromDouble(4)}));
  all.MoveLast();
  EXPECT_TRUE(all.GetFieldValue("read_time").IsNull());
  // A default-constructed Value is the null value, and two nulls compare equal here, unlike in a
  // WHERE condition.
  EXPECT_EQ(all.GetFieldValue("read_time"), Value());
}

TEST_F(Editing, CancelAndMovingDropThePendingRow) {
  AddReadings({1});
  Recordset rows = m_db.OpenRecordset("select * from read");
  rows.AddNew();
  rows.SetFieldValue(0, Value::FromDouble(99));
  EXPECT_EQ(rows.GetFieldValue(0), Value::FromDouble(99));  // the buffer while adding
  rows.CancelUpdate();
  // Once the buffer is dropped, reads show the row that was current before AddNew.
  EXPECT_EQ(rows.GetFieldValue(0), Value::FromDouble(1));
  rows.AddNew();
  // The move silently discards the pending row, so the Update below has nothing to store.
  rows.MoveFirst();
  EXPECT_EQ(ErrorNumber([&] { rows.Update(); }), daoerror::kUpdateWithoutEdit);
  // The count is taken through a new recordset, so it shows what was stored and not what the first
  // one holds.
  EXPECT_EQ(m_db.OpenRecordset("select count(*) as n from read").GetFieldValue(0), Value::FromInt32(1));
}

TEST_F(Editing, MisuseIsRefusedWithDaoNumbers) {
  AddReadings({1});
  Recordset rows = m_db.OpenRecordset("select * from read");
  Recordset stats = m_db.OpenRecordset("select count(read_value) as n from read");
  Recordset joined = m_db.OpenRecordset("select * from read, read_date");
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
  };
  // The order matters, since the cases share the rows recordset. The first two need it with no
  // edit pending, while the text case calls AddNew and leaves a buffer open when SetFieldValue
  // throws, so it has to come after them.
  const Case cases[] = {
      {"set without edit", [&] { rows.SetFieldValue(0, Value::FromDouble(1)); }, daoerror::kUpdateWithoutEdit},
      {"update without edit", [&] { rows.Update(); }, daoerror::kUpdateWithoutEdit},
      {"add to aggregate", [&] { stats.AddNew(); }, daoerror::kReadOnly},
      {"edit a join", [&] { joined.AddNew(); }, daoerror::kReadOnly},
      {"text into double", [&] { rows.AddNew(); rows.SetFieldValue(0, Value::FromText("1")); }, daoerror::kConversion},
      {"snapshot", [&] { m_db.OpenRecordset("select * from read", jet::dao::dbOpenSnapshot); }, daoerror::kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorNumber(c.call), c.number);
  }
}

TEST_F(Editing, ClosingTheDatabaseClosesItsRecordsets) {
  AddReadings({1});
  Recordset rows = m_db.OpenRecordset("select * from read");
  m_db.Close();
  // The recordset object still exists, but it depends on its database; after Close it reports
  // itself closed and refuses moves with kObjectClosed.
  EXPECT_FALSE(rows.IsOpen());
  EXPECT_EQ(ErrorNumber([&] { rows.MoveNext(); }), daoerror::kObjectClosed);
  EXPECT_EQ(ErrorNumber([&] { m_db.OpenRecordset("select * from read"); }), daoerror::kObjectClosed);
  // The data stays for the next open.
  jet::dao::Database again = m_engine.OpenDatabase("rec.mdb", false, true, "");
  // Reading works as usual in a read-only database. Only writing is refused, already at AddNew and
  // before any buffer exists.
  Recordset reread = again.OpenRecordset("select * from read");
  EXPECT_EQ(reread.GetFieldValue(0), Value::FromDouble(1));
  EXPECT_FALSE(reread.CanUpdate());  // opened read-only
  EXPECT_EQ(ErrorNumber([&] { reread.AddNew(); }), daoerror::kReadOnly);
}

class Definitions : public jettest::RecordDatabase {};

TEST_F(Definitions, TablesAndFieldsAreChecked) {
  // Tables are listed in the order read, read_date, and the definitions tried below do not add to
  // them.
  EXPECT_EQ(m_db.GetTableNames(), (std::vector<std::string>{"read", "read_date"}));
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
  };
  // Several cases reuse the name t without a clash, because none of them reaches Append. READ
  // differs from the existing table only in case and still counts as the same name, as do the
  // fields a and A. A repeated field or a bad type, size or name is refused by the Create call
  // itself, while a table without fields is refused at Append.
  const Case cases[] = {
      {"table exists", [&] { auto t = m_db.CreateTableDef("READ"); t.CreateField("x", jet::dao::dbLong); t.Append(); }, daoerror::kTableExists},
      {"no fields", [&] { m_db.CreateTableDef("empty").Append(); }, daoerror::kNoFieldDefined},
      {"field twice", [&] { auto t = m_db.CreateTableDef("t"); t.CreateField("a", jet::dao::dbLong); t.CreateField("A", jet::dao::dbDouble); }, daoerror::kFieldDefinedTwice},
      {"unknown type", [&] { m_db.CreateTableDef("t").CreateField("a", 99); }, daoerror::kInvalidArgument},
      {"text too long", [&] { m_db.CreateTableDef("t").CreateField("a", jet::dao::dbText, 256); }, daoerror::kInvalidArgument},
      {"bad table name", [&] { m_db.CreateTableDef("a.b"); }, daoerror::kInvalidArgument},
      {"bad field name", [&] { m_db.CreateTableDef("t").CreateField("[x]", jet::dao::dbLong); }, daoerror::kInvalidArgument},
      {"bad locale", [&] { m_engine.CreateDatabase("x.mdb", "English", jet::dao::dbVersion40); }, daoerror::kInvalidArgument},
      {"old version", [&] { m_engine.CreateDatabase("x.mdb", jet::dao::dbLangGeneral, jet::dao::dbVersion30); }, daoerror::kUnsupported},
      {"connect string", [&] { m_engine.OpenDatabase("rec.mdb", false, false, ";pwd=x"); }, daoerror::kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorNumber(c.call), c.number);
  }
  // These two check the exception type alone, with no DAO number to compare: creating over an
  // existing path and opening a path that was never created.
  EXPECT_THROW(m_engine.CreateDatabase("rec.mdb", jet::dao::dbLangGeneral), jet::Error);
  EXPECT_THROW(m_engine.OpenDatabase("missing.mdb"), jet::Error);
}

}  // namespace
