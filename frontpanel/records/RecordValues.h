#pragma once

#include <string_view>

#include "system/OleDate.h"

namespace frontpanel::records {

// The value a reading is stored with: the answer read as atof reads it (0 when it holds no
// number), rounded to 15 decimal places the way "%.15f" prints it, so 3.14159E-12 is kept
// as 3.142E-12 and 1.2E-16 as 0.
double StoredReadingValue(std::string_view answer);

// The read_time of a reading stored at `now`: the time of day alone, whole seconds, on
// day zero (0.5 is noon).
double TimeOfDayValue(const sys::CalendarTime& now);

}  // namespace frontpanel::records
