/*
 * Answers Excel's Workbooks collection and Workbook object from the documents a Calc session holds
 * open. Member calls arrive through a static dispatch table, and a Workbook handler goes through
 * Book first, so that a closed workbook is refused before its document is used. Names and paths
 * come from the shared CalcWorkbook record, which SaveAs updates after writing the document.
 * Sheets, charts and names are handed on to their own collections, built anew for each call from
 * the same session and workbook pointers.
 */
#include <filesystem>

#include "automation/Conversion.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/WorkbookObjects.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcCharts.h"
#include "office/libreoffice/excel/CalcNames.h"
#include "office/libreoffice/excel/CalcObjects.h"

namespace office::libreoffice::excel {
namespace {

namespace fs = std::filesystem;
using automation::Variant;
using automation::VarType;
using office::excel::Args;
using office::excel::CollectionOrItem;

// MakeCalcWorkbook makes a new object for each lookup, so several can stand for one workbook. They
// share the CalcWorkbook, and a SaveAs through one changes the name and file the others report.
class Workbook final : public office::excel::detail::TableObject<Workbook> {
 public:
  Workbook(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook)
      : m_session(std::move(session)), m_workbook(std::move(workbook)) {}

  static const automation::DispatchTable<Workbook>& Table();

 private:
  // A closed workbook's object fails as Excel's does, instead of reaching a closed document.
  CalcWorkbook& Book() const {
    // Compares pointers, not names, so another workbook opened later under the same name does not
    // pass for this one. Both lists are searched because the session keeps add-ins apart from
    // ordinary workbooks.
    for (const auto* list : {&m_session->Workbooks(), &m_session->AddIns()}) {
      for (const auto& open : *list) {
        if (open == m_workbook) return *m_workbook;
      }
    }
    throw OfficeFailure("the workbook " + m_workbook->name + " has been closed");
  }

  void SaveAs(fs::path file) const {
    CalcWorkbook& book = Book();
    // Only a missing extension is filled in: "Report" becomes "Report.xlsx", while "Report.ods"
    // stays. By the path rules "Sales.2024" already has one.
    if (!file.has_extension()) file += ".xlsx";
    // LibreOffice makes missing folders on the way; Excel refuses, and a mistyped folder
    // should not quietly receive the run's workbook.
    const fs::path folder = fs::absolute(file).parent_path();
    if (!fs::is_directory(folder)) throw OfficeFailure("cannot save " + file.string() + ": no folder " + folder.string());
    // The document is written before the record changes, so a save that throws leaves the old file
    // and name in place.
    book.document.SaveAs(file);
    // Kept as an absolute path, so a later Save writes the same file even if the working directory
    // has changed since.
    book.file = fs::absolute(file);
    book.name = file.filename().string();
  }

  void Save() const {
    CalcWorkbook& book = Book();
    if (book.file.empty()) throw OfficeFailure("the workbook " + book.name + " has no file yet: use SaveAs");
    book.document.SaveAs(book.file);
  }

  // Never asks: changes are kept only with SaveChanges:=True, as the embedded engine does.
  void Close(const Variant& saveChanges, const Variant& fileName) const {
    // Called for its check alone, so closing a workbook twice fails even when no saving is asked
    // for.
    Book();
    if (!automation::IsMissing(saveChanges) && automation::CBool(saveChanges)) {
      if (!automation::IsMissing(fileName)) {
        // FileName counts only together with SaveChanges:=True; without that it is ignored.
        SaveAs(automation::CStr(fileName));
      } else {
        Save();
      }
    }
    // Comes last, so a save that throws leaves the workbook open with its changes.
    m_session->Close(m_workbook);
  }

