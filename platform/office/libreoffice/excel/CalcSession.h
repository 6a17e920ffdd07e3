#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include "office/excel/ExcelSession.h"
#include "office/excel/OfficeProfile.h"
#include "office/libreoffice/CalcDocument.h"
#include "office/libreoffice/UnoSession.h"

namespace sys {
class Environment;
}

namespace office::libreoffice::excel {

// A name defined through this back end and the formula text Calc was given for it.
struct DefinedNameText {
  std::string name;
  std::optional<std::string> sheet;  // a sheet's local name; none for the workbook's
  std::string text;
};

// One open workbook: its Calc document and the names Excel gives it.
struct CalcWorkbook {
  CalcDocument document;
  std::string name;              // "Book1" until saved, then the file's name
  std::filesystem::path file;    // empty until saved or when new
  // Number format codes as they were given, by Calc's key: Calc keeps its own spelling of a
  // code ("M/D/YYYY" for "m/d/yyyy"), and NumberFormat must give back what was put.
  std::map<std::int32_t, std::string> formatCodes;
  // The sheet Excel would call active (a hidden document shows none): where Worksheets.Add
  // puts its sheet, what ActiveSheet gives; empty for the first sheet.
  std::string activeSheet;
  // Calc leaves a name that uses one not defined yet at #NAME? for good, where Excel
  // resolves it once the other comes: such names are given their text again then.
  std::vector<DefinedNameText> definedNames;
};

// Where the command bars and add-ins of an application are kept: the user's Office profile,
// or why there is none (an environment without a user folder). Only CommandBars and AddIns
// need it, so its absence fails those members and leaves the workbooks working.
struct CalcProfile {
  std::shared_ptr<office::excel::OfficeProfile> profile;
  std::exception_ptr failure;
  static CalcProfile Of(const sys::Environment& environment);
};

// What the objects of one Excel.Application share: the office connection, the open
// workbooks in the order they were opened, the add-in workbooks apart from them, and the
// state Excel keeps that LibreOffice has no place for (Visible, the status bar text, the
// command bars and the add-in list in the profile), as the embedded engine keeps it.
class CalcSession {
 public:
  CalcSession(std::unique_ptr<UnoSession> uno, office::excel::ExcelSettings settings, CalcProfile profile);
  // Quit's work, then the office is ended (when we started it).
  ~CalcSession();
  CalcSession(const CalcSession&) = delete;
  CalcSession& operator=(const CalcSession&) = delete;

  UnoSession& Uno() const { return *m_uno; }
  const office::excel::ExcelSettings& Settings() const { return m_settings; }
  // Excel 11 and older have 65,536 rows; Calc always has more, so the limit is ours.
  std::int32_t MaxRows() const;

  const std::vector<std::shared_ptr<CalcWorkbook>>& Workbooks() const { return m_workbooks; }
  std::shared_ptr<CalcWorkbook> ActiveWorkbook() const;
  // A new hidden document "Book<n>" with one sheet "Sheet1", made active.
  std::shared_ptr<CalcWorkbook> Add();
  // An add-in file (.xla, .xlam) opens as an add-in: hidden, never active, left out of
  // Workbooks, its toolbars brought into the profile; opening one already open gives it.
  std::shared_ptr<CalcWorkbook> Open(const std::filesystem::path& file);

  // The profile, or error 1004 saying why there is none.
  const std::shared_ptr<office::excel::OfficeProfile>& Profile() const;
  const std::vector<std::shared_ptr<CalcWorkbook>>& AddIns() const { return m_addIns; }
  // Closes the add-in workbook of that file name (any case), when one is open.
  void CloseAddIn(std::string_view name);
  // Closes the document without saving and forgets the workbook.
  void Close(const std::shared_ptr<CalcWorkbook>& workbook);
  // Every workbook closed without saving, as Excel's Quit with its prompts answered "No".
  void CloseAll() noexcept;
  // Every workbook closed without saving, then the office ended when we started it; the
  // objects still held fail with error 1004 from then on.
  void Quit() noexcept;

  bool visible = false;
  std::optional<std::string> statusBar;

 private:
  std::shared_ptr<CalcWorkbook> OpenAddIn(const std::filesystem::path& file);
  bool HiddenDocuments() const;

  std::unique_ptr<UnoSession> m_uno;
  office::excel::ExcelSettings m_settings;
  CalcProfile m_profile;
  std::vector<std::shared_ptr<CalcWorkbook>> m_workbooks;
  std::vector<std::shared_ptr<CalcWorkbook>> m_addIns;
  int m_nextBook = 1;
};

// Sheet `name` of the workbook (any letter case); error 1004 when it is gone, as a
// Worksheet object whose sheet was deleted or renamed elsewhere finds.
css::uno::Reference<css::sheet::XSpreadsheet> SheetNamed(const CalcSession& session, const CalcWorkbook& workbook,
                                                         const std::string& name);

}  // namespace office::libreoffice::excel
