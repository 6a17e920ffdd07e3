#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

enum class TokenKind {
  Identifier,  // a name or a keyword; the parser decides which
  Number,      // an unsigned numeric literal: digits, optional fraction and exponent
  Comma,
  Dot,
  Star,
  LeftParen,
  RightParen,
  Plus,
  Minus,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
  Semicolon,
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;          // as written (names keep their case, brackets removed)
  std::size_t position = 0;  // offset of the first character in the statement
  bool bracketed = false;    // written as [name]: never a keyword
};

// Splits a statement into tokens. Names may be plain (letters, digits, underscores, not
// starting with a digit) or bracketed ([read value]); anything else that is not part of
// the grammar's punctuation is refused with the offending character's position.
std::vector<Token> Tokenize(std::string_view statement);

// A readable name for a token kind, for error texts ("expected ')'").
std::string_view Describe(TokenKind kind);

}  // namespace jet::sql
