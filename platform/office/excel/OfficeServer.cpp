// The shared library "q3850c_office": the class factories of Excel.Application and
// Word.Application and the registration entry points.
//
// Q3850C_OFFICE chooses what serves Excel.Application and Word.Application: unset, empty
// or "embedded" the embedded engine (workbooks in this process, .xlsx files); "libreoffice"
// LibreOffice Calc and Writer (see office/libreoffice/excel; the Q3850C_LIBREOFFICE_*
// variables choose the office), in builds made with LibreOffice's SDK only: elsewhere it is
// error 429 saying so. Any other value is error 429 naming it, so a misspelt choice never
// falls back silently. Both back ends keep command bars and add-ins in the same profile.
#include <memory>
#include <string>

#include "automation/ServerModule.h"
#include "office/excel/ExcelApplication.h"
#include "office/excel/ExcelTypeLibrary.h"
#include "office/excel/ProfileObjects.h"
#include "system/Environment.h"

#ifdef Q3850C_WITH_LIBREOFFICE
#include "office/libreoffice/excel/CalcExcel.h"
#include "office/libreoffice/excel/WriterWord.h"
#endif

namespace office::excel {
namespace {

const sys::Environment& EnvironmentOf(const automation::HostServices& host) {
  static const sys::ProcessEnvironment process;
  return host.environment ? *host.environment : process;
}

std::shared_ptr<OfficeProfile> ProfileOf(const sys::Environment& environment) {
  return std::make_shared<OfficeProfile>(OfficeProfile::DefaultFolder(environment));
}

// A server class hands its object over as sole owner; Word's application comes as a shared
// reference, which this object carries and answers for.
class SharedObject final : public automation::Dispatch {
 public:
  explicit SharedObject(automation::ObjectRef object) : m_object(std::move(object)) {}

  std::optional<automation::DispId> GetIdOfName(std::string_view name) const noexcept override {
    return m_object->GetIdOfName(name);
  }
  automation::InvokeResult Invoke(automation::DispId id, std::uint16_t kind,
                                  std::span<automation::Argument> args) noexcept override {
    return m_object->Invoke(id, kind, args);
  }
  const automation::InterfaceDesc* TypeInfo() const noexcept override { return m_object->TypeInfo(); }

 private:
  automation::ObjectRef m_object;
};

enum class BackEnd { Embedded, LibreOffice };

BackEnd BackEndOf(const sys::Environment& environment) {
  const std::string backEnd = environment.Variable("Q3850C_OFFICE").value_or("");
  if (backEnd.empty() || backEnd == "embedded") return BackEnd::Embedded;
  if (backEnd == "libreoffice") {
#ifdef Q3850C_WITH_LIBREOFFICE
    return BackEnd::LibreOffice;
#else
    throw automation::AutomationError(automation::VbError::CannotCreateObject,
                                      "Q3850C_OFFICE=libreoffice: this build has no LibreOffice back end");
#endif
  }
  throw automation::AutomationError(automation::VbError::CannotCreateObject,
                                    "Q3850C_OFFICE=" + backEnd + ": the choices are \"embedded\" and \"libreoffice\"");
}

std::unique_ptr<automation::Dispatch> CreateExcel(const automation::HostServices& host) {
  const sys::Environment& environment = EnvironmentOf(host);
  if (BackEndOf(environment) == BackEnd::LibreOffice) {
#ifdef Q3850C_WITH_LIBREOFFICE
    return libreoffice::excel::MakeCalcExcelApplication(environment);
#endif
  }
  return MakeExcelApplication(ProfileOf(environment), ExcelSettings::FromEnvironment(environment));
}

// Word's version decides what a launcher does with a template (older Words get their
// toolbar bound by hand), so it is a setting: Q3850C_WORD_VERSION, else 16.0.
WordSettings WordSettingsOf(const sys::Environment& environment) {
  WordSettings settings;
  if (const auto version = environment.Variable("Q3850C_WORD_VERSION"); version && !version->empty()) {
    settings.version = *version;
  }
  return settings;
}

std::unique_ptr<automation::Dispatch> CreateWord(const automation::HostServices& host) {
  const sys::Environment& environment = EnvironmentOf(host);
  if (BackEndOf(environment) == BackEnd::LibreOffice) {
#ifdef Q3850C_WITH_LIBREOFFICE
    return std::make_unique<SharedObject>(libreoffice::excel::MakeWriterWordApplication(
        environment, ProfileOf(environment), WordSettingsOf(environment)));
#endif
  }
  return std::make_unique<SharedObject>(MakeWordApplication(ProfileOf(environment), WordSettingsOf(environment)));
}

}  // namespace

automation::ServerModule& Module() {
  static automation::ServerModule module(
      ExcelTypeLibrary(), {automation::ServerClass{kExcelProgId, ExcelApplicationClassId(), CreateExcel},
                           automation::ServerClass{kWordProgId, WordApplicationClassId(), CreateWord}});
  return module;
}

}  // namespace office::excel

Q3850C_AUTOMATION_SERVER(office::excel::Module)
