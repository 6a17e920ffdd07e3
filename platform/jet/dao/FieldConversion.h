#pragma once

#include "jet/Value.h"
#include "jet/dao/TableAccess.h"

namespace jet::dao {

// The value a field of this column stores when it is given `value`, as DAO converts on
// assignment: numbers to any numeric column (whole-number types round half to even and
// refuse what does not fit), numbers to Date/Time as OLE dates, text only to text. Null
// is kept. Throws DaoError (3421) for a value the column cannot take and (3163) for text
// longer than the column.
Value ConvertForColumn(const Value& value, const ColumnInfo& column);

}  // namespace jet::dao
