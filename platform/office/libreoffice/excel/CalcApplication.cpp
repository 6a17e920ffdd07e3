#include "office/libreoffice/excel/CalcExcel.h"

#include "automation/Conversion.h"
#include "office/excel/ExcelApplication.h"
#include "office/excel/ProfileObjects.h"
#include "office/excel/ProfileSupport.h"
#include "office/libreoffice/LibreOfficeSettings.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcAddIns.h"
#include "office/libreoffice/excel/CalcObjects.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using office::excel::Args;

class Application final : public office::excel::detail::TableObject<Application> {
 public:
  explicit Application(std::shared_ptr<CalcSession> session) : m_session(std::move(session)) {}

  static const automation::DispatchTable<Application>& Table();

 private:
  Variant StatusBar() const { return office::excel::StatusBarValue(m_session->statusBar); }
  // Kept here as the embedded engine keeps it: a headless office shows no status bar, and
  // the frame's status indicator cannot be read back.
  void SetStatusBar(const Variant& value) const { office::excel::PutStatusBar(m_session->statusBar, value); }

  Variant ActiveWorkbook() const {
    const auto workbook = m_session->ActiveWorkbook();
    if (!workbook) return Variant(automation::ObjectRef());
    return Variant(MakeCalcWorkbook(m_session, workbook));
  }

  Variant ActiveSheet() const {
    const auto workbook = m_session->ActiveWorkbook();
    if (!workbook) return Variant(automation::ObjectRef());
    return Variant(MakeCalcWorksheet({m_session, workbook, ActiveSheetName(*m_session, *workbook)}));
  }

  std::shared_ptr<CalcSession> m_session;
};

const automation::DispatchTable<Application>& Application::Table() {
  static const automation::DispatchTable<Application> table = [] {
    BoundTable<Application> t(office::excel::ExcelApplicationInterface());
    // Visible is never passed on: showing a hidden document's window aborts a headless office.
    t.Get("Visible", [](Application& app, Args) { return Variant(app.m_session->visible); });
    t.Put("Visible", [](Application& app, Args a) {
      app.m_session->visible = a.back().AsBool();
      return Variant();
    });
    t.Get("Version", [](Application& app, Args) { return Variant(app.m_session->Settings().version); });
    t.Get("StatusBar", [](Application& app, Args) { return app.StatusBar(); });
    t.Put("StatusBar", [](Application& app, Args a) {
      app.SetStatusBar(a.back());
      return Variant();
    });
    t.Get("Workbooks", [](Application& app, Args a) {
      return office::excel::CollectionOrItem(MakeCalcWorkbooks(app.m_session), a[0]);
    });
    // Calc has no add-in list, and its toolbars are its documents': both stay in the
    // profile, as with the embedded engine, so the tools see one list whatever serves Excel.
    t.Get("CommandBars", [](Application& app, Args a) {
      return office::excel::CollectionOrItem(office::excel::MakeCommandBars(app.m_session->Profile()), a[0]);
    });
    t.Get("AddIns", [](Application& app, Args a) {
      return office::excel::CollectionOrItem(MakeCalcAddIns(app.m_session), a[0]);
    });
    t.Get("ActiveWorkbook", [](Application& app, Args) { return app.ActiveWorkbook(); });
    t.Get("ActiveSheet", [](Application& app, Args) { return app.ActiveSheet(); });
    t.Method("Quit", [](Application& app, Args) {
      app.m_session->Quit();
      return Variant();
    });
    return std::move(t).Build();
  }();
  return table;
}

std::unique_ptr<automation::Dispatch> MakeApplication(const sys::Environment& environment, CalcProfile profile) {
  const office::excel::ExcelSettings excel = office::excel::ExcelSettings::FromEnvironment(environment);
  auto uno = UnoSession::Open(LibreOfficeSettings::FromEnvironment(environment));
  return std::make_unique<Application>(std::make_shared<CalcSession>(std::move(uno), excel, std::move(profile)));
}

}  // namespace

std::unique_ptr<automation::Dispatch> MakeCalcExcelApplication(const sys::Environment& environment) {
  return MakeApplication(environment, CalcProfile::Of(environment));
}

std::unique_ptr<automation::Dispatch> MakeCalcExcelApplication(const sys::Environment& environment,
                                                               std::shared_ptr<office::excel::OfficeProfile> profile) {
  return MakeApplication(environment, CalcProfile{std::move(profile), nullptr});
}

}  // namespace office::libreoffice::excel
