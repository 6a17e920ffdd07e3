#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jet/Value.h"
#include "jet/dao/Query.h"

namespace jet::dao {

// The data of one open recordset. It is shared with the connection so that closing the
// database can close the recordset (dropping its scans) even while the Recordset object
// lives on.
class RecordsetState {
 public:
  enum class EditMode { None, Add, Edit };

  std::unique_ptr<Query> query;
  std::unique_ptr<QueryCursor> cursor;  // stands on row `position` unless bof/eof
  bool readOnly = false;

  std::int64_t position = -1;  // 0-based row of the result; -1 before the first
  bool bof = true;
  bool eof = true;
  std::int64_t reached = 0;    // rows reached so far (DAO's RecordCount before the end)
  std::int64_t total = -1;     // rows in the result once the end was seen, else -1

  EditMode editMode = EditMode::None;
  std::vector<Value> buffer;  // field values being edited or added

  bool IsOpen() const { return query != nullptr; }
  void Close() {
    cursor.reset();
    query.reset();
    buffer.clear();
    editMode = EditMode::None;
  }
};

}  // namespace jet::dao
