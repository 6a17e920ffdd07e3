#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontpanel::records {

// The two forms a record list writes its labels in: the settings dialog puts eight spaces
// between the number and the date, the viewer and the chart twelve.
enum class LabelStyle { Settings, Listing };

// A record's date as every list shows it: "09 / 12 / 15 -- 06 : 08 : 46".
std::string FormatRecordDate(double oleDate);

// "Record 3", or with a date "Record 3        ( 09 / 12 / 15 -- 06 : 08 : 46 )" (Settings)
// or "Record 3            ( ... )" (Listing).
std::string RecordLabel(int n, std::optional<double> date, LabelStyle style);

// The number a label names, read from the two characters after "Record " the way atoi
// reads them: "Record 3   ..." gives 3, "Record 10 ..." 10, anything else 0.
int RecordNumberFromLabel(std::string_view label);

}  // namespace frontpanel::records
