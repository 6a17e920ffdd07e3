/*
 * Moves over the rows of one query and edits them through a single buffer. Rows come from a
 * forward-only cursor, so all navigation ends in MoveTo, which keeps the cursor, the position,
 * both end flags and the counts in step. AddNew or Edit fills the buffer, SetFieldValue changes it
 * and Update writes it to the table; a move in between drops it. Data is reached through State(),
 * which throws once the recordset is closed.
 */
#include "jet/dao/Recordset.h"

#include <algorithm>

#include "jet/dao/DaoError.h"
#include "jet/dao/FieldConversion.h"
#include "jet/dao/RecordsetState.h"
#include "jet/sql/NameCompare.h"

namespace jet::dao {
namespace {

[[noreturn]] void NoCurrentRecord() {
  throw DaoError(daoerror::kNoCurrentRecord, "No current record.");
}

// Positions the recordset on row `target` of the result (0-based), walking the scan.
// Past the end it stands at EOF; before the start, at BOF.
void MoveTo(RecordsetState& s, std::int64_t target) {
  if (target < 0) {
    s.cursor.reset();  // the next move starts the scan again
    s.position = -1;
    s.bof = true;
    s.eof = s.total == 0;
    return;
  }
  // The cursor can't step back, so a lower target opens a new one and counts up from -1: going
  // from row 5 to row 4 takes five calls of Next(). A target equal to the present row opens
  // nothing and skips the loop.
  if (s.eof || target < s.position || !s.cursor) {
    s.cursor = s.query->Open();
    s.position = -1;
  }
  while (s.position < target) {
    if (!s.cursor->Next()) {
      // Here position is still the last row found, so the count is one more. With 3 rows and
      // target 7, Next() fails at position 2; total becomes 3 and position 3, one past the last
      // row, from where MovePrev aims at row 2.
      s.total = s.position + 1;
      s.reached = std::max(s.reached, s.total);
      s.position = s.total;
      s.eof = true;
      s.bof = s.total == 0;
      return;
    }
    ++s.position;
  }
  s.reached = std::max(s.reached, s.position + 1);
  s.bof = false;
  s.eof = false;
}

bool HasCurrent(const RecordsetState& s) { return !s.bof && !s.eof; }

}  // namespace

Recordset::Recordset() = default;
Recordset::Recordset(std::shared_ptr<RecordsetState> state) : m_state(std::move(state)) {
  MoveTo(*m_state, 0);
  // An empty recordset is at BOF and EOF at once.
  if (m_state->eof) m_state->bof = true;
}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

RecordsetState& Recordset::State() const {
  if (!m_state || !m_state->IsOpen()) {
    throw DaoError(daoerror::kObjectClosed, "Object invalid or no longer set: the recordset is closed.");
  }
  return *m_state;
}

bool Recordset::IsOpen() const { return m_state && m_state->IsOpen(); }
bool Recordset::IsBOF() const { return State().bof; }
bool Recordset::IsEOF() const { return State().eof; }
bool Recordset::CanUpdate() const { return !State().readOnly && State().query->IsUpdatable(); }

void Recordset::MoveFirst() {
  RecordsetState& s = State();
  CancelUpdate();
  MoveTo(s, 0);
  if (s.eof) NoCurrentRecord();
}

void Recordset::MoveNext() {
  RecordsetState& s = State();
  // Tested before CancelUpdate, so a refused move leaves a pending edit alone. From BOF the target
  // is 0, the first row.
  if (s.eof) NoCurrentRecord();
  CancelUpdate();
  MoveTo(s, s.position + 1);
}

void Recordset::MovePrev() {
  RecordsetState& s = State();
  if (s.bof) NoCurrentRecord();
  CancelUpdate();
  MoveTo(s, s.position - 1);
}

void Recordset::MoveLast() {
  RecordsetState& s = State();
  CancelUpdate();
  // The length is known only after a walk to the end. That walk leaves the recordset at EOF, so
  // standing on the last row then takes a second pass with a new cursor.
  if (s.total < 0) {
    MoveTo(s, s.position < 0 ? 0 : s.position);
    while (!s.eof) MoveTo(s, s.position + 1);
  }
  if (s.total == 0) NoCurrentRecord();
  MoveTo(s, s.total - 1);
}

void Recordset::Move(std::int64_t rows) {
  RecordsetState& s = State();
  if (!HasCurrent(s)) NoCurrentRecord();
  CancelUpdate();
  MoveTo(s, s.position + rows);
}

void Recordset::AddNew() {
  RecordsetState& s = State();
  if (!CanUpdate()) {
    throw DaoError(daoerror::kReadOnly, "Cannot update. Database or object is read-only.");
  }
  s.editMode = RecordsetState::EditMode::Add;
  s.buffer.assign(s.query->ColumnNames().size(), Value());
}

void Recordset::Edit() {
  RecordsetState& s = State();
  if (!CanUpdate()) {
    throw DaoError(daoerror::kReadOnly, "Cannot update. Database or object is read-only.");
  }
  if (!HasCurrent(s)) NoCurrentRecord();
  s.editMode = RecordsetState::EditMode::Edit;
  s.buffer = s.cursor->Current();
}

void Recordset::Update() {
  RecordsetState& s = State();
  if (s.editMode == RecordsetState::EditMode::None) {
    throw DaoError(daoerror::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  }
  TableAccess& table = s.query->Table(0);
  const std::vector<std::size_t> sources = s.query->SourceColumns();
  std::vector<Value> row;
  if (s.editMode == RecordsetState::EditMode::Add) {
    row.assign(table.Columns().size(), Value());
  } else {
    // Starts from the whole table row, so columns the query doesn't select keep their values. The
    // cursor still stands on the row that Edit copied, because each move cancels the edit.
    row = s.cursor->Source()->Current();
  }
  // From result order to table order: for a table a, b, c and a select of c, a, sources is {2, 0}
  // and buffer[0] goes to row[2].
  for (std::size_t i = 0; i < sources.size(); ++i) row[sources[i]] = s.buffer[i];

  if (s.editMode == RecordsetState::EditMode::Add) {
    table.Append(row);
    // DAO counts an added row at once; the current row stays where it was.
    if (s.total >= 0) ++s.total;
    ++s.reached;
    // At EOF position equals total; they must grow together so that MovePrev still aims at the
    // last counted row.
    if (s.eof) s.position = s.total;
  } else {
    s.cursor->Source()->UpdateCurrent(row);
    // The cursor's Current() is a projected copy and would go on showing the old values.
    s.cursor->Refresh();
  }
  // Reached only if the write didn't throw; otherwise mode and buffer remain and Update can be
  // called again.
  s.editMode = RecordsetState::EditMode::None;
  s.buffer.clear();
}

void Recordset::CancelUpdate() {
  RecordsetState& s = State();
  s.editMode = RecordsetState::EditMode::None;
  s.buffer.clear();
}

int Recordset::GetFieldCount() const {
  return static_cast<int>(State().query->ColumnNames().size());
}

std::string Recordset::GetFieldName(int index) const {
  return GetFieldInfo(index).name;
}

ColumnInfo Recordset::GetFieldInfo(int index) const {
  const RecordsetState& s = State();
  if (index < 0 || index >= GetFieldCount()) {
    throw DaoError(daoerror::kItemNotFound,
                   "Item not found in this collection: field " + std::to_string(index) + ".");
  }
  ColumnInfo info = s.query->ResultColumns()[static_cast<std::size_t>(index)];
  info.name = s.query->ColumnNames()[static_cast<std::size_t>(index)];
  return info;
}

namespace {
int FieldIndex(const RecordsetState& s, std::string_view name) {
  const std::vector<std::string>& names = s.query->ColumnNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (sql::NamesEqual(names[i], name)) return static_cast<int>(i);
  }
  throw DaoError(daoerror::kItemNotFound,
                 "Item not found in this collection: no field '" + std::string(name) + "'.");
}
}  // namespace

Value Recordset::GetFieldValue(std::string_view name) const {
  return GetFieldValue(FieldIndex(State(), name));
}

Value Recordset::GetFieldValue(int index) const {
  const RecordsetState& s = State();
  GetFieldInfo(index);  // checks the index
  const auto i = static_cast<std::size_t>(index);
  // During an edit the buffer answers, even without a current row, as after AddNew at EOF.
  if (s.editMode != RecordsetState::EditMode::None) return s.buffer[i];
  if (!HasCurrent(s)) NoCurrentRecord();
  return s.cursor->Current()[i];
}

void Recordset::SetFieldValue(std::string_view name, const Value& value) {
  SetFieldValue(FieldIndex(State(), name), value);
}

void Recordset::SetFieldValue(int index, const Value& value) {
  RecordsetState& s = State();
  const ColumnInfo info = GetFieldInfo(index);
  if (s.editMode == RecordsetState::EditMode::None) {
    throw DaoError(daoerror::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  }
  s.buffer[static_cast<std::size_t>(index)] = ConvertForColumn(value, info);
}

std::int64_t Recordset::GetRecordCount() const {
  const RecordsetState& s = State();
  return s.total >= 0 ? s.total : s.reached;
}

void Recordset::Close() {
  if (m_state) m_state->Close();
}

}  // namespace jet::dao
