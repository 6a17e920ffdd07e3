/*
 * Keeps the open documents of one Excel-like application in two lists, ordinary workbooks and
 * add-ins, and routes a file to one or the other by its extension. Each entry is a shared record
 * that pairs a Calc document with the name Excel's macros know it by. A record joins its list only
 * once its document is open, and closing takes it out again, so list membership is what SheetNamed
 * uses to tell an open workbook from a closed one. Documents are closed before the office
 * connection they run on.
 */
#include "office/libreoffice/excel/CalcSession.h"

#include <algorithm>
#include <cctype>

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>

#include "automation/Conversion.h"
#include "office/excel/ProfileObjects.h"
#include "office/excel/ProfileSupport.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/model/Workbook.h"
#include "office/xlsx/Xlsx.h"
#include "system/Environment.h"

namespace office::libreoffice::excel {

namespace fs = std::filesystem;
using css::uno::Reference;

namespace {

// Excel takes these endings for add-ins, as the embedded engine does.
bool IsAddInFile(const fs::path& file) {
  std::string extension = file.extension().string();
  // The cast to unsigned char is required because tolower is undefined for negative values, which
  // a plain char can hold for non-ASCII letters. "Tools.XLAM" gives ".xlam" and counts as an
  // add-in.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xla" || extension == ".xlam";
}

std::shared_ptr<CalcWorkbook> FindByName(const std::vector<std::shared_ptr<CalcWorkbook>>& list, std::string_view name) {
  for (const auto& workbook : list) {
    if (office::excel::detail::SameName(workbook->name, name)) return workbook;
  }
  return nullptr;
}

}  // namespace

// Keeps a failure to find the folder instead of throwing it, so a session can still be built. One
// of the two pointers is set and the other is null, which Profile() relies on.
CalcProfile CalcProfile::Of(const sys::Environment& environment) {
  try {
    return {std::make_shared<office::excel::OfficeProfile>(office::excel::OfficeProfile::DefaultFolder(environment)),
            nullptr};
  } catch (const automation::AutomationError&) {
    return {nullptr, std::current_exception()};
  }
}

CalcSession::CalcSession(std::unique_ptr<UnoSession> uno, office::excel::ExcelSettings settings, CalcProfile profile)
    : m_uno(std::move(uno)), m_settings(std::move(settings)), m_profile(std::move(profile)) {}

CalcSession::~CalcSession() { Quit(); }

void CalcSession::Quit() noexcept {
  // The order matters: the documents need the connection to close. The destructor runs this again
  // after an explicit Quit, when both lists are already empty.
  CloseAll();
  m_uno->Close();
}

const std::shared_ptr<office::excel::OfficeProfile>& CalcSession::Profile() const {
  if (!m_profile.profile) std::rethrow_exception(m_profile.failure);
  return m_profile.profile;
}

std::int32_t CalcSession::MaxRows() const {
  // "11.0" is cut to "11" and gets the smaller limit, "12.0" the larger. Without a dot, find
  // returns npos and substr keeps the whole text.
  const double major = automation::ParseNumber(m_settings.version.substr(0, m_settings.version.find('.')));
  return major < 12 ? model::kMaxRowsXls : model::kMaxRowsXlsx;
}

std::shared_ptr<CalcWorkbook> CalcSession::ActiveWorkbook() const {
  // The last entry counts as active, so closing it makes the one before it active; null when none
  // is open.
  return m_workbooks.empty() ? nullptr : m_workbooks.back();
}

// A workbook shows its window only in an office started visible: a headless office has no
// screen, and the user asked for none.
bool CalcSession::HiddenDocuments() const { return !m_uno->Settings().visible; }

std::shared_ptr<CalcWorkbook> CalcSession::Add() {
  auto workbook = std::make_shared<CalcWorkbook>(
      CalcWorkbook{CalcDocument::New(*m_uno, HiddenDocuments()), "Book" + std::to_string(m_nextBook), {}, {}, "Sheet1", {}});
  // Calc names its first sheet in the office's language; Excel's macros ask for "Sheet1".
  const Reference<css::sheet::XSpreadsheet> first = workbook->document.Sheet(0);
  m_uno->Call("naming the first sheet", [&] {
    Reference<css::container::XNamed>(first, css::uno::UNO_QUERY_THROW)->setName("Sheet1");
  });
  // Reached only when the document exists and its sheet is named, so a failed Add uses up no
  // number. Closing never lowers the count: after Book1 is closed, the next is Book2.
  ++m_nextBook;
  m_workbooks.push_back(workbook);
  return workbook;
}

std::shared_ptr<CalcWorkbook> CalcSession::Open(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) throw OfficeFailure("'" + file.string() + "' could not be found");
  if (IsAddInFile(file)) return OpenAddIn(fs::absolute(file));
  auto workbook = std::make_shared<CalcWorkbook>(
      CalcWorkbook{CalcDocument::Open(*m_uno, file, HiddenDocuments()), file.filename().string(),
                   std::filesystem::absolute(file), {}, {}, {}});
  m_workbooks.push_back(workbook);
  return workbook;
}

