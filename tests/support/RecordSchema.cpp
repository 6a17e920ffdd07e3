#include "RecordSchema.h"

#include "jet/dao/DaoConstants.h"
#include "jet/dao/TableDef.h"

namespace jettest {

void CreateRecordTables(jet::dao::Database& db) {
  jet::dao::TableDef read = db.CreateTableDef("read");
  read.CreateField("read_value", jet::dao::dbDouble, 20);
  read.CreateField("read_time", jet::dao::dbDate, 20);
  read.Append();
  jet::dao::TableDef date = db.CreateTableDef("read_date");
  date.CreateField("r_date", jet::dao::dbDate, 20);
  date.Append();
}

}  // namespace jettest
