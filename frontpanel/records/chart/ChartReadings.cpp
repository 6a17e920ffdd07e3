#include "frontpanel/records/chart/ChartReadings.h"

#include "jet/Value.h"
#include "jet/dao/DaoConstants.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"

namespace frontpanel::records {

namespace dao = jet::dao;

namespace {

double ReadingValue(const jet::Value& value) { return value.IsNull() ? 0.0 : value.ToNumber(); }

}  // namespace

std::int64_t CountReadings(dao::DBEngine& engine, const std::string& path) {
  dao::Database database = engine.OpenDatabase(path, false, false, "");
  dao::Recordset total =
      database.OpenRecordset("select count(read_value) as sum_num from read", dao::dbOpenDynaset);
  const std::int64_t count =
      total.IsEOF() ? 0 : static_cast<std::int64_t>(ReadingValue(total.GetFieldValue("sum_num")));
  total.Close();
  database.Close();
  return count;
}

std::int64_t ForEachReading(dao::DBEngine& engine, const std::string& path, ChartRange range,
                            const std::function<void(std::int64_t, double)>& visit) {
  if (range.first < 1 || range.last < range.first) return 0;
  dao::Database database = engine.OpenDatabase(path, false, false, "");
  dao::Recordset readings = database.OpenRecordset("select read_value from read", dao::dbOpenDynaset);
  std::int64_t visited = 0;
  if (!readings.IsEOF() && range.first > 1) readings.Move(range.first - 1);
  const std::int64_t wanted = range.last - range.first + 1;
  while (visited < wanted && !readings.IsEOF()) {
    visit(visited, ReadingValue(readings.GetFieldValue(0)));
    ++visited;
    readings.MoveNext();
  }
  readings.Close();
  database.Close();
  return visited;
}

ReadingExtremes ScanExtremes(dao::DBEngine& engine, const std::string& path, ChartRange range) {
  ReadingExtremes extremes;
  extremes.count = ForEachReading(engine, path, range, [&extremes](std::int64_t index, double value) {
    // Starting from the first reading itself keeps the true extremes of any values, also
    // beyond the +-999999999999 a fixed starting pair would cap them at.
    if (index == 0) {
      extremes.first = extremes.maxValue = extremes.minValue = value;
    } else if (value > extremes.maxValue) {
      extremes.maxValue = value;
    } else if (value < extremes.minValue) {
      extremes.minValue = value;
    }
  });
  return extremes;
}

std::optional<MarkedReading> ReadMarkedReading(dao::DBEngine& engine, const std::string& path, std::int64_t row) {
  dao::Database database = engine.OpenDatabase(path, false, false, "");
  dao::Recordset rows = database.OpenRecordset("select * from read,read_date", dao::dbOpenDynaset);
  std::optional<MarkedReading> marked;
  if (!rows.IsEOF()) {
    MarkedReading reading;
    reading.position = 1;
    if (row > 0) {
      rows.Move(row);
      reading.position = row + 1;
      if (rows.IsEOF()) {
        rows.MoveLast();
        reading.position = rows.GetRecordCount();
      }
    }
    reading.value = ReadingValue(rows.GetFieldValue("read_value"));
    const jet::Value date = rows.GetFieldValue("r_date");
    if (!date.IsNull()) reading.date = date.ToNumber();
    marked = reading;
  }
  rows.Close();
  database.Close();
  return marked;
}

}  // namespace frontpanel::records