  std::shared_ptr<CalcSession> m_session;
  std::shared_ptr<CalcWorkbook> m_workbook;
};

const automation::DispatchTable<Workbook>& Workbook::Table() {
  static const automation::DispatchTable<Workbook> table = [] {
    BoundTable<Workbook> t(office::excel::WorkbookInterface());
    t.Get("Name", [](Workbook& w, Args) { return Variant(w.Book().name); });
    t.Get("FullName", [](Workbook& w, Args) {
      const CalcWorkbook& book = w.Book();
      // A workbook without a file gives its bare name here, and Path below gives an empty string,
      // since an empty path has an empty parent.
      return Variant(book.file.empty() ? book.name : book.file.string());
    });
    t.Get("Path", [](Workbook& w, Args) { return Variant(w.Book().file.parent_path().string()); });
    const auto sheets = [](Workbook& w, Args a) {
      w.Book();
      return CollectionOrItem(MakeCalcWorksheets(w.m_session, w.m_workbook), a[0]);
    };
    // Calc has no chart sheets; the worksheets standing in for them are listed by Sheets and
    // Charts, and left out of Worksheets.
    t.Get("Worksheets", [](Workbook& w, Args a) {
      w.Book();
      return CollectionOrItem(MakeCalcWorksheetsOnly(w.m_session, w.m_workbook), a[0]);
    });
    t.Get("Sheets", sheets);
    t.Get("Charts", [](Workbook& w, Args a) {
      w.Book();
      return CollectionOrItem(MakeCalcCharts(w.m_session, w.m_workbook), a[0]);
    });
    t.Get("Names", [](Workbook& w, Args a) {
      w.Book();
      // The nullopt stands where Worksheet.Names passes its sheet's name: here no single sheet is
      // meant.
      return CollectionOrItem(MakeCalcNames(w.m_session, w.m_workbook, std::nullopt), a[0]);
    });
    t.Method("Save", [](Workbook& w, Args) {
      w.Save();
      return Variant();
    });
    t.Method("SaveAs", [](Workbook& w, Args a) {
      w.SaveAs(a[0].AsString());
      return Variant();
    });
    t.Method("Close", [](Workbook& w, Args a) {
      w.Close(a[0], a[1]);
      return Variant();
    });
    return std::move(t).Build();
  }();
  return table;
}

class Workbooks final : public office::excel::detail::TableObject<Workbooks> {
 public:
  explicit Workbooks(std::shared_ptr<CalcSession> session) : m_session(std::move(session)) {}

  static const automation::DispatchTable<Workbooks>& Table();

 private:
  Variant Item(const Variant& key) const {
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(key);
    const auto& listed = m_session->Workbooks();
    if (item.index) {
      // The index runs from 1 over the ordinary workbooks only, the same list Count reports, so
      // looping from 1 to Count never meets an add-in.
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(listed.size())) {
        office::excel::detail::ThrowNoItem("Workbooks", item);
      }
      return Variant(MakeCalcWorkbook(m_session, listed[static_cast<std::size_t>(*item.index - 1)]));
    }
    // By name an add-in's workbook is found too, as in Excel, though Count leaves it out.
    for (const auto* list : {&listed, &m_session->AddIns()}) {
      for (const auto& workbook : *list) {
        if (office::excel::detail::SameName(workbook->name, item.name)) {
          return Variant(MakeCalcWorkbook(m_session, workbook));
        }
      }
    }
    office::excel::detail::ThrowNoItem("Workbooks", item);
  }

  std::shared_ptr<CalcSession> m_session;
};

const automation::DispatchTable<Workbooks>& Workbooks::Table() {
  static const automation::DispatchTable<Workbooks> table = [] {
    BoundTable<Workbooks> t(office::excel::WorkbooksInterface());
    t.Get("Count", [](Workbooks& w, Args) {
      return Variant(static_cast<std::int32_t>(w.m_session->Workbooks().size()));
    });
    t.Get("Item", [](Workbooks& w, Args a) { return w.Item(a[0]); });
    t.Method("Add", [](Workbooks& w, Args) { return Variant(MakeCalcWorkbook(w.m_session, w.m_session->Add())); });
    t.Method("Open", [](Workbooks& w, Args a) {
      return Variant(MakeCalcWorkbook(w.m_session, w.m_session->Open(a[0].AsString())));
    });
    return std::move(t).Build();
  }();
  return table;
}

}  // namespace

automation::ObjectRef MakeCalcWorkbooks(std::shared_ptr<CalcSession> session) {
  return std::make_shared<Workbooks>(std::move(session));
}

automation::ObjectRef MakeCalcWorkbook(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook) {
  return std::make_shared<Workbook>(std::move(session), std::move(workbook));
}

}  // namespace office::libreoffice::excel
