#include "tools/records/RecordFile.h"

#include <algorithm>

#include "jet/Error.h"
#include "jet/sql/NameCompare.h"

namespace records {
namespace {

std::optional<double> Number(const jet::Value& value) {
  if (value.IsNull()) return std::nullopt;
  return value.ToNumber();
}

const std::vector<std::pair<std::string, jet::ColumnType>> kReadColumns = {
    {"read_value", jet::ColumnType::Double}, {"read_time", jet::ColumnType::DateTime}};
const std::vector<std::pair<std::string, jet::ColumnType>> kDateColumns = {
    {"r_date", jet::ColumnType::DateTime}};

}  // namespace

RecordFile::RecordFile(jet::dao::DBEngine& engine, const std::filesystem::path& path)
    : m_db(engine.OpenDatabase(path, false, true, "")) {
  const std::vector<std::string> tables = m_db.GetTableNames();
  for (const char* required : {"read", "read_date"}) {
    const bool found = std::any_of(tables.begin(), tables.end(), [&](const std::string& table) {
      return jet::sql::NamesEqual(table, required);
    });
    if (!found) {
      throw jet::Error(jet::Error::Kind::Unsupported,
                       std::string("not a record file: it has no table '") + required + "'");
    }
  }
}

std::optional<double> RecordFile::Date() {
  jet::dao::Recordset dates = m_db.OpenRecordset("select * from read_date");
  RequireColumns(dates, "read_date", kDateColumns);
  if (dates.IsEOF()) return std::nullopt;
  return Number(dates.GetFieldValue("r_date"));
}

std::int64_t RecordFile::CountReadings() {
  jet::dao::Recordset count = m_db.OpenRecordset("select count(read_value) as sum_num from read");
  return count.GetFieldValue("sum_num").AsInt32();
}

RecordFile::Statistics RecordFile::GetStatistics() {
  jet::dao::Recordset stats = m_db.OpenRecordset(
      "select avg(read_value) as avg_num ,count(read_value) as sum_num ,max(read_value) as "
      "max_num ,min(read_value) as min_num from read");
  Statistics result;
  result.count = stats.GetFieldValue("sum_num").AsInt32();
  result.average = Number(stats.GetFieldValue("avg_num"));
  result.maximum = Number(stats.GetFieldValue("max_num"));
  result.minimum = Number(stats.GetFieldValue("min_num"));
  return result;
}

void RecordFile::ForEachReading(
    const std::function<void(std::optional<double>, std::optional<double>)>& visit) {
  jet::dao::Recordset rows = m_db.OpenRecordset("select * from read");
  RequireColumns(rows, "read", kReadColumns);
  for (; !rows.IsEOF(); rows.MoveNext()) {
    visit(Number(rows.GetFieldValue("read_time")), Number(rows.GetFieldValue("read_value")));
  }
}

RecordFile::CheckReport RecordFile::Check() {
  CheckReport report;
  jet::dao::Recordset dates = m_db.OpenRecordset("select * from read_date");
  RequireColumns(dates, "read_date", kDateColumns);
  for (; !dates.IsEOF(); dates.MoveNext()) {
    if (report.dateRows++ == 0) report.date = Number(dates.GetFieldValue("r_date"));
  }
  std::int64_t nullValues = 0;
  ForEachReading([&](std::optional<double>, std::optional<double> value) {
    ++report.readings;
    if (!value) ++nullValues;
  });
  if (report.dateRows == 0) {
    report.warnings.push_back("read_date holds no row: the record is not dated and not listed by the viewer");
  } else if (report.dateRows > 1) {
    report.warnings.push_back("read_date holds " + std::to_string(report.dateRows) +
                              " rows; the first one dates the record");
  } else if (!report.date) {
    report.warnings.push_back("the record's date is empty");
  }
  if (nullValues != 0) {
    report.warnings.push_back(std::to_string(nullValues) + " readings have no value");
  }
  for (const std::string& table : m_db.GetTableNames()) {
    if (table != "read" && table != "read_date") {
      report.warnings.push_back("the file holds another table, '" + table + "'");
    }
  }
  return report;
}

void RecordFile::RequireColumns(jet::dao::Recordset& rows, const std::string& table,
                                const std::vector<std::pair<std::string, jet::ColumnType>>& columns) {
  bool matches = rows.GetFieldCount() == static_cast<int>(columns.size());
  for (std::size_t i = 0; matches && i < columns.size(); ++i) {
    const jet::ColumnInfo info = rows.GetFieldInfo(static_cast<int>(i));
    matches = jet::sql::NamesEqual(info.name, columns[i].first) && info.type == columns[i].second;
  }
  if (!matches) {
    throw jet::Error(jet::Error::Kind::Unsupported,
                     "not a record file: table '" + table + "' does not have the record columns");
  }
}

}  // namespace records
