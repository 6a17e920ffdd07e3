#pragma once

#include "jet/dao/Database.h"

namespace jettest {

// The two tables of a front-panel record file, made through the DAO calls the panel uses:
// `read` (read_value Double, read_time Date/Time) and `read_date` (r_date Date/Time).
void CreateRecordTables(jet::dao::Database& db);

}  // namespace jettest
