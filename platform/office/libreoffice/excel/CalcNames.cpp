#include <algorithm>
#include <cctype>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/table/CellAddress.hpp>

#include "automation/Conversion.h"
#include "office/excel/Names.h"
#include "office/excel/ProfileSupport.h"
#include "office/excel/RangeAddress.h"
#include "office/formula/Parser.h"
#include "office/model/NameRules.h"
#include "office/libreoffice/OfficeFailure.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/excel/BoundTable.h"
#include "office/libreoffice/excel/CalcFormulas.h"
#include "office/libreoffice/excel/CalcNames.h"
#include "office/libreoffice/excel/CalcObjects.h"

namespace office::libreoffice::excel {
namespace {

using automation::Variant;
using automation::VarType;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using formula::Expression;
using formula::ExpressionPtr;
using office::excel::Args;
using office::excel::detail::SameName;

// The formula with its names' sheet qualifiers changed by `qualifier`, which gets a
// name's sheet (if any) and name and gives the sheet it should carry. Cell references keep
// their sheet.
template <typename Qualifier>
ExpressionPtr Requalified(const ExpressionPtr& expression, const Qualifier& qualifier) {
  if (!expression) return expression;
  return std::visit(
      [&](const auto& node) -> ExpressionPtr {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::NameNode>) {
          return std::make_shared<const Expression>(Expression{formula::NameNode{qualifier(node.sheet, node.name), node.name}});
        } else if constexpr (std::is_same_v<Node, formula::FunctionNode>) {
          formula::FunctionNode copy{node.name, {}};
          for (const ExpressionPtr& argument : node.arguments) copy.arguments.push_back(Requalified(argument, qualifier));
          return std::make_shared<const Expression>(Expression{std::move(copy)});
        } else if constexpr (std::is_same_v<Node, formula::UnaryNode>) {
          return std::make_shared<const Expression>(
              Expression{formula::UnaryNode{node.op, Requalified(node.operand, qualifier)}});
        } else if constexpr (std::is_same_v<Node, formula::BinaryNode>) {
          return std::make_shared<const Expression>(
              Expression{formula::BinaryNode{node.op, Requalified(node.left, qualifier), Requalified(node.right, qualifier)}});
        } else {
          return expression;
        }
      },
      expression->node);
}

// Inside Call: the named ranges of a sheet (its local names) or of the document.
Reference<css::sheet::XNamedRanges> NamedRangesOf(const CalcSession& session, const CalcWorkbook& workbook,
                                                  const std::optional<std::string>& sheet) {
  const Reference<css::beans::XPropertySet> owner =
      sheet ? Reference<css::beans::XPropertySet>(SheetNamed(session, workbook, *sheet), UNO_QUERY_THROW)
            : Reference<css::beans::XPropertySet>(workbook.document.Document(), UNO_QUERY_THROW);
  return Reference<css::sheet::XNamedRanges>(owner->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
}

int SheetPosition(const CalcSession& session, const CalcWorkbook& workbook, const std::string& sheet) {
  const std::vector<std::string> names = SheetNames(session, workbook);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i], sheet)) return static_cast<int>(i);
  }
  return 0;
}

// One defined name: sheet-local (Sheet1!CtrCount) or the workbook's.
class Name final : public office::excel::detail::TableObject<Name> {
 public:
  Name(CalcNameKey key, std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook)
      : m_key(std::move(key)), m_session(std::move(session)), m_workbook(std::move(workbook)) {}

  static const automation::DispatchTable<Name>& Table();

 private:
  std::string QualifiedName() const { return m_key.sheet ? *m_key.sheet + "!" + m_key.name : m_key.name; }

