// Word's members over Writer.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/frame/XLayoutManager.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/ui/XUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include "NativeWay.h"
#include "VbaObject.h"
#include "office/libreoffice/OfficeAddress.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::probe {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

constexpr char kToolbar[] = "private:resource/toolbar/custom_meterbus";

Reference<css::text::XTextDocument> Load(UnoSession& session, const std::string& url, bool asTemplate) {
  const css::beans::PropertyValue arguments[] = {Property("Hidden", Any(true)), Property("AsTemplate", Any(asTemplate))};
  return Reference<css::text::XTextDocument>(
      session.Desktop()->loadComponentFromURL(ToUno(url), "_blank", 0, Sequence<css::beans::PropertyValue>(arguments, 2)),
      UNO_QUERY_THROW);
}

void StoreAs(const Reference<css::text::XTextDocument>& document, const std::filesystem::path& file, const char* filter) {
  const css::beans::PropertyValue arguments[] = {Property("FilterName", Any(ToUno(filter))), Property("Overwrite", Any(true))};
  Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
      ->storeAsURL(ToUno(FileUrl(file)), Sequence<css::beans::PropertyValue>(arguments, 2));
}

void Close(const Reference<css::text::XTextDocument>& document) {
  Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
}

// The template the launcher hands Word: a Word 97 template with a line of text and a
// document toolbar "MeterBus".
std::filesystem::path MakeTemplate(NativeState& st) {
  const std::filesystem::path file = st.folder / "MeterBus-native.dot";
  const Reference<css::text::XTextDocument> document = Load(st.session, "private:factory/swriter", false);
  document->getText()->setString("MeterBus template");
  const Reference<css::ui::XUIConfigurationManager> manager =
      Reference<css::ui::XUIConfigurationManagerSupplier>(document, UNO_QUERY_THROW)->getUIConfigurationManager();
  const Reference<css::container::XIndexContainer> settings = manager->createSettings();
  const css::beans::PropertyValue item[] = {Property("CommandURL", Any(ToUno(".uno:Save"))),
                                            Property("Label", Any(ToUno("Log"))), Property("Type", Any(sal_Int16(0)))};
  settings->insertByIndex(0, Any(Sequence<css::beans::PropertyValue>(item, 3)));
  Reference<css::beans::XPropertySet>(settings, UNO_QUERY_THROW)->setPropertyValue("UIName", Any(ToUno("MeterBus")));
  manager->insertSettings(kToolbar, Reference<css::container::XIndexAccess>(settings, UNO_QUERY_THROW));
  StoreAs(document, file, "MS Word 97 Vorlage");
  Close(document);
  return file;
}

Outcome WordApp(NativeState&) {
  return Partly("as for Excel: no application object; Visible is the document frame's window, Version LibreOffice's "
                "own, so Word's version must be our setting (the launcher binds toolbars by hand up to Word 11)");
}

Outcome WordDocumentsAdd(NativeState& st) {
  const Reference<css::text::XTextDocument> document = Load(st.session, FileUrl(MakeTemplate(st)), true);
  const std::string text = FromUno(document->getText()->getString());
  const bool untitled = !Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)->hasLocation();
  Close(document);
  Check(text == "MeterBus template" && untitled, "the new document holds \"" + text + "\"");
  return Works("loadComponentFromURL of the template with AsTemplate: an untitled document with the template's text");
}

Outcome WordSave(NativeState& st) {
  const Reference<css::text::XTextDocument> document = Load(st.session, "private:factory/swriter", false);
  StoreAs(document, st.folder / "Report.doc", "MS Word 97");
  document->getText()->setString("changed");
  Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)->store();
  const bool modified = Reference<css::util::XModifiable>(document, UNO_QUERY_THROW)->isModified();
  Close(document);
  Check(!modified, "still modified after store");
  return Works("XStorable.store into the document's own file and format, no dialog in any case");
}

Outcome WordCommandBars(NativeState& st) {
  const Reference<css::text::XTextDocument> document = Load(st.session, FileUrl(MakeTemplate(st)), true);
  const Reference<css::ui::XUIConfigurationManager> manager =
      Reference<css::ui::XUIConfigurationManagerSupplier>(document, UNO_QUERY_THROW)->getUIConfigurationManager();
  const bool kept = manager->hasSettings(kToolbar);
  Close(document);
  return Partly(std::string("a document toolbar saved into the Word template ") +
                (kept ? "comes back with the new document" : "does not come back (Word templates keep no LibreOffice "
                                                             "toolbars)") +
                "; Word's own bars are not LibreOffice's: the launcher's bar must be a toolbar of ours");
}

}  // namespace

std::vector<Step<NativeState>> NativeWordSteps() {
  return {{"Word.App", WordApp},
          {"Word.DocumentsAdd", WordDocumentsAdd},
          {"Word.Save", WordSave},
          {"Word.CommandBars", WordCommandBars}};
}

}  // namespace office::libreoffice::probe
