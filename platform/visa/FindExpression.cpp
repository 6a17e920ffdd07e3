#include "visa/FindExpression.h"

#include "visa/AttributeCondition.h"

namespace visa {
namespace {

// Longer than any resource name; bounds the work a hostile expression can cause.
constexpr std::size_t kMaxExpressionLength = 1024;

// The condition starts at the first '{' that is neither escaped nor inside a list.
std::size_t FindConditionStart(std::string_view expression) {
  bool inList = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      inList = true;
    } else if (c == ']') {
      inList = false;
    } else if (c == '{' && !inList) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

FindExpression::FindExpression(Pattern pattern,
                               std::shared_ptr<const AttributeCondition> condition)
    : m_pattern(std::move(pattern)), m_condition(std::move(condition)) {}

std::optional<FindExpression> FindExpression::Parse(std::string_view expression) {
  if (expression.size() > kMaxExpressionLength) {
    return std::nullopt;
  }
  std::string_view pattern = expression;
  std::shared_ptr<const AttributeCondition> condition;
  const std::size_t brace = FindConditionStart(expression);
  if (brace != std::string_view::npos) {
    if (expression.back() != '}') {
      return std::nullopt;
    }
    pattern = expression.substr(0, brace);
    auto parsed = AttributeCondition::Parse(
        expression.substr(brace + 1, expression.size() - brace - 2));
    if (!parsed) {
      return std::nullopt;
    }
    condition = std::move(parsed);
  }
  auto compiled = Pattern::Compile(pattern);
  if (!compiled) {
    return std::nullopt;
  }
  return FindExpression(std::move(*compiled), std::move(condition));
}

bool FindExpression::Matches(const std::string& resourceName) const {
  if (!m_pattern.Matches(resourceName)) {
    return false;
  }
  if (!m_condition) {
    return true;
  }
  const auto name = ParseResourceName(resourceName);
  return name && m_condition->Holds(*name);
}

}  // namespace visa
