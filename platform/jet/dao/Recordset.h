#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/Value.h"
#include "jet/dao/TableAccess.h"

namespace jet::dao {

class RecordsetState;
struct Connection;

// A dynaset over one SELECT statement, with DAO's navigation and editing.
//
// Rows are read from the tables' scans as the recordset moves, one at a time: a recordset
// over millions of rows holds only its current row. Moving backwards starts the scan
// again and walks to the row, so Move(-n), MovePrevious and MoveLast cost a pass.
//
// GetRecordCount follows DAO: the number of rows reached so far (plus those added), which
// is the full count once the recordset has been to its end (MoveLast).
//
// "select * from t" and column lists over one table are updatable: AddNew/Update appends
// a row to the file at once; Edit/Update rewrites the current row in place. Aggregates
// and joins are read-only. Every misuse throws DaoError with DAO's number.
class Recordset {
 public:
  Recordset();  // closed
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool IsOpen() const;
  bool IsBOF() const;
  bool IsEOF() const;
  bool CanUpdate() const;

  void MoveFirst();
  void MoveNext();
  void MovePrev();
  void MoveLast();
  void Move(std::int64_t rows);

  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();

  int GetFieldCount() const;
  std::string GetFieldName(int index) const;
  ColumnInfo GetFieldInfo(int index) const;
  Value GetFieldValue(std::string_view name) const;
  Value GetFieldValue(int index) const;
  void SetFieldValue(std::string_view name, const Value& value);
  void SetFieldValue(int index, const Value& value);

  std::int64_t GetRecordCount() const;
  void Close();

 private:
  friend class Database;
  explicit Recordset(std::shared_ptr<RecordsetState> state);

  RecordsetState& State() const;

  std::shared_ptr<RecordsetState> m_state;
};

}  // namespace jet::dao
