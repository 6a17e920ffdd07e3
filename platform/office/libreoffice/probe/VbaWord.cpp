// Word's members through the VBA objects of a Writer document.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include "VbaWay.h"
#include "office/libreoffice/OfficeAddress.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::probe {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

// A hidden Writer document, closed when the object goes, whose VBA objects the step uses.
class WriterDocument {
 public:
  explicit WriterDocument(UnoSession& session) {
    const css::beans::PropertyValue hidden = Property("Hidden", Any(true));
    m_document.set(session.Desktop()->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                           Sequence<css::beans::PropertyValue>(&hidden, 1)),
                   UNO_QUERY_THROW);
  }
  ~WriterDocument() {
    try {
      Reference<css::util::XCloseable>(m_document, UNO_QUERY_THROW)->close(true);
    } catch (const css::uno::Exception&) {
      // The probe goes on; a document left open goes with the office.
    }
  }
  WriterDocument(const WriterDocument&) = delete;
  WriterDocument& operator=(const WriterDocument&) = delete;
  const Reference<css::text::XTextDocument>& Get() const { return m_document; }

 private:
  Reference<css::text::XTextDocument> m_document;
};

std::filesystem::path MakeTemplate(VbaState& st) {
  const WriterDocument document(st.session);
  document.Get()->getText()->setString("MeterBus template");
  const std::filesystem::path file = st.folder / "MeterBus-vba.dot";
  const css::beans::PropertyValue arguments[] = {Property("FilterName", Any(ToUno("MS Word 97 Vorlage"))),
                                                 Property("Overwrite", Any(true))};
  Reference<css::frame::XStorable>(document.Get(), UNO_QUERY_THROW)
      ->storeToURL(ToUno(FileUrl(file)), Sequence<css::beans::PropertyValue>(arguments, 2));
  return file;
}

Outcome WordApp(VbaState& st) {
  const WriterDocument document(st.session);
  const VbaObject word = VbaGlobals(st.session, document.Get()).Object("Application");
  const std::string version = TextOf(word.Get("Version"));
  word.Put("Visible", AnyOf(true));
  return Partly("Word's Application answers Version \"" + version + "\" (fixed, not LibreOffice's); Visible = True taken");
}

Outcome WordDocumentsAdd(VbaState& st) {
  const std::filesystem::path file = MakeTemplate(st);
  const WriterDocument document(st.session);
  const VbaObject documents = VbaGlobals(st.session, document.Get()).Object("Application").Object("Documents");
  const VbaObject added(st.session, documents.Call("Add", {AnyOf(file.string())}), "Documents.Add");
  const std::string name = TextOf(added.Get("Name"));
  added.Call("Close", {AnyOf(false)});
  return Works("Documents.Add(template path) gives a document \"" + name + "\"");
}

Outcome WordSave(VbaState& st) {
  const WriterDocument document(st.session);
  const css::beans::PropertyValue arguments[] = {Property("FilterName", Any(ToUno("MS Word 97"))),
                                                 Property("Overwrite", Any(true))};
  Reference<css::frame::XStorable>(document.Get(), UNO_QUERY_THROW)
      ->storeAsURL(ToUno(FileUrl(st.folder / "ReportVba.doc")), Sequence<css::beans::PropertyValue>(arguments, 2));
  document.Get()->getText()->setString("changed");
  VbaGlobals(st.session, document.Get()).Object("ActiveDocument").Call("Save");
  const bool modified = Reference<css::util::XModifiable>(document.Get(), UNO_QUERY_THROW)->isModified();
  Check(!modified, "still modified after Save");
  return Works("ActiveDocument.Save stores the document into its file without asking");
}

Outcome WordCommandBars(VbaState& st) {
  const WriterDocument document(st.session);
  const VbaObject bars = VbaGlobals(st.session, document.Get()).Object("Application").Object("CommandBars");
  const VbaObject bar(st.session, bars.Call("Add", {AnyOf("MeterBus")}), "CommandBars.Add");
  bar.Put("Visible", AnyOf(true));
  const VbaObject found = VbaGlobals(st.session, document.Get()).Object("Application").Object("CommandBars", {AnyOf("MeterBus")});
  const std::string name = TextOf(found.Get("Name"));
  found.Call("Delete");
  return Works("CommandBars.Add / CommandBars(\"MeterBus\") (\"" + name + "\") / Visible / Delete on Word's objects");
}

}  // namespace

// Each alone: Word's VBA objects have taken a headless office down.
std::vector<Step<VbaState>> VbaWordSteps() {
  return {{"Word.App", WordApp},
          {"Word.DocumentsAdd", WordDocumentsAdd},
          {"Word.Save", WordSave},
          {"Word.CommandBars", WordCommandBars}};
}

}  // namespace office::libreoffice::probe
