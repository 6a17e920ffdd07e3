#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "MemoryStorage.h"
#include "RecordSchema.h"
#include "jet/dao/DBEngine.h"

namespace jettest {

// A record-shaped database in memory: table `read` (read_value Double, read_time Date)
// and table `read_date` (r_date Date), made through the DAO calls the record code uses.
class RecordDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    m_db = m_engine.CreateDatabase("rec.mdb", jet::dao::dbLangGeneral, jet::dao::dbVersion40);
    CreateRecordTables(m_db);
  }

  // Appends readings (time = 1 second per row) through a dynaset, as AppendReading does.
  void AddReadings(std::initializer_list<double> values) {
    jet::dao::Recordset rows = m_db.OpenRecordset("select * from read");
    for (const double value : values) {
      rows.AddNew();
      rows.SetFieldValue("read_value", jet::Value::FromDouble(value));
      rows.SetFieldValue("read_time", jet::Value::FromDate(static_cast<double>(m_seconds++) / 86400.0));
      rows.Update();
    }
    rows.Close();
  }

  void AddNullReading() {
    jet::dao::Recordset rows = m_db.OpenRecordset("select * from read");
    rows.AddNew();
    rows.Update();
  }

  MemoryStorage m_storage;
  jet::dao::DBEngine m_engine{m_storage};
  jet::dao::Database m_db;
  int m_seconds = 1;
};

}  // namespace jettest
