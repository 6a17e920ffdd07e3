#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/Format.h"
#include "jet/Value.h"

namespace jet {

// What the DAO layer and the query runner need from a storage engine, and no more: the
// columns of a table, its rows one at a time in insertion order, appending a row and
// rewriting the row a cursor stands on. Rows are whole: one Value per column, in column
// order, nulls as Value().

struct ColumnInfo {
  std::string name;
  ColumnType type = ColumnType::Double;
  std::uint16_t size = 0;  // Text: characters; ignored for fixed-size types
};

class RowCursor {
 public:
  virtual ~RowCursor() = default;
  // Steps to the next row; false when there is none. A new cursor stands before the first
  // row. Rows appended after the cursor was made may or may not be reached.
  virtual bool Next() = 0;
  // The row the cursor stands on; valid after Next() returned true.
  virtual const std::vector<Value>& Current() const = 0;
  // Rewrites the current row where it is stored; Current() then shows the new values.
  virtual void UpdateCurrent(const std::vector<Value>& row) = 0;
};

class TableAccess {
 public:
  virtual ~TableAccess() = default;
  virtual const std::string& Name() const = 0;
  virtual const std::vector<ColumnInfo>& Columns() const = 0;
  virtual std::unique_ptr<RowCursor> Scan() = 0;
  // Appends one row; it is stored when the call returns.
  virtual void Append(const std::vector<Value>& row) = 0;
};

class DatabaseAccess {
 public:
  virtual ~DatabaseAccess() = default;
  virtual bool IsReadOnly() const = 0;
  // The user tables, in catalog order.
  virtual std::vector<std::string> TableNames() = 0;
  // Throws jet::Error (Usage) when there is no such table; names compare without case.
  virtual std::unique_ptr<TableAccess> OpenTable(std::string_view name) = 0;
  virtual void CreateTable(std::string_view name, const std::vector<ColumnInfo>& columns) = 0;
};

// Makes and opens database files; the DAO engine object is built on one of these.
class StorageEngine {
 public:
  virtual ~StorageEngine() = default;
  // Throws jet::Error (FileExists) when the path is taken.
  virtual std::unique_ptr<DatabaseAccess> Create(const std::filesystem::path& path,
                                                 std::string_view locale) = 0;
  // Throws jet::Error (FileMissing) when there is no file, NotJet4 / Damaged for others.
  virtual std::unique_ptr<DatabaseAccess> Open(const std::filesystem::path& path,
                                               bool exclusive, bool readOnly) = 0;
};

}  // namespace jet