  std::string RefersTo(formula::Notation notation) const {
    return m_session->Uno().Call("reading the name " + QualifiedName(), [&] {
      const Reference<css::sheet::XNamedRanges> names = NamedRangesOf(*m_session, *m_workbook, m_key.sheet);
      if (!names->hasByName(ToUno(m_key.name))) throw OfficeFailure("The name " + QualifiedName() + " is no longer defined");
      const Reference<css::sheet::XFormulaTokens> tokens(names->getByName(ToUno(m_key.name)), UNO_QUERY_THROW);
      const int sheet = m_key.sheet ? SheetPosition(*m_session, *m_workbook, *m_key.sheet) : 0;
      const std::string text = CalcFormulas(m_workbook->document.Document()).Print(tokens->getTokens(), notation, {1, 1}, sheet);
      if (!m_key.sheet) return text;
      // The qualifiers dropped when the name was defined, back on the sheet's local names.
      const Reference<css::sheet::XNamedRanges> locals = NamedRangesOf(*m_session, *m_workbook, m_key.sheet);
      const ExpressionPtr parsed = formula::ParseFormula(text, notation);
      const ExpressionPtr qualified = Requalified(parsed, [&](const std::optional<std::string>& qualifier, const std::string& name) {
        return !qualifier && locals->hasByName(ToUno(name)) ? m_key.sheet : qualifier;
      });
      return "=" + (notation == formula::Notation::R1C1 ? formula::PrintR1C1(*qualified) : formula::PrintA1(*qualified));
    });
  }

  void Delete() const {
    m_session->Uno().Call("deleting the name " + QualifiedName(), [&] {
      NamedRangesOf(*m_session, *m_workbook, m_key.sheet)->removeByName(ToUno(m_key.name));
    });
  }

  CalcNameKey m_key;
  std::shared_ptr<CalcSession> m_session;
  std::shared_ptr<CalcWorkbook> m_workbook;
};

const automation::DispatchTable<Name>& Name::Table() {
  static const automation::DispatchTable<Name> table = [] {
    BoundTable<Name> t(office::excel::NameInterface());
    t.Get("Name", [](Name& n, Args) { return Variant(n.QualifiedName()); });
    t.Get("RefersTo", [](Name& n, Args) { return Variant(n.RefersTo(formula::Notation::A1)); });
    t.Get("RefersToR1C1", [](Name& n, Args) { return Variant(n.RefersTo(formula::Notation::R1C1)); });
    t.Get("Value", [](Name& n, Args) { return Variant(n.RefersTo(formula::Notation::A1)); });
    t.Method("Delete", [](Name& n, Args) {
      n.Delete();
      return Variant();
    });
    return std::move(t).Build();
  }();
  return table;
}

// The names of a workbook (global and every sheet's) or of one sheet (its local ones).
class Names final : public office::excel::detail::TableObject<Names> {
 public:
  Names(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook, std::optional<std::string> sheet)
      : m_session(std::move(session)), m_workbook(std::move(workbook)), m_sheet(std::move(sheet)) {}

  static const automation::DispatchTable<Names>& Table();

 private:
  std::vector<CalcNameKey> Listed() const {
    std::vector<std::optional<std::string>> scopes;
    if (m_sheet) {
      scopes.push_back(m_sheet);
    } else {
      scopes.push_back(std::nullopt);
      for (const std::string& sheet : SheetNames(*m_session, *m_workbook)) scopes.push_back(sheet);
    }
    std::vector<CalcNameKey> listed;
    for (const auto& scope : scopes) {
      m_session->Uno().Call("listing the names", [&] {
        for (const rtl::OUString& name : NamedRangesOf(*m_session, *m_workbook, scope)->getElementNames()) {
          listed.push_back({FromUno(name), scope});
        }
      });
    }
    return listed;
  }

  Variant NameObject(CalcNameKey key) const { return Variant(std::make_shared<Name>(std::move(key), m_session, m_workbook)); }

  Variant Item(const Variant& keyValue) const {
    const office::excel::detail::ItemKey item = office::excel::detail::ReadItemKey(keyValue);
    const std::vector<CalcNameKey> listed = Listed();
    if (item.index) {
      if (*item.index < 1 || *item.index > static_cast<std::int32_t>(listed.size())) {
        office::excel::detail::ThrowNoItem("Names", item);
      }
      return NameObject(listed[static_cast<std::size_t>(*item.index - 1)]);
    }
    const CalcNameKey key = ReadCalcNameKey(*m_session, *m_workbook, item.name, m_sheet);
    for (const CalcNameKey& name : listed) {
      if (SameName(name.name, key.name) && name.sheet.has_value() == key.sheet.has_value() &&
          (!key.sheet || SameName(*name.sheet, *key.sheet))) {
        return NameObject(name);
      }
    }
    office::excel::detail::ThrowNoItem("Names", item);
  }

