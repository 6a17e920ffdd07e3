/*
 * Keeps the Writer documents of one Word application from creation through saving to closing. Add
 * loads an empty document or one made from a template and lists it, SaveAll walks that list, and
 * the destructor closes what it holds before it closes the connection. Loading, storing and
 * closing run inside m_uno->Call with a text naming the action. A document's empty file path marks
 * it as not yet saved and sends it through SaveNew, which picks the file and then renames the
 * document after it.
 */
#include "office/libreoffice/excel/WriterSession.h"

#include <system_error>
#include <utility>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "automation/Error.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/WordDocumentFile.h"
#include "office/libreoffice/OfficeAddress.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/xlsx/Xlsx.h"

namespace office::libreoffice::excel {
namespace {

namespace fs = std::filesystem;
using css::uno::Reference;

// The embedded Word saves new documents there too, so both back ends fill one folder.
constexpr const char* kDocumentFolder = "Documents";

}  // namespace

WriterSession::WriterSession(std::unique_ptr<UnoSession> uno, std::shared_ptr<office::excel::OfficeProfile> profile,
                             office::excel::WordSettings settings)
    : m_uno(std::move(uno)), m_profile(std::move(profile)), m_settings(std::move(settings)) {}

WriterSession::~WriterSession() {
  // A document that cannot be closed (the office is gone) must not keep the others open.
  for (const auto& document : m_documents) {
    try {
      m_uno->Call("closing " + document->name, [&] {
        Reference<css::util::XCloseable>(document->document, css::uno::UNO_QUERY_THROW)->close(true);
      });
    } catch (const automation::AutomationError&) {
    }
  }
  // Last, because the closing calls above still go through this connection.
  m_uno->Close();
}

Reference<css::text::XTextDocument> WriterSession::Load(const std::string& url, bool asTemplate,
                                                        const std::string& what) {
  return m_uno->Call(what, [&] {
    const css::beans::PropertyValue properties[] = {Property("Hidden", css::uno::Any(true)),
                                                    Property("AsTemplate", css::uno::Any(asTemplate))};
    const Reference<css::lang::XComponent> component = m_uno->Desktop()->loadComponentFromURL(
        ToUno(url), "_blank", 0, css::uno::Sequence<css::beans::PropertyValue>(properties, 2));
    // UNO_QUERY gives an empty reference for another kind of document instead of throwing, which
    // leaves the chance to close that document before reporting the failure. Otherwise it would
    // stay open, hidden and outside m_documents.
    Reference<css::text::XTextDocument> document(component, css::uno::UNO_QUERY);
    if (!document.is()) {
      const Reference<css::util::XCloseable> other(component, css::uno::UNO_QUERY);
      if (other.is()) other->close(true);
      throw OfficeFailure(what + ": LibreOffice did not open it as a text document");
    }
    return document;
  });
}

std::shared_ptr<WriterDocument> WriterSession::Add(const std::optional<fs::path>& templateFile) {
  Reference<css::text::XTextDocument> document;
  if (templateFile) {
    const fs::path file = fs::absolute(*templateFile);
    std::error_code error;
    // The error_code overload turns a path that cannot be examined into false, so it ends in the
    // same file-not-found error as a missing or non-regular file.
    if (!fs::is_regular_file(file, error)) {
      throw office::excel::detail::OfficeError(office::excel::detail::kFileNotFound,
                                               file.string() + ": there is no such template");
    }
    if (office::excel::HoldsWorkbook(file)) {
      std::unique_ptr<model::Workbook> workbook;
      try {
        // Read for its toolbars alone; the workbook is dropped at the end of this block.
        workbook = xlsx::LoadWorkbook(file);
      } catch (const xlsx::XlsxError& failure) {
        throw OfficeFailure("the template cannot be read: " + std::string(failure.what()));
      }
      office::excel::MergeAddInToolbars(*m_profile, *workbook);
      document = Load("private:factory/swriter", false, "making a new Writer document");
    } else {
      document = Load(FileUrl(file), true, "making a document from " + file.string());
    }
  } else {
    document = Load("private:factory/swriter", false, "making a new Writer document");
  }
  // The number is taken after loading has succeeded, so a failed Add uses none up: after Document1
  // and a failure, the next one is Document2.
  auto added = std::make_shared<WriterDocument>(
      WriterDocument{std::move(document), "Document" + std::to_string(++m_created), {}});
  m_documents.push_back(added);
  return added;
}

void WriterSession::SaveNew(WriterDocument& document) {
  const fs::path folder = m_profile->Folder() / kDocumentFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw OfficeFailure(folder.string() + ": the documents folder cannot be created: " + error.message());
  // An empty document takes the name first: a link that fails when the name is taken, so
  // neither an earlier session's document nor another writer's is stored over.
  fs::path file;
  // With Document1.docx taken, the second round tries "Document1 (2).docx"; the loop ends once a
  // name has been claimed.
  for (int copy = 1; file.empty(); ++copy) {
    const std::string stem = copy == 1 ? document.name : document.name + " (" + std::to_string(copy) + ")";
    if (office::excel::WriteEmptyDocument(folder / (stem + ".docx"))) file = folder / (stem + ".docx");
  }
  try {
    m_uno->Call("saving " + file.string(), [&] {
      // Overwrite is needed because the empty document already sits under this name.
      const css::beans::PropertyValue properties[] = {Property("FilterName", css::uno::Any(ToUno("MS Word 2007 XML"))),
                                                      Property("Overwrite", css::uno::Any(true))};
      Reference<css::frame::XStorable>(document.document, css::uno::UNO_QUERY_THROW)
          ->storeAsURL(ToUno(FileUrl(file)), css::uno::Sequence<css::beans::PropertyValue>(properties, 2));
    });
  } catch (...) {
    // Takes the empty placeholder away again. The error_code overload keeps a failed removal from
    // replacing the exception being rethrown.
    fs::remove(file, error);
    throw;
  }
  // Set after the store has succeeded: until then the file stays empty, and a later SaveAll treats
  // the document as new again.
  document.file = file;
  document.name = file.filename().string();
}

void WriterSession::SaveAll() {
  for (const auto& document : m_documents) {
    if (document->file.empty()) {
      SaveNew(*document);
    } else {
      m_uno->Call("saving " + document->file.string(), [&] {
        Reference<css::frame::XStorable>(document->document, css::uno::UNO_QUERY_THROW)->store();
      });
    }
  }
}

}  // namespace office::libreoffice::excel
