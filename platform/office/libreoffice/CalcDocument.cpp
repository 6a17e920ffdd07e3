#include "office/libreoffice/CalcDocument.h"

#include <cctype>
#include <string>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "office/libreoffice/OfficeAddress.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice {
namespace {

using css::uno::Reference;

constexpr const char* kExcelXmlFilter = "Calc MS Excel 2007 XML";

// Calc's type detection refuses an Excel add-in's extension although the file is an
// ordinary Office Open XML workbook: the filter is named for those.
bool IsAddInFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xla" || extension == ".xlam";
}

// An add-in is read, never written: opened read-only, it leaves no lock file beside it, so
// every office may open the one installed copy at the same time.
Reference<css::sheet::XSpreadsheetDocument> Load(UnoSession& session, const std::string& url, bool hidden,
                                                 bool addIn, const char* what) {
  return session.Call(what, [&] {
    std::vector<css::beans::PropertyValue> properties = {Property("Hidden", css::uno::Any(hidden))};
    if (addIn) {
      properties.push_back(Property("FilterName", css::uno::Any(rtl::OUString::createFromAscii(kExcelXmlFilter))));
      properties.push_back(Property("ReadOnly", css::uno::Any(true)));
    }
    const css::uno::Sequence<css::beans::PropertyValue> arguments(properties.data(),
                                                                  static_cast<sal_Int32>(properties.size()));
    const Reference<css::lang::XComponent> component =
        session.Desktop()->loadComponentFromURL(ToUno(url), "_blank", 0, arguments);
    Reference<css::sheet::XSpreadsheetDocument> document(component, css::uno::UNO_QUERY);
    if (!document.is()) {
      const Reference<css::util::XCloseable> other(component, css::uno::UNO_QUERY);
      if (other.is()) other->close(true);
      throw OfficeFailure(std::string(what) + ": LibreOffice did not open it as a spreadsheet");
    }
    return document;
  });
}

}  // namespace

CalcDocument::CalcDocument(UnoSession& session, Reference<css::sheet::XSpreadsheetDocument> document)
    : m_session(&session), m_document(std::move(document)) {}

CalcDocument CalcDocument::New(UnoSession& session, bool hidden) {
  return CalcDocument(session, Load(session, "private:factory/scalc", hidden, false, "making a new Calc document"));
}

CalcDocument CalcDocument::Open(UnoSession& session, const std::filesystem::path& file, bool hidden) {
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  const std::string what = "opening " + absolute.string();
  return CalcDocument(session, Load(session, FileUrl(absolute), hidden, IsAddInFile(absolute), what.c_str()));
}

Reference<css::sheet::XSpreadsheet> CalcDocument::Sheet(int index) const {
  return m_session->Call("finding sheet " + std::to_string(index + 1), [&] {
    const Reference<css::container::XIndexAccess> sheets(m_document->getSheets(), css::uno::UNO_QUERY_THROW);
    if (index < 0 || index >= sheets->getCount()) {
      throw OfficeFailure("the workbook has no sheet " + std::to_string(index + 1));
    }
    return Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(index), css::uno::UNO_QUERY_THROW);
  });
}

Reference<css::table::XCell> CalcDocument::Cell(int sheet, int column, int row) const {
  const Reference<css::sheet::XSpreadsheet> found = Sheet(sheet);
  return m_session->Call("finding a cell", [&] { return found->getCellByPosition(column, row); });
}

void CalcDocument::SaveAs(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  const char* filter = extension == ".xlsx" ? kExcelXmlFilter : extension == ".ods" ? "calc8" : nullptr;
  if (filter == nullptr) throw OfficeFailure("cannot save " + file.string() + ": only .xlsx and .ods are written");
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  m_session->Call("saving " + absolute.string(), [&] {
    const Reference<css::frame::XStorable> storable(m_document, css::uno::UNO_QUERY_THROW);
    const css::beans::PropertyValue properties[] = {
        Property("FilterName", css::uno::Any(rtl::OUString::createFromAscii(filter))),
        Property("Overwrite", css::uno::Any(true))};
    const css::uno::Sequence<css::beans::PropertyValue> arguments(properties, 2);
    storable->storeAsURL(ToUno(FileUrl(absolute)), arguments);
  });
}

void CalcDocument::Close() {
  m_session->Call("closing the document", [&] {
    const Reference<css::util::XCloseable> closeable(m_document, css::uno::UNO_QUERY_THROW);
    closeable->close(true);
  });
}

}  // namespace office::libreoffice
