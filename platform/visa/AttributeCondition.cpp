/*
 * Parses a textual condition on resource attributes into a tree and evaluates that tree against
 * resource names. ConditionParser reads the text once, left to right, and each grammar rule
 * returns an owned node or null; a null at any level makes the whole parse fail. The finished tree
 * copies what it needs and is not changed by Holds, so it can be applied to many names after the
 * text is gone. Comparison nodes fetch the attribute from the name, while Not and Both combine
 * their results.
 */
#include "visa/AttributeCondition.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace visa {
namespace {

struct NamedAttribute {
  std::string_view name;
  ViAttr id;
};

// The global attributes a resource name answers without opening the instrument.
constexpr std::array kConditionAttributes{
    NamedAttribute{"VI_ATTR_INTF_TYPE", VI_ATTR_INTF_TYPE},
    NamedAttribute{"VI_ATTR_INTF_NUM", VI_ATTR_INTF_NUM},
    NamedAttribute{"VI_ATTR_RSRC_CLASS", VI_ATTR_RSRC_CLASS},
    NamedAttribute{"VI_ATTR_RSRC_NAME", VI_ATTR_RSRC_NAME},
    NamedAttribute{"VI_ATTR_GPIB_PRIMARY_ADDR", VI_ATTR_GPIB_PRIMARY_ADDR},
    NamedAttribute{"VI_ATTR_GPIB_SECONDARY_ADDR", VI_ATTR_GPIB_SECONDARY_ADDR},
    NamedAttribute{"VI_ATTR_MANF_ID", VI_ATTR_MANF_ID},
    NamedAttribute{"VI_ATTR_MODEL_CODE", VI_ATTR_MODEL_CODE},
    NamedAttribute{"VI_ATTR_USB_SERIAL_NUM", VI_ATTR_USB_SERIAL_NUM},
    NamedAttribute{"VI_ATTR_USB_INTFC_NUM", VI_ATTR_USB_INTFC_NUM},
    NamedAttribute{"VI_ATTR_TCPIP_ADDR", VI_ATTR_TCPIP_ADDR},
    NamedAttribute{"VI_ATTR_TCPIP_HOSTNAME", VI_ATTR_TCPIP_HOSTNAME},
    NamedAttribute{"VI_ATTR_TCPIP_PORT", VI_ATTR_TCPIP_PORT},
    NamedAttribute{"VI_ATTR_TCPIP_DEVICE_NAME", VI_ATTR_TCPIP_DEVICE_NAME},
};

enum class Compare { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// A leaf of the tree: one attribute compared with a constant that is either text or a 64-bit
// integer.
class Comparison final : public AttributeCondition {
 public:
  Comparison(ViAttr attribute, Compare op, AttributeValue value)
      : m_attribute(attribute), m_op(op), m_value(std::move(value)) {}

  bool Holds(const ResourceName& name) const override {
    const auto actual = NameAttribute(name, m_attribute);
    // A name that lacks the attribute, or has it with the other type, fails the comparison even
    // for !=. So "!(X == 1)" holds for a name without X, while "X != 1" does not.
    if (!actual || actual->index() != m_value.index()) {
      return false;
    }
    if (const auto* text = std::get_if<std::string>(&*actual)) {
      const bool equal = *text == std::get<std::string>(m_value);
      // Text supports equality alone, compared case-sensitively; an ordering operator on text is
      // accepted by the parser but never holds.
      return (m_op == Compare::Equal && equal) || (m_op == Compare::NotEqual && !equal);
    }
    const std::int64_t a = std::get<std::int64_t>(*actual);
    const std::int64_t b = std::get<std::int64_t>(m_value);
    switch (m_op) {
      case Compare::Equal: return a == b;
      case Compare::NotEqual: return a != b;
      case Compare::Less: return a < b;
      case Compare::Greater: return a > b;
      case Compare::LessEqual: return a <= b;
      case Compare::GreaterEqual: return a >= b;
    }
    return false;
  }

 private:
  ViAttr m_attribute;
  Compare m_op;
  AttributeValue m_value;
};

class Not final : public AttributeCondition {
 public:
  explicit Not(std::unique_ptr<const AttributeCondition> inner) : m_inner(std::move(inner)) {}
  bool Holds(const ResourceName& name) const override { return !m_inner->Holds(name); }

 private:
  std::unique_ptr<const AttributeCondition> m_inner;
};

// Joins two conditions, as "and" when m_all is true and as "or" otherwise. The right side is
// evaluated only if the left has not settled the result.
class Both final : public AttributeCondition {
 public:
  Both(std::unique_ptr<const AttributeCondition> left,
       std::unique_ptr<const AttributeCondition> right, bool all)
      : m_left(std::move(left)), m_right(std::move(right)), m_all(all) {}
  bool Holds(const ResourceName& name) const override {
    return m_all ? (m_left->Holds(name) && m_right->Holds(name))
                 : (m_left->Holds(name) || m_right->Holds(name));
  }

 private:
  std::unique_ptr<const AttributeCondition> m_left;
  std::unique_ptr<const AttributeCondition> m_right;
  bool m_all;
};

// Recursive descent over: or := and {"||" and}; and := unary {"&&" unary};
// unary := "!" unary | "(" or ")" | ATTR op value. Nesting is bounded so that a long
// run of "(" or "!" cannot exhaust the stack.
class ConditionParser {
 public:
  explicit ConditionParser(std::string_view text) : m_text(text) {}

  std::unique_ptr<const AttributeCondition> ParseAll() {
    auto condition = ParseOr();
    SkipSpace();
    // Text left over after a complete condition is an error, so a stray ")" at the end rejects the
    // whole input. Empty text fails too, since a comparison needs an attribute name.
    if (!condition || m_pos != m_text.size()) {
      return nullptr;
    }
    return condition;
  }