  // What the name refers to, from RefersTo, RefersToLocal, RefersToR1C1 or
  // RefersToR1C1Local, whichever was given.
  ExpressionPtr Reference(Args a) const {
    const struct {
      std::size_t argument;
      formula::Notation notation;
    } sources[] = {{1, formula::Notation::A1}, {7, formula::Notation::A1}, {9, formula::Notation::R1C1},
                   {10, formula::Notation::R1C1}};
    for (const auto& source : sources) {
      const Variant& value = a[source.argument];
      if (automation::IsMissing(value)) continue;
      if (value.Type() == VarType::Dispatch) {
        const auto range = AreaOfCalcRangeAnySheet(value);
        if (!range) throw OfficeFailure("Names.Add: RefersTo is no range of this workbook");
        return office::excel::AbsoluteReference(range->first, range->second);
      }
      return formula::ParseFormula(automation::CStr(value), source.notation);
    }
    throw OfficeFailure("Names.Add needs what the name refers to (RefersTo or RefersToR1C1)");
  }

  Variant Add(Args a) const {
    const bool hidden = !automation::IsMissing(a[2]) && !automation::CBool(a[2]);
    if (hidden || !automation::IsMissing(a[3]) || !automation::IsMissing(a[4]) || !automation::IsMissing(a[5]) ||
        !automation::IsMissing(a[8])) {
      throw OfficeFailure("Names.Add: hidden names, macro names, shortcut keys and categories are not kept");
    }
    const Variant& given = automation::IsMissing(a[0]) ? a[6] : a[0];
    if (automation::IsMissing(given)) throw OfficeFailure("Names.Add needs a Name");
    CalcNameKey key = ReadCalcNameKey(*m_session, *m_workbook, automation::CStr(given), m_sheet);
    DefineCalcName(*m_session, *m_workbook, key, *Reference(a));
    return NameObject(std::move(key));
  }

  std::shared_ptr<CalcSession> m_session;
  std::shared_ptr<CalcWorkbook> m_workbook;
  std::optional<std::string> m_sheet;
};

const automation::DispatchTable<Names>& Names::Table() {
  static const automation::DispatchTable<Names> table = [] {
    BoundTable<Names> t(office::excel::NamesInterface());
    t.Get("Count", [](Names& n, Args) { return Variant(static_cast<std::int32_t>(n.Listed().size())); });
    t.Get("Item", [](Names& n, Args a) { return n.Item(a[0]); });
    t.Method("Add", [](Names& n, Args a) { return n.Add(a); });
    return std::move(t).Build();
  }();
  return table;
}

bool SameKey(const DefinedNameText& a, const DefinedNameText& b) {
  return SameName(a.name, b.name) && a.sheet.has_value() == b.sheet.has_value() && (!a.sheet || SameName(*a.sheet, *b.sheet));
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Whether the formula text uses `name` as a whole word (any letter case).
bool Mentions(const std::string& text, const std::string& name) {
  const auto lower = [](std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
  };
  const std::string haystack = lower(text);
  const std::string needle = lower(name);
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
    const bool startsWord = at == 0 || !IsNameCharacter(haystack[at - 1]);
    const auto end = at + needle.size();
    if (startsWord && (end == haystack.size() || !IsNameCharacter(haystack[end]))) return true;
  }
  return false;
}

// Gives Calc the name with its formula text: a new name (`replace`: an existing one of that
// name removed first), or new tokens for a name Calc still has.
void GiveCalcName(const CalcSession& session, const CalcWorkbook& workbook, const DefinedNameText& defined,
                  bool replace) {
  if (defined.sheet) {
    const std::vector<std::string> sheets = SheetNames(session, workbook);
    if (std::none_of(sheets.begin(), sheets.end(), [&](const std::string& s) { return SameName(s, *defined.sheet); })) {
      if (replace) throw OfficeFailure("The name " + defined.name + " names no sheet of the workbook");
      return;  // its sheet is gone, and the name with it
    }
  }
  const int sheet = defined.sheet ? SheetPosition(session, workbook, *defined.sheet) : 0;
  session.Uno().Call("defining the name " + defined.name, [&] {
    const Reference<css::sheet::XNamedRanges> names = NamedRangesOf(session, workbook, defined.sheet);
    const auto tokens = CalcFormulas(workbook.document.Document()).Parse(defined.text, formula::Notation::A1, {1, 1}, sheet);
    const rtl::OUString name = ToUno(defined.name);
    if (replace) {
      if (names->hasByName(name)) names->removeByName(name);
      names->addNewByName(name, "0", css::table::CellAddress(static_cast<sal_Int16>(sheet), 0, 0), 0);
    } else if (!names->hasByName(name)) {
      return;  // deleted since
    }
    Reference<css::sheet::XFormulaTokens>(names->getByName(name), UNO_QUERY_THROW)->setTokens(tokens);
  });
}

}  // namespace

