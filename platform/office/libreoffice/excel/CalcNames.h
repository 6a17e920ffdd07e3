#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Dispatch.h"
#include "office/formula/Expression.h"
#include "office/formula/Value.h"
#include "office/libreoffice/excel/CalcSession.h"

namespace office::libreoffice::excel {

// A defined name: local to `sheet`, or the workbook's when there is none.
struct CalcNameKey {
  std::string name;
  std::optional<std::string> sheet;
};

// "Sheet1!CtrCount" (or 'My sheet'!X) is local to that sheet; a plain name belongs to
// `scope` (a worksheet's Names) or the workbook. Error 1004 for a sheet the workbook lacks.
CalcNameKey ReadCalcNameKey(const CalcSession& session, const CalcWorkbook& workbook, std::string_view text,
                            const std::optional<std::string>& scope);

// Defines (or redefines) the name as Calc's named expression of the formula; a name Excel
// refuses is error 1004 with the reason.
void DefineCalcName(const CalcSession& session, CalcWorkbook& workbook, const CalcNameKey& key,
                    const formula::Expression& refersTo);

// The name that refers to exactly these cells: the sheet's own names first, then the
// workbook's; nothing when none does.
std::optional<CalcNameKey> FindCalcNameOf(const CalcSession& session, const CalcWorkbook& workbook,
                                          const std::string& sheet, const formula::Area& area);
automation::ObjectRef MakeCalcName(CalcNameKey key, std::shared_ptr<CalcSession> session,
                                   std::shared_ptr<CalcWorkbook> workbook);

// Names: the workbook's (global and every sheet's) or, with `sheet`, that sheet's own.
automation::ObjectRef MakeCalcNames(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook,
                                    std::optional<std::string> sheet);

}  // namespace office::libreoffice::excel