std::shared_ptr<CalcWorkbook> CalcSession::OpenAddIn(const fs::path& file) {
  const std::string name = file.filename().string();
  // The match is on the file name without its folder, so a same-named add-in from another folder
  // gives the one already open.
  if (auto open = FindByName(m_addIns, name)) return open;
  // Throws when there is no profile, before any document is opened.
  office::excel::OfficeProfile& profile = *Profile();
  // The add-in's toolbars are ours (Calc keeps none in an Excel file): read before the
  // office is asked, so a file we cannot read opens nothing.
  std::unique_ptr<model::Workbook> book;
  try {
    book = xlsx::LoadWorkbook(file);
  } catch (const xlsx::XlsxError& error) {
    throw OfficeFailure("the add-in " + name + " cannot be loaded: " + error.what());
  }
  auto workbook = std::make_shared<CalcWorkbook>(CalcWorkbook{CalcDocument::Open(*m_uno, file), name, file, {}, {}, {}});
  m_addIns.push_back(workbook);
  // Done last, so the profile stays unchanged when the office cannot open the file.
  office::excel::MergeAddInToolbars(profile, *book);
  return workbook;
}

void CalcSession::CloseAddIn(std::string_view name) {
  // A name that matches nothing is ignored here, whereas Close throws for a workbook in neither
  // list.
  if (const auto open = FindByName(m_addIns, name)) Close(open);
}

void CalcSession::Close(const std::shared_ptr<CalcWorkbook>& workbook) {
  for (auto* list : {&m_workbooks, &m_addIns}) {
    const auto found = std::find(list->begin(), list->end(), workbook);
    if (found == list->end()) continue;
    // Erasing first means the workbook is forgotten even if closing its document throws. The
    // caller must pass its own copy of the pointer, as CloseAddIn does, because erase shifts the
    // elements a reference into the list would point at.
    list->erase(found);
    workbook->document.Close();
    return;
  }
  throw OfficeFailure("the workbook " + workbook->name + " is already closed");
}

void CalcSession::CloseAll() noexcept {
  // A document that cannot be closed (the office is gone) must not keep the others open.
  for (auto* list : {&m_workbooks, &m_addIns}) {
    for (const auto& workbook : *list) {
      try {
        workbook->document.Close();
      } catch (const automation::AutomationError&) {
      }
    }
    list->clear();
  }
}

Reference<css::sheet::XSpreadsheet> SheetNamed(const CalcSession& session, const CalcWorkbook& workbook,
                                                const std::string& name) {
  // A closed document's sheets are gone from the office: asking for them would fail as
  // if the connection had.
  bool open = false;
  for (const auto* list : {&session.Workbooks(), &session.AddIns()}) {
    // Compares addresses, not names, so a closed "Book1" is not mistaken for another workbook of
    // that name.
    for (const auto& listed : *list) open = open || listed.get() == &workbook;
  }
  if (!open) throw OfficeFailure("the workbook " + workbook.name + " has been closed");
  return session.Uno().Call("finding sheet " + name, [&] {
    const Reference<css::container::XIndexAccess> sheets(workbook.document.Document()->getSheets(),
                                                         css::uno::UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
      const Reference<css::container::XNamed> sheet(sheets->getByIndex(i), css::uno::UNO_QUERY_THROW);
      if (office::excel::detail::SameName(FromUno(sheet->getName()), name)) {
        // The same object is asked for its spreadsheet interface; UNO_QUERY_THROW raises an error
        // instead of handing back an empty reference.
        return Reference<css::sheet::XSpreadsheet>(sheet, css::uno::UNO_QUERY_THROW);
      }
    }
    throw OfficeFailure("the workbook " + workbook.name + " has no sheet " + name);
  });
}

}  // namespace office::libreoffice::excel
