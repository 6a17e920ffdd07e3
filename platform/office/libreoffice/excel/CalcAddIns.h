#pragma once

#include <memory>

#include "automation/Variant.h"
#include "office/libreoffice/excel/CalcSession.h"

namespace office::libreoffice::excel {

// Application.AddIns of the LibreOffice back end: the profile's add-in list served by the
// embedded engine's AddIns and AddIn objects (the same members, ids and errors), with what
// Excel does besides: putting Installed = True opens the add-in's workbook hidden in Calc,
// so its sheets and names exist, and False closes it. An add-in Calc cannot open is left
// uninstalled and the put fails with the reason.
automation::ObjectRef MakeCalcAddIns(std::shared_ptr<CalcSession> session);

}  // namespace office::libreoffice::excel
