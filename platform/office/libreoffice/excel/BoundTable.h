#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "automation/DispatchTable.h"
#include "office/excel/ExcelObject.h"
#include "office/libreoffice/excel/DeferredWork.h"

namespace office::libreoffice::excel {

// The members of an interface the embedded engine describes, bound to this back end's
// functions. The description itself is reused, so dispatch ids and type information are
// the embedded engine's to the last member and a caller cannot tell the back ends apart by
// them. A described member this back end does not serve answers error 1004 saying so,
// rather than being left out of the type information. Work an office callback deferred to
// this thread runs first (DeferredWork.h).
template <typename Object>
class BoundTable {
 public:
  using Call = typename office::excel::MemberTable<Object>::Call;

  // `source` names the application in the errors a caller sees ("Excel", "Word").
  explicit BoundTable(const automation::InterfaceDesc& description, std::string source = "Excel")
      : m_description(description), m_source(std::move(source)), m_calls(description.members.size()) {}

  void Get(std::string_view name, Call call) { Bind(name, automation::MemberKind::PropertyGet, std::move(call)); }
  void Put(std::string_view name, Call call) { Bind(name, automation::MemberKind::PropertyPut, std::move(call)); }
  void Method(std::string_view name, Call call) { Bind(name, automation::MemberKind::Method, std::move(call)); }

  automation::DispatchTable<Object> Build() && {
    std::vector<typename automation::DispatchTable<Object>::Member> members;
    for (std::size_t i = 0; i < m_calls.size(); ++i) {
      Call call = std::move(m_calls[i]);
      if (!call) {
        std::string what = m_description.name + "." + m_description.members[i].name;
        call = [what](Object&, office::excel::Args) -> automation::Variant {
          office::excel::ThrowExcelError(what + " is not available with the LibreOffice back end");
        };
      }
      members.push_back([call = std::move(call)](Object& object, office::excel::Args args) -> automation::Variant {
        try {
          RunDeferredWork();
          return call(object, args);
        } catch (...) {
          office::excel::RethrowAsExcelError();
        }
      });
    }
    return automation::DispatchTable<Object>(m_description, m_source, std::move(members));
  }

 private:
  // A name the description does not have is a fault of this back end, found the first time
  // its table is built.
  void Bind(std::string_view name, automation::MemberKind kind, Call call) {
    for (std::size_t i = 0; i < m_description.members.size(); ++i) {
      const automation::MemberDesc& member = m_description.members[i];
      if (member.kind == kind && office::excel::detail::SameName(member.name, name)) {
        m_calls[i] = std::move(call);
        return;
      }
    }
    throw std::logic_error(m_description.name + " describes no member " + std::string(name) + " of that kind");
  }

  const automation::InterfaceDesc& m_description;
  std::string m_source;
  std::vector<Call> m_calls;
};

}  // namespace office::libreoffice::excel
