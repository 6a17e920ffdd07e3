#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "visa/Pattern.h"

namespace visa {

class AttributeCondition;

// A viFindRsrc expression: a pattern over the whole resource name and, optionally, an
// attribute condition in braces.
//
//   "GPIB[0-9]*::?*INSTR"                      any GPIB instrument on any board
//   "USB?*INSTR{VI_ATTR_MANF_ID == 0x1FBB}"    USB instruments of vendor 0x1FBB, whether
//                                              the name spells the id in hex or decimal
//
// Pattern: ? one character, * and + repeat the previous character or group, [list] and
// [^list] one character of (not of) a list, a|b alternatives, (..) grouping, \c a literal
// character, every other character itself. Matching ignores letter case.
// Condition: ATTR op value with == != < > <= >=, combined with && || ! and parentheses;
// values are numbers (decimal or 0x hex) or strings (quoted or bare).
class FindExpression {
 public:
  // nullopt for an expression that does not parse (VI_ERROR_INV_EXPR).
  static std::optional<FindExpression> Parse(std::string_view expression);

  bool Matches(const std::string& resourceName) const;

 private:
  FindExpression(Pattern pattern, std::shared_ptr<const AttributeCondition> condition);

  Pattern m_pattern;
  std::shared_ptr<const AttributeCondition> m_condition;
};

}  // namespace visa
