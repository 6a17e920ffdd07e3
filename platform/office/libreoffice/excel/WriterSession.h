#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <com/sun/star/text/XTextDocument.hpp>

#include "office/excel/OfficeProfile.h"
#include "office/excel/ProfileObjects.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::excel {

// One document of Word.Application: its Writer document and the names Word gives it.
struct WriterDocument {
  css::uno::Reference<css::text::XTextDocument> document;
  std::string name;            // "Document1" until saved, then the file's name
  std::filesystem::path file;  // empty until saved
};

// What the objects of one Word.Application share: the office connection, the documents in
// the order they were made, the profile (command bars, where new documents are saved) and
// what Word keeps that Writer has no place for (Visible, the version).
class WriterSession {
 public:
  WriterSession(std::unique_ptr<UnoSession> uno, std::shared_ptr<office::excel::OfficeProfile> profile,
                office::excel::WordSettings settings);
  // Every document closed without saving, then the office ended when we started it.
  ~WriterSession();
  WriterSession(const WriterSession&) = delete;
  WriterSession& operator=(const WriterSession&) = delete;

  const std::shared_ptr<office::excel::OfficeProfile>& Profile() const { return m_profile; }
  const office::excel::WordSettings& Settings() const { return m_settings; }
  const std::vector<std::shared_ptr<WriterDocument>>& Documents() const { return m_documents; }

  // A new untitled document "Document<n>": from the template when one is given (error 53
  // when it is not there), else empty. One of our workbook containers used as a template
  // brings its toolbars into the profile, as with the embedded Word, and gives an empty
  // document (it holds no text Writer could take).
  std::shared_ptr<WriterDocument> Add(const std::optional<std::filesystem::path>& templateFile);
  // Every document stored without a prompt: one with a file into that file in its format,
  // a new one as "<name>.docx" (or "<name> (2).docx" ...) in the profile's Documents
  // folder, never over a file saved before.
  void SaveAll();

  bool visible = false;  // Word started by automation stays hidden until told

 private:
  css::uno::Reference<css::text::XTextDocument> Load(const std::string& url, bool asTemplate, const std::string& what);
  void SaveNew(WriterDocument& document);

  std::unique_ptr<UnoSession> m_uno;
  std::shared_ptr<office::excel::OfficeProfile> m_profile;
  office::excel::WordSettings m_settings;
  std::vector<std::shared_ptr<WriterDocument>> m_documents;
  int m_created = 0;
};

}  // namespace office::libreoffice::excel
