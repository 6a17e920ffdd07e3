/*
 * Splits a SQL statement into tokens in one pass from left to right. Run skips white space and
 * calls Next, which chooses the kind of token by its first character and moves m_pos past it. Each
 * token carries its text and its 0-based start, and text that fits no token throws SqlError with
 * the position.
 */
#include "jet/sql/Lexer.h"

#include "jet/sql/SqlError.h"

namespace jet::sql {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, independent of the locale. A byte outside ASCII can therefore appear only
// inside a bracketed name; elsewhere it is an unexpected character.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

// Messages count from 1, tokens from 0: the '$' in "select a$" has index 8 and is reported at
// position 9.
std::string At(std::size_t position) { return " at position " + std::to_string(position + 1); }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    for (;;) {
      while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
      if (m_pos == m_text.size()) break;
      tokens.push_back(Next());
    }
    // The list is never empty: even a blank statement gives this End token, placed just past the
    // text.
    tokens.push_back(Token{TokenKind::End, "", m_text.size(), false});
    return tokens;
  }

 private:
  Token Next() {
    const std::size_t start = m_pos;
    const char c = m_text[m_pos];
    if (IsNameStart(c)) {
      while (m_pos < m_text.size() && IsNamePart(m_text[m_pos])) ++m_pos;
      return Make(TokenKind::Identifier, start);
    }
    if (c == '[') return Bracketed(start);
    // A dot starts a number only when a digit follows: ".5" is one number, while the dot in "t.a"
    // is a Dot.
    if (IsDigit(c) || (c == '.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
      return NumberAt(start);
    }
    // Consumed before the switch, so that Make includes it in the text and Accept looks at the
    // character after it. "<=" becomes one token, "< =" two.
    ++m_pos;
    switch (c) {
      case ',': return Make(TokenKind::Comma, start);
      case '.': return Make(TokenKind::Dot, start);
      case '*': return Make(TokenKind::Star, start);
      case '(': return Make(TokenKind::LeftParen, start);
      case ')': return Make(TokenKind::RightParen, start);
      case '+': return Make(TokenKind::Plus, start);
      case '-': return Make(TokenKind::Minus, start);
      case ';': return Make(TokenKind::Semicolon, start);
      case '=': return Make(TokenKind::Equal, start);
      case '<':
        if (Accept('=')) return Make(TokenKind::LessEqual, start);
        if (Accept('>')) return Make(TokenKind::NotEqual, start);
        return Make(TokenKind::Less, start);
      case '>':
        if (Accept('=')) return Make(TokenKind::GreaterEqual, start);
        return Make(TokenKind::Greater, start);
      default:
        throw SqlError("Syntax error: unexpected character '" + std::string(1, c) + "'" +
                       At(start) + ".");
    }
  }

  // digits [. digits] [e [+|-] digits]; a letter glued to the number ("12abc") is an error
  // rather than two tokens, as "12 abc" would be.
  Token NumberAt(std::size_t start) {
    while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '.') {
      ++m_pos;
      while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) ++m_pos;
    }
    if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
      // Looks ahead with p and moves m_pos only if the exponent has a digit. "2.5E-3" is taken
      // whole; in "12e+" m_pos stays on the 'e', which the test below then refuses. That test also
      // stops "1.2.3" at its second dot.
      std::size_t p = m_pos + 1;
      if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-')) ++p;
      if (p < m_text.size() && IsDigit(m_text[p])) {
        while (p < m_text.size() && IsDigit(m_text[p])) ++p;
        m_pos = p;
      }
    }
    if (m_pos < m_text.size() && (IsNamePart(m_text[m_pos]) || m_text[m_pos] == '.')) {
      throw SqlError("Syntax error: malformed number" + At(start) + ".");
    }
    return Make(TokenKind::Number, start);
  }

  Token Bracketed(std::size_t start) {
    const std::size_t close = m_text.find(']', start + 1);
    if (close == std::string_view::npos) {
      throw SqlError("Syntax error: '[' without ']'" + At(start) + ".");
    }
    if (close == start + 1) throw SqlError("Syntax error: empty name '[]'" + At(start) + ".");
    m_pos = close + 1;
    // The text leaves out the brackets, but the start is that of the '['. For "[my col]" at 0,
    // close is 7 and the name is the 6 characters from index 1. The final true tells it from a
    // bare name, for which Make gives false.
    return Token{TokenKind::Identifier, std::string(m_text.substr(start + 1, close - start - 1)),
                 start, true};
  }

  bool Accept(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  Token Make(TokenKind kind, std::size_t start) const {
    return Token{kind, std::string(m_text.substr(start, m_pos - start)), start, false};
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view statement) { return Scanner(statement).Run(); }

// The views are of string literals, so they stay valid after the call.
std::string_view Describe(TokenKind kind) {
  switch (kind) {
    case TokenKind::Identifier: return "a name";
    case TokenKind::Number: return "a number";
    case TokenKind::Comma: return "','";
    case TokenKind::Dot: return "'.'";
    case TokenKind::Star: return "'*'";
    case TokenKind::LeftParen: return "'('";
    case TokenKind::RightParen: return "')'";
    case TokenKind::Plus: return "'+'";
    case TokenKind::Minus: return "'-'";
    case TokenKind::Less: return "'<'";
    case TokenKind::LessEqual: return "'<='";
    case TokenKind::Greater: return "'>'";
    case TokenKind::GreaterEqual: return "'>='";
    case TokenKind::Equal: return "'='";
    case TokenKind::NotEqual: return "'<>'";
    case TokenKind::Semicolon: return "';'";
    case TokenKind::End: return "the end of the statement";
  }
  return "a token";
}

}  // namespace jet::sql
