#include "office/libreoffice/excel/WriterWord.h"

#include <utility>

#include "automation/Conversion.h"
#include "automation/LateBound.h"
#include "office/excel/ExcelObject.h"
#include "office/excel/ProfileSupport.h"
#include "office/libreoffice/LibreOfficeSettings.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/WriterSession.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using office::excel::Args;

// The embedded Word's interface descriptions, taken from its own objects: the Documents of
// a Word over a profile that nothing is written to (a document made without a template
// touches no file), and a Document it makes. The descriptions are static tables, so they
// outlive the objects they were read from.
struct WordDescriptions {
  const automation::InterfaceDesc* application;
  const automation::InterfaceDesc* documents;
  const automation::InterfaceDesc* document;
};

const WordDescriptions& EmbeddedWordDescriptions() {
  static const WordDescriptions descriptions = [] {
    const automation::LateBound word(office::excel::MakeWordApplication(
        std::make_shared<office::excel::OfficeProfile>(std::filesystem::path()), office::excel::WordSettings{}));
    const automation::LateBound documents = word.Object("Documents");
    const automation::LateBound document = automation::LateBound::FromVariant(documents.Call("Add"));
    return WordDescriptions{word.Ref()->TypeInfo(), documents.Ref()->TypeInfo(), document.Ref()->TypeInfo()};
  }();
  return descriptions;
}

class Document final : public office::excel::detail::TableObject<Document> {
 public:
  explicit Document(std::shared_ptr<WriterDocument> document) : m_document(std::move(document)) {}

  static const automation::DispatchTable<Document>& Table() {
    static const automation::DispatchTable<Document> table = [] {
      BoundTable<Document> t(*EmbeddedWordDescriptions().document, "Word");
      t.Get("Name", [](Document& d, Args) { return Variant(d.m_document->name); });
      // An unsaved document's full name is its name, and its path is empty, as in Word.
      t.Get("FullName", [](Document& d, Args) {
        return Variant(d.m_document->file.empty() ? d.m_document->name : d.m_document->file.string());
      });
      t.Get("Path", [](Document& d, Args) { return Variant(d.m_document->file.parent_path().string()); });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  std::shared_ptr<WriterDocument> m_document;
};

class Documents final : public office::excel::detail::TableObject<Documents> {
 public:
  explicit Documents(std::shared_ptr<WriterSession> session) : m_session(std::move(session)) {}

  static const automation::DispatchTable<Documents>& Table() {
    static const automation::DispatchTable<Documents> table = [] {
      BoundTable<Documents> t(*EmbeddedWordDescriptions().documents, "Word");
      t.Get("Item", [](Documents& d, Args a) { return Variant(d.Item(a[0])); });
      t.Get("Count", [](Documents& d, Args) {
        return Variant(static_cast<std::int32_t>(d.m_session->Documents().size()));
      });
      t.Method("Add", [](Documents& d, Args a) {
        std::optional<std::filesystem::path> templateFile;
        if (!automation::IsMissing(a[0])) templateFile = automation::CStr(a[0]);
        return Variant(std::make_shared<Document>(d.m_session->Add(templateFile)));
      });
      // Nobody can be asked here, so every document is saved as NoPrompt:=True would.
      t.Method("Save", [](Documents& d, Args) {
        d.m_session->SaveAll();
        return Variant();
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  automation::ObjectRef Item(const Variant& index) const {
    const office::excel::detail::ItemKey key = office::excel::detail::ReadItemKey(index);
    const auto& documents = m_session->Documents();
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const bool match = key.index ? *key.index == static_cast<std::int32_t>(i + 1)
                                   : office::excel::detail::SameName(documents[i]->name, key.name);
      if (match) return std::make_shared<Document>(documents[i]);
    }
    office::excel::detail::ThrowNoItem("Documents", key);
  }

  std::shared_ptr<WriterSession> m_session;
};

class WordApplication final : public office::excel::detail::TableObject<WordApplication> {
 public:
  explicit WordApplication(std::shared_ptr<WriterSession> session)
      : m_session(session), m_documents(std::make_shared<Documents>(std::move(session))) {}

  static const automation::DispatchTable<WordApplication>& Table() {
    static const automation::DispatchTable<WordApplication> table = [] {
      BoundTable<WordApplication> t(*EmbeddedWordDescriptions().application, "Word");
      // Never passed on: showing a hidden document's window aborts a headless office.
      t.Get("Visible", [](WordApplication& w, Args) { return Variant(w.m_session->visible); });
      t.Put("Visible", [](WordApplication& w, Args a) {
        w.m_session->visible = a.back().AsBool();
        return Variant();
      });
      // Ours, not LibreOffice's: the launcher decides by Word's version how to bind toolbars.
      t.Get("Version", [](WordApplication& w, Args) { return Variant(w.m_session->Settings().version); });
      t.Get("Documents", [](WordApplication& w, Args) { return Variant(w.m_documents); });
      // A toolbar saved into a Word template does not come back in Writer: the bars are the
      // profile's, as with the embedded Word.
      t.Get("CommandBars", [](WordApplication& w, Args) {
        return Variant(office::excel::MakeCommandBars(w.m_session->Profile()));
      });
      return std::move(t).Build();
    }();
    return table;
  }

 private:
  std::shared_ptr<WriterSession> m_session;
  std::shared_ptr<Documents> m_documents;
};

}  // namespace

automation::ObjectRef MakeWriterWordApplication(const sys::Environment& environment,
                                                std::shared_ptr<office::excel::OfficeProfile> profile,
                                                office::excel::WordSettings settings) {
  auto uno = UnoSession::Open(LibreOfficeSettings::FromEnvironment(environment));
  return std::make_shared<WordApplication>(
      std::make_shared<WriterSession>(std::move(uno), std::move(profile), std::move(settings)));
}

}  // namespace office::libreoffice::excel
