#include "jet/sql/Parser.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "jet/sql/Lexer.h"
#include "jet/sql/NameCompare.h"
#include "jet/sql/SqlError.h"

namespace jet::sql {
namespace {

// Words that can never be a name here. Besides our own keywords this holds the common
// clauses of fuller SQL, so that "select * from read order by x" is refused as an
// unsupported clause instead of "order" being read as something else.
constexpr std::array<std::string_view, 22> kReserved = {
    "select", "from",  "where", "and",  "as",    "or",    "not",    "order",
    "group",  "by",    "having", "join", "inner", "left",  "right",  "on",
    "union",  "distinct", "top", "into", "like",  "between"};

bool IsReserved(const Token& token) {
  if (token.kind != TokenKind::Identifier || token.bracketed) return false;
  for (std::string_view word : kReserved) {
    if (NamesEqual(token.text, word)) return true;
  }
  return false;
}

class RecursiveDescent {
 public:
  explicit RecursiveDescent(std::string_view statement) : m_tokens(Tokenize(statement)) {}

  SelectStatement Statement() {
    SelectStatement result;
    ExpectKeyword("select");
    SelectList(result);
    ExpectKeyword("from");
    result.tables.push_back(TableName());
    if (Accept(TokenKind::Comma)) {
      result.tables.push_back(TableName());
      if (NamesEqual(result.tables[0], result.tables[1])) {
        throw SqlError("The table '" + result.tables[1] + "' is named twice in the FROM clause.");
      }
      if (Peek().kind == TokenKind::Comma) {
        throw SqlError("Only one or two tables can be named in the FROM clause" + Where() + ".");
      }
    }
    if (AcceptKeyword("where")) {
      result.where.push_back(Condition());
      while (AcceptKeyword("and")) result.where.push_back(Condition());
    }
    Accept(TokenKind::Semicolon);
    if (Peek().kind != TokenKind::End) {
      throw SqlError("Syntax error: unexpected '" + Peek().text + "'" + Where() +
                     "; only SELECT ... FROM ... [WHERE ...] is supported.");
    }
    if (result.HasAggregates()) {
      for (const SelectItem& item : result.items) {
        if (item.aggregate == Aggregate::None) {
          throw SqlError("The column '" + item.column->column +
                         "' must be inside an aggregate function when others are.");
        }
      }
    }
    return result;
  }

 private:
  void SelectList(SelectStatement& result) {
    if (Accept(TokenKind::Star)) {
      result.selectAll = true;
      return;
    }
    do {
      result.items.push_back(Item());
    } while (Accept(TokenKind::Comma));
  }

  SelectItem Item() {
    SelectItem item;
    item.aggregate = AggregateName(Peek());
    if (item.aggregate != Aggregate::None && Peek(1).kind == TokenKind::LeftParen) {
      const std::string function = Take().text;
      Take();
      if (item.aggregate == Aggregate::Count && Accept(TokenKind::Star)) {
        // count(*) counts rows, nulls included
      } else {
        item.column = Column();
      }
      Expect(TokenKind::RightParen, "')' after the argument of " + function);
    } else {
      item.aggregate = Aggregate::None;
      item.column = Column();
    }
    if (AcceptKeyword("as")) item.alias = Name("a name after AS");
    return item;
  }

  static Aggregate AggregateName(const Token& token) {
    if (token.kind != TokenKind::Identifier || token.bracketed) return Aggregate::None;
    if (NamesEqual(token.text, "avg")) return Aggregate::Avg;
    if (NamesEqual(token.text, "count")) return Aggregate::Count;
    if (NamesEqual(token.text, "max")) return Aggregate::Max;
    if (NamesEqual(token.text, "min")) return Aggregate::Min;
    return Aggregate::None;
  }

  ColumnRef Column() {
    ColumnRef ref;
    ref.column = Name("a column name");
    if (Accept(TokenKind::Dot)) {
      ref.table = std::move(ref.column);
      ref.column = Name("a column name after '.'");
    }
    return ref;
  }

