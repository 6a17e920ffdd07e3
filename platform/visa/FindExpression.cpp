#include "visa/FindExpression.h"

#include <cctype>
#include <cstring>

#include "visa/AttributeCondition.h"

namespace visa {
namespace {

// Longer than any resource name; bounds the work a hostile expression can cause.
constexpr std::size_t kMaxExpressionLength = 1024;

bool IsRegexSpecial(char c) { return std::strchr(".^$\\{}[]()|*+?/", c) != nullptr; }

// VISA pattern -> anchored ECMAScript regular expression; nullopt when the pattern is
// malformed in a way std::regex would not notice (a dangling escape, an open list).
std::optional<std::string> TranslatePattern(std::string_view pattern) {
  std::string out = "^(?:";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    switch (c) {
      case '?': out += '.'; break;
      case '*':
      case '+':
      case '|':
      case '(':
      case ')': out += c; break;
      case '\\':
        if (++i == pattern.size()) {
          return std::nullopt;
        }
        if (std::isalnum(static_cast<unsigned char>(pattern[i])) != 0) {
          out += pattern[i];
        } else {
          out += '\\';
          out += pattern[i];
        }
        break;
      case '[': {
        const std::size_t close = pattern.find(']', i + 1);
        if (close == std::string_view::npos || close == i + 1 ||
            (pattern[i + 1] == '^' && close == i + 2)) {
          return std::nullopt;
        }
        out += '[';
        for (std::size_t j = i + 1; j < close; ++j) {
          const char member = pattern[j];
          if (member == '\\' || member == '[') {
            out += '\\';
          }
          out += member;
        }
        out += ']';
        i = close;
        break;
      }
      default:
        if (IsRegexSpecial(c)) {
          out += '\\';
        }
        out += c;
        break;
    }
  }
  out += ")$";
  return out;
}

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

FindExpression::FindExpression(std::regex pattern,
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
  const auto translated = TranslatePattern(pattern);
  if (!translated) {
    return std::nullopt;
  }
  try {
    std::regex regex(*translated, std::regex::ECMAScript | std::regex::icase |
                                      std::regex::optimize);
    return FindExpression(std::move(regex), std::move(condition));
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

bool FindExpression::Matches(const std::string& resourceName) const {
  if (!std::regex_match(resourceName, m_pattern)) {
    return false;
  }
  if (!m_condition) {
    return true;
  }
  const auto name = ParseResourceName(resourceName);
  return name && m_condition->Holds(*name);
}

}  // namespace visa