CalcNameKey ReadCalcNameKey(const CalcSession& session, const CalcWorkbook& workbook, std::string_view text,
                            const std::optional<std::string>& scope) {
  const std::size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return {std::string(text), scope};
  std::string sheet(text.substr(0, bang));
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') sheet = sheet.substr(1, sheet.size() - 2);
  for (const std::string& existing : SheetNames(session, workbook)) {
    if (SameName(existing, sheet)) return {std::string(text.substr(bang + 1)), existing};
  }
  throw OfficeFailure("The name " + std::string(text) + " names no sheet of the workbook");
}

void DefineCalcName(const CalcSession& session, CalcWorkbook& workbook, const CalcNameKey& key,
                    const Expression& refersTo) {
  // Our own rules first, so that a name is refused alike by both back ends.
  model::CheckDefinedName(key.name);
  ExpressionPtr formula = std::make_shared<const Expression>(refersTo);
  // Inside a named formula Calc does not resolve a sheet-qualified local name
  // (Sheet1!CtrCount gives #NAME?), while the bare name finds the local one of the name's
  // own sheet: the qualifier naming that sheet is dropped, and put back when read.
  if (key.sheet) {
    formula = Requalified(formula, [&](const std::optional<std::string>& sheet, const std::string&) {
      return sheet && SameName(*sheet, *key.sheet) ? std::nullopt : sheet;
    });
  }
  const DefinedNameText defined{key.name, key.sheet, "=" + formula::PrintA1(*formula)};
  GiveCalcName(session, workbook, defined, true);
  std::erase_if(workbook.definedNames, [&](const DefinedNameText& other) { return SameKey(other, defined); });
  workbook.definedNames.push_back(defined);
  for (const DefinedNameText& other : workbook.definedNames) {
    if (!SameKey(other, defined) && Mentions(other.text, key.name)) GiveCalcName(session, workbook, other, false);
  }
}

std::optional<CalcNameKey> FindCalcNameOf(const CalcSession& session, const CalcWorkbook& workbook,
                                          const std::string& sheet, const formula::Area& area) {
  const std::string wanted = "=" + formula::PrintA1(*office::excel::AbsoluteReference(sheet, area));
  const int position = SheetPosition(session, workbook, sheet);
  for (const std::optional<std::string>& scope : {std::optional<std::string>(sheet), std::optional<std::string>()}) {
    const std::optional<std::string> found = session.Uno().Call("finding the name of a range", [&] {
      const Reference<css::sheet::XNamedRanges> names = NamedRangesOf(session, workbook, scope);
      const CalcFormulas formulas(workbook.document.Document());
      for (const rtl::OUString& name : names->getElementNames()) {
        const Reference<css::sheet::XFormulaTokens> tokens(names->getByName(name), UNO_QUERY_THROW);
        if (formulas.Print(tokens->getTokens(), formula::Notation::A1, {1, 1}, position) == wanted) {
          return std::optional<std::string>(FromUno(name));
        }
      }
      return std::optional<std::string>();
    });
    if (found) return CalcNameKey{*found, scope};
  }
  return std::nullopt;
}

automation::ObjectRef MakeCalcName(CalcNameKey key, std::shared_ptr<CalcSession> session,
                                   std::shared_ptr<CalcWorkbook> workbook) {
  return std::make_shared<Name>(std::move(key), std::move(session), std::move(workbook));
}

automation::ObjectRef MakeCalcNames(std::shared_ptr<CalcSession> session, std::shared_ptr<CalcWorkbook> workbook,
                                    std::optional<std::string> sheet) {
  return std::make_shared<Names>(std::move(session), std::move(workbook), std::move(sheet));
}

}  // namespace office::libreoffice::excel