 private:
  static constexpr int kMaxDepth = 64;

  // Handles the loosest operator, so "a || b && c" groups as a || (b && c). Repeated operators
  // nest to the left: "a || b || c" becomes (a || b) || c.
  std::unique_ptr<const AttributeCondition> ParseOr() {
    auto left = ParseAnd();
    while (left && Accept("||")) {
      auto right = ParseAnd();
      if (!right) {
        return nullptr;
      }
      left = std::make_unique<Both>(std::move(left), std::move(right), false);
    }
    return left;
  }

  std::unique_ptr<const AttributeCondition> ParseAnd() {
    auto left = ParseUnary();
    while (left && Accept("&&")) {
      auto right = ParseUnary();
      if (!right) {
        return nullptr;
      }
      left = std::make_unique<Both>(std::move(left), std::move(right), true);
    }
    return left;
  }

  std::unique_ptr<const AttributeCondition> ParseUnary() {
    // Counts the unary levels currently open: 63 "!" before a comparison reach 64 and pass, one
    // more fails. Siblings joined by "&&" or "||" do not add up, because the count drops again on
    // the way out. The early return skips that decrement, which does no harm since its null ends
    // the parse.
    if (++m_depth > kMaxDepth) {
      return nullptr;
    }
    std::unique_ptr<const AttributeCondition> result;
    if (Accept("!")) {
      if (auto inner = ParseUnary()) {
        result = std::make_unique<Not>(std::move(inner));
      }
    } else if (Accept("(")) {
      result = ParseOr();
      // A group without its closing bracket is discarded, which fails the parse.
      if (result && !Accept(")")) {
        result = nullptr;
      }
    } else {
      result = ParseComparison();
    }
    --m_depth;
    return result;
  }

  std::unique_ptr<const AttributeCondition> ParseComparison() {
    SkipSpace();
    const std::string_view word = TakeWord();
    const auto* attribute =
        std::find_if(kConditionAttributes.begin(), kConditionAttributes.end(),
                     [word](const NamedAttribute& a) { return a.name == word; });
    // Attribute names must match the table exactly, including case; an unknown name is an error
    // here rather than a condition that never holds.
    if (attribute == kConditionAttributes.end()) {
      return nullptr;
    }
    const auto op = ParseOperator();
    // The value is read only after a valid operator, so either one missing leaves value empty.
    const auto value = op ? ParseValue() : std::nullopt;
    if (!value) {
      return nullptr;
    }
    return std::make_unique<Comparison>(attribute->id, *op, *value);
  }

  std::optional<Compare> ParseOperator() {
    // Two-character operators first, so that "<=" is not read as "<".
    if (Accept("==")) return Compare::Equal;
    if (Accept("!=")) return Compare::NotEqual;
    if (Accept("<=")) return Compare::LessEqual;
    if (Accept(">=")) return Compare::GreaterEqual;
    if (Accept("<")) return Compare::Less;
    if (Accept(">")) return Compare::Greater;
    return std::nullopt;
  }

  std::optional<AttributeValue> ParseValue() {
    SkipSpace();
    // Quoted text stays text even if it looks like a number, and runs to the next quote with no
    // escape sequences. Quotes are needed for values with spaces or other characters TakeWord
    // stops at.
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
      const std::size_t close = m_text.find('"', m_pos + 1);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      std::string text(m_text.substr(m_pos + 1, close - m_pos - 1));
      m_pos = close + 1;
      return text;
    }
    const std::string_view word = TakeWord();
    if (word.empty()) {
      return std::nullopt;
    }
    if (const auto number = ParseInteger(word)) {
      return *number;
    }
    return std::string(word);
  }

  // Accepts an optional minus sign and then decimal or 0x-prefixed hexadecimal digits, so "-0x10"
  // gives -16. The sign and prefix are removed by hand because from_chars does not accept a 0x
  // prefix.
  static std::optional<std::int64_t> ParseInteger(std::string_view word) {
    bool negative = false;
    if (!word.empty() && word.front() == '-') {
      negative = true;
      word.remove_prefix(1);
    }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      base = 16;
      word.remove_prefix(2);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // Trailing characters or a value outside the 64-bit range give no number, and ParseValue then
    // keeps the word as text.
    if (word.empty() || error != std::errc{} || end != word.data() + word.size()) {
      return std::nullopt;
    }
    return negative ? -value : value;
  }

  std::string_view TakeWord() {
    const std::size_t start = m_pos;
    while (m_pos < m_text.size()) {
      const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
      // Dots, hyphens and colons count as part of a word so that addresses, negative numbers and
      // names with "::" need no quotes. The result is empty if the first character does not fit.
      if (std::isalnum(c) == 0 && c != '_' && c != '.' && c != '-' && c != ':') {
        break;
      }
      ++m_pos;
    }
    return m_text.substr(start, m_pos - start);
  }

  // Consumes the token only on a match, which lets callers try alternatives in turn. Leading space
  // is skipped either way. m_pos never passes the end of the text, so substr cannot throw.
  bool Accept(std::string_view token) {
    SkipSpace();
    if (m_text.substr(m_pos, token.size()) != token) {
      return false;
    }
    m_pos += token.size();
    return true;
  }

  void SkipSpace() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])) != 0) {
      ++m_pos;
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_depth = 0;
};

}  // namespace

// Returns null for text that does not parse, so callers must check the result before calling
// Holds.
std::unique_ptr<const AttributeCondition> AttributeCondition::Parse(std::string_view text) {
  return ConditionParser(text).ParseAll();
}

}  // namespace visa
