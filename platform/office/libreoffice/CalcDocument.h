#pragma once

#include <filesystem>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/uno/Reference.hxx>

namespace office::libreoffice {

class UnoSession;

// One Calc document of a session, the office side of a workbook. Every call goes through
// UnoSession::Call, so failures are error 1004 and a hung office cannot block it.
// The object does not close the document when it goes: a workbook stays open in the
// office until Close, as in Excel.
class CalcDocument {
 public:
  // A new document with Calc's one empty sheet; `hidden`: no window, even in a visible office.
  static CalcDocument New(UnoSession& session, bool hidden = true);
  // The document of a file (.xlsx, .ods, an Excel add-in, any format Calc reads).
  static CalcDocument Open(UnoSession& session, const std::filesystem::path& file, bool hidden = true);

  const css::uno::Reference<css::sheet::XSpreadsheetDocument>& Document() const { return m_document; }
  // Sheet `index` (from 0); error 1004 when there is no such sheet.
  css::uno::Reference<css::sheet::XSpreadsheet> Sheet(int index) const;
  // The cell at `column`, `row` (from 0) of sheet `index`.
  css::uno::Reference<css::table::XCell> Cell(int sheet, int column, int row) const;

  // Saves the document as `file`, which it then belongs to, in the format of the file's
  // extension: .xlsx (Office Open XML) or .ods; a file already there is replaced. Error
  // 1004 for any other extension.
  void SaveAs(const std::filesystem::path& file);
  // Closes the document without saving, even when it has changes.
  void Close();

 private:
  CalcDocument(UnoSession& session, css::uno::Reference<css::sheet::XSpreadsheetDocument> document);

  UnoSession* m_session;
  css::uno::Reference<css::sheet::XSpreadsheetDocument> m_document;
};

}  // namespace office::libreoffice
