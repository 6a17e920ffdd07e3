#include "office/libreoffice/excel/CalcAddIns.h"

#include <string>
#include <utility>

#include "automation/Conversion.h"
#include "automation/Dispatch.h"
#include "automation/LateBound.h"
#include "office/excel/ProfileObjects.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;

// Wraps an object of the profile's add-in side and every object it gives out, so that an
// AddIn reached through Item or Add is followed the same way.
class FollowedAddInObject final : public automation::Dispatch {
 public:
  FollowedAddInObject(automation::ObjectRef inner, std::shared_ptr<CalcSession> session)
      : m_inner(std::move(inner)), m_session(std::move(session)), m_installedId(m_inner->GetIdOfName("Installed")) {}

  std::optional<automation::DispId> GetIdOfName(std::string_view name) const noexcept override {
    return m_inner->GetIdOfName(name);
  }
  const automation::InterfaceDesc* TypeInfo() const noexcept override { return m_inner->TypeInfo(); }

  automation::InvokeResult Invoke(automation::DispId id, std::uint16_t kind,
                                  std::span<automation::Argument> args) noexcept override {
    automation::InvokeResult result = m_inner->Invoke(id, kind, args);
    if (!result.Succeeded()) return result;
    if ((kind & automation::PropertyPut) != 0 && m_installedId && id == *m_installedId) {
      try {
        FollowInstalled();
      } catch (const automation::AutomationError& error) {
        result.error = error.Info();
        return result;
      }
    }
    if (result.value.Type() == automation::VarType::Dispatch && result.value.AsObject()) {
      result.value = Variant(std::make_shared<FollowedAddInObject>(result.value.AsObject(), m_session));
    }
    return result;
  }

 private:
  // The profile now holds the put; Calc follows it.
  void FollowInstalled() const {
    const automation::LateBound addIn(m_inner);
    const std::string name = automation::CStr(addIn.Get("Name"));
    if (!automation::CBool(addIn.Get("Installed"))) {
      m_session->CloseAddIn(name);
      return;
    }
    try {
      m_session->Open(automation::CStr(addIn.Get("FullName")));
    } catch (const automation::AutomationError&) {
      addIn.Put("Installed", false);
      throw;
    }
  }

  automation::ObjectRef m_inner;
  std::shared_ptr<CalcSession> m_session;
  std::optional<automation::DispId> m_installedId;
};

}  // namespace

automation::ObjectRef MakeCalcAddIns(std::shared_ptr<CalcSession> session) {
  return std::make_shared<FollowedAddInObject>(office::excel::MakeAddIns(session->Profile()), session);
}

}  // namespace office::libreoffice::excel