  std::string TableName() { return Name("a table name"); }

  sql::Condition Condition() {
    sql::Condition condition;
    if (Peek().kind == TokenKind::Identifier) {
      condition.column = Column();
      condition.op = Operator();
      condition.literal = Number();
    } else if (Peek().kind == TokenKind::Number || Peek().kind == TokenKind::Minus ||
               Peek().kind == TokenKind::Plus) {
      condition.literal = Number();
      condition.op = Reversed(Operator());
      condition.column = Column();
    } else {
      throw Unexpected("a column name");
    }
    return condition;
  }

  Comparison Operator() {
    switch (Peek().kind) {
      case TokenKind::Less: Take(); return Comparison::Less;
      case TokenKind::LessEqual: Take(); return Comparison::LessEqual;
      case TokenKind::Greater: Take(); return Comparison::Greater;
      case TokenKind::GreaterEqual: Take(); return Comparison::GreaterEqual;
      case TokenKind::Equal: Take(); return Comparison::Equal;
      case TokenKind::NotEqual: Take(); return Comparison::NotEqual;
      default: throw Unexpected("a comparison operator (<, <=, >, >=, =, <>)");
    }
  }

  // "5 > x" is "x < 5".
  static Comparison Reversed(Comparison op) {
    switch (op) {
      case Comparison::Less: return Comparison::Greater;
      case Comparison::LessEqual: return Comparison::GreaterEqual;
      case Comparison::Greater: return Comparison::Less;
      case Comparison::GreaterEqual: return Comparison::LessEqual;
      case Comparison::Equal:
      case Comparison::NotEqual: return op;
    }
    return op;
  }

  double Number() {
    bool negative = false;
    if (Accept(TokenKind::Minus)) {
      negative = true;
    } else {
      Accept(TokenKind::Plus);
    }
    if (Peek().kind != TokenKind::Number) throw Unexpected("a number");
    const Token token = Take();
    double value = 0.0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
      throw SqlError("The number " + token.text + Where(token) + " is out of range.");
    }
    if (error != std::errc() || end != last) {
      throw SqlError("Syntax error: malformed number '" + token.text + "'" + Where(token) + ".");
    }
    return negative ? -value : value;
  }

  std::string Name(const std::string& expected) {
    if (Peek().kind != TokenKind::Identifier || IsReserved(Peek())) throw Unexpected(expected);
    return Take().text;
  }

  void ExpectKeyword(std::string_view word) {
    if (!AcceptKeyword(word)) {
      std::string upper(word);
      for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
      throw Unexpected(upper);
    }
  }

  bool AcceptKeyword(std::string_view word) {
    const Token& token = Peek();
    if (token.kind == TokenKind::Identifier && !token.bracketed && NamesEqual(token.text, word)) {
      ++m_next;
      return true;
    }
    return false;
  }

  void Expect(TokenKind kind, const std::string& expected) {
    if (!Accept(kind)) throw Unexpected(expected);
  }

  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) return false;
    ++m_next;
    return true;
  }

  const Token& Peek(std::size_t ahead = 0) const {
    const std::size_t index = m_next + ahead;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
  }

  Token Take() {
    const Token& token = Peek();
    if (token.kind != TokenKind::End) ++m_next;
    return token;
  }

  std::string Where() const { return Where(Peek()); }
  static std::string Where(const Token& token) {
    return " at position " + std::to_string(token.position + 1);
  }

  SqlError Unexpected(const std::string& expected) const {
    const Token& token = Peek();
    const std::string found =
        token.kind == TokenKind::End ? std::string(Describe(token.kind)) : "'" + token.text + "'";
    return SqlError("Syntax error: expected " + expected + " but found " + found + Where() + ".");
  }

  std::vector<Token> m_tokens;
  std::size_t m_next = 0;
};

}  // namespace

SelectStatement Parse(std::string_view statement) {
  return RecursiveDescent(statement).Statement();
}

}  // namespace jet::sql
