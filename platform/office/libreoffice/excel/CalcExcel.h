#pragma once

#include <memory>

#include "automation/Dispatch.h"
#include "office/excel/OfficeProfile.h"

namespace sys {
class Environment;
}

namespace office::libreoffice::excel {

// "Excel.Application" served by LibreOffice Calc: the embedded engine's interfaces (same
// dispatch ids and type information) over Calc documents of a LibreOffice this object
// starts or attaches to (the Q3850C_LIBREOFFICE_* settings) and ends on Quit or when it
// goes. Version and the Excel settings come from the same variables as the embedded
// engine's (Q3850C_EXCEL_VERSION); CommandBars and AddIns are the user's Office profile
// (OfficeProfile::DefaultFolder), as for the embedded engine. Error 1004 when no office can
// be reached.
std::unique_ptr<automation::Dispatch> MakeCalcExcelApplication(const sys::Environment& environment);
// The same over a given profile (tests share one with the embedded engine's objects).
std::unique_ptr<automation::Dispatch> MakeCalcExcelApplication(const sys::Environment& environment,
                                                               std::shared_ptr<office::excel::OfficeProfile> profile);

}  // namespace office::libreoffice::excel
