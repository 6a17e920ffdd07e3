/*
 * Splits a program message into units at semicolons and parses each unit into a header and typed
 * parameters. SplitProgramMessage comes first, then ParseProgramUnit runs on each piece, using
 * ReadHeader once and ReadParameter for each comma-separated value. The readers share one Cursor,
 * advance it past what they accept and return 0 or an error code. The first error ends the parse
 * of that unit. ParseMnemonicPath uses the same mnemonic rules for a bare path.
 */
#include "sim/ScpiParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "sim/StatusModel.h"

namespace sim {
namespace {

constexpr std::size_t kMaxMnemonicLetters = 12;
constexpr std::size_t kMaxSuffixDigits = 6;
// Bounds the expanded list, so a range such as "(@1:9999)" is refused before it is stored.
constexpr std::size_t kMaxChannels = 16;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads the text of a unit left to right; every method moves only forwards.
class Cursor {
 public:
  // Keeps only a view, so the text must outlive the cursor and any slice taken from it.
  explicit Cursor(std::string_view text) : m_text(text) {}
  bool AtEnd() const { return m_pos >= m_text.size(); }
  // Returns a zero character past the end, which lets callers test for a character without
  // checking the length. A zero byte in the text looks the same, so the end itself is tested with
  // AtEnd or Has.
  char Peek(std::size_t ahead = 0) const {
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
  }
  bool Has(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size(); }
  void Skip(std::size_t count = 1) { m_pos += count; }
  bool SkipWhitespace() {
    const std::size_t start = m_pos;
    while (!AtEnd() && IsScpiWhitespace(m_text[m_pos])) ++m_pos;
    return m_pos != start;
  }
  std::size_t Position() const { return m_pos; }
  std::string_view Slice(std::size_t from) const { return m_text.substr(from, m_pos - from); }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Letters, digits and '_' after a leading letter; the trailing digits are the suffix.
int ReadMnemonic(Cursor& cursor, Mnemonic& out) {
  if (!IsLetter(cursor.Peek())) {
    // Without the unsigned cast, a byte of 0x80 or more would be negative where char is signed and
    // never reach this comparison.
    return static_cast<unsigned char>(cursor.Peek()) >= 0x80 ? error::kInvalidCharacter : error::kSyntax;
  }
  const std::size_t start = cursor.Position();
  while (cursor.Has() && (IsLetter(cursor.Peek()) || IsDigit(cursor.Peek()) || cursor.Peek() == '_')) {
    cursor.Skip();
  }
  const std::string_view word = cursor.Slice(start);
  // Only digits at the very end form the suffix: "CALC2" gives name "CALC" and suffix 2, while a
  // digit in the middle stays in the name. The first character is a letter, so the name is never
  // empty.
  std::size_t letters = word.size();
  while (letters > 0 && IsDigit(word[letters - 1])) --letters;
  if (letters > kMaxMnemonicLetters) return error::kMnemonicTooLong;
  out.name.clear();
  for (char c : word.substr(0, letters)) out.name.push_back(ToUpper(c));
  out.suffix.reset();
  if (letters < word.size()) {
    const std::string_view digits = word.substr(letters);
    // Six digits reach at most 999999, which fits an int, so the conversion below cannot overflow
    // and its result needs no check.
    if (digits.size() > kMaxSuffixDigits) return error::kHeaderSuffixOutOfRange;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    out.suffix = value;
  }
  return 0;
}

// A common header such as "*RST" has exactly one mnemonic, while others are a colon-separated
// path. A colon with no mnemonic after it fails in ReadMnemonic.
int ReadHeader(Cursor& cursor, ProgramUnit& unit) {
  if (cursor.Peek() == '*') {
    unit.common = true;
    cursor.Skip();
    Mnemonic mnemonic;
    if (int err = ReadMnemonic(cursor, mnemonic)) return err;
    unit.mnemonics.push_back(std::move(mnemonic));
  } else {
    if (cursor.Peek() == ':') {
      unit.absolute = true;
      cursor.Skip();
    }
    while (true) {
      Mnemonic mnemonic;
      if (int err = ReadMnemonic(cursor, mnemonic)) return err;
      unit.mnemonics.push_back(std::move(mnemonic));
      if (cursor.Peek() != ':') break;
      cursor.Skip();
    }
  }
  if (cursor.Peek() == '?') {
    unit.query = true;
    cursor.Skip();
  }
  // Parameters must be set off by whitespace, so "*RST,1" is refused here and not taken as a
  // header with a parameter.
  if (!cursor.AtEnd() && !IsScpiWhitespace(cursor.Peek())) {
    return static_cast<unsigned char>(cursor.Peek()) >= 0x80 ? error::kInvalidCharacter : error::kHeaderSeparator;
  }
  return 0;
}

// The caller has already seen the opening quote. The same character must close the string; the
// other kind of quote is ordinary text inside it.
int ReadString(Cursor& cursor, Parameter& out) {
  const char quote = cursor.Peek();
  cursor.Skip();
  out.kind = Parameter::Kind::String;
  while (true) {
    if (cursor.AtEnd()) return error::kStringData;
    const char c = cursor.Peek();
    cursor.Skip();
    if (c == quote) {
      if (cursor.Peek() != quote) return 0;
      cursor.Skip();  // a doubled quote stands for one quote character
    }
    out.text.push_back(c);
  }
}

int ReadChannelNumber(Cursor& cursor, int& value) {
  const std::size_t start = cursor.Position();
  while (IsDigit(cursor.Peek())) cursor.Skip();
  const std::string_view digits = cursor.Slice(start);
  // At most four digits are allowed, so the value always fits an int.
  if (digits.empty() || digits.size() > 4) return error::kExpression;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return 0;
}

// Only channel lists are accepted as expressions: "(@1)", "(@1,2)", "(@1:3)".
int ReadChannelList(Cursor& cursor, Parameter& out) {
  out.kind = Parameter::Kind::ChannelList;
  cursor.Skip();  // '('
  if (cursor.Peek() != '@') return error::kExpression;
  cursor.Skip();
  while (true) {
    cursor.SkipWhitespace();
    int first = 0;
    if (int err = ReadChannelNumber(cursor, first)) return err;
    int last = first;
    if (cursor.Peek() == ':') {
      cursor.Skip();
      if (int err = ReadChannelNumber(cursor, last)) return err;
    }
    // The order check comes first, since a falling range would make the difference negative and
    // the cast huge. The size is checked before anything is appended: "1:3" adds 3 - 1 + 1 = 3
    // channels.
    if (last < first || out.channels.size() + static_cast<std::size_t>(last - first) + 1 > kMaxChannels) {
      return error::kExpression;
    }
    for (int channel = first; channel <= last; ++channel) out.channels.push_back(channel);
    cursor.SkipWhitespace();
    if (cursor.Peek() == ')') {
      cursor.Skip();
      return 0;
    }
    if (cursor.Peek() != ',') return error::kExpression;
    cursor.Skip();
  }
}

// "#H1F", "#Q17", "#B101": non-decimal numeric data. "#<digit>" would be block data,
// which no command of the counter takes.
int ReadNonDecimal(Cursor& cursor, Parameter& out) {
  out.kind = Parameter::Kind::Number;
  const char base = ToUpper(cursor.Peek(1));
  const int radix = base == 'H' ? 16 : base == 'Q' ? 8 : base == 'B' ? 2 : 0;
  if (radix == 0) return IsDigit(cursor.Peek(1)) ? error::kBlockDataNotAllowed : error::kSyntax;
  cursor.Skip(2);
  // Takes every letter and digit, even those wrong for the base, so that "#B102" is rejected as a
  // whole below instead of leaving "2" behind.
  const std::size_t start = cursor.Position();
  while (IsLetter(cursor.Peek()) || IsDigit(cursor.Peek())) cursor.Skip();
  const std::string_view digits = cursor.Slice(start);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
  // Up to 2^53 a double represents every integer exactly; larger values could be changed by the
  // conversion.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > (1ULL << 53)) {
    return error::kNumericData;
  }
  out.number = static_cast<double>(value);
  return 0;
}

int ReadDecimal(Cursor& cursor, Parameter& out) {
  out.kind = Parameter::Kind::Number;
  bool negative = false;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    negative = cursor.Peek() == '-';
    cursor.Skip();
  }
  // The sign is kept out of the slice because from_chars does not accept a leading plus.
  const std::size_t mantissaStart = cursor.Position();
  std::size_t digitCount = 0;
  while (IsDigit(cursor.Peek())) { cursor.Skip(); ++digitCount; }
  if (cursor.Peek() == '.') {
    cursor.Skip();
    while (IsDigit(cursor.Peek())) { cursor.Skip(); ++digitCount; }
  }
  // Digits may stand on either side of the point, so "5." and ".5" pass, but a lone sign or point
  // does not.
  if (digitCount == 0) return error::kNumericData;
  std::string number(cursor.Slice(mantissaStart));
  // The exponent may be separated from the mantissa by blanks; "E" alone followed by
  // letters is not an exponent but the start of a suffix such as "EX".
  {
    // Looks ahead on a copy and commits it only once a digit confirms the exponent. "1.5 E+3" is
    // collected as "1.5e+3"; for "1EX" the cursor stays before the "E", which is then read as a
    // suffix.
    Cursor probe = cursor;
    probe.SkipWhitespace();
    if (ToUpper(probe.Peek()) == 'E') {
      probe.Skip();
      probe.SkipWhitespace();
      std::size_t signWidth = (probe.Peek() == '+' || probe.Peek() == '-') ? 1 : 0;
      if (IsDigit(probe.Peek(signWidth))) {
        number.push_back('e');
        if (signWidth == 1) number.push_back(probe.Peek());
        probe.Skip(signWidth);
        while (IsDigit(probe.Peek())) { number.push_back(probe.Peek()); probe.Skip(); }
        cursor = probe;
      }
    }
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A magnitude beyond the range of a double, such as "1E999", is reported by from_chars and
  // becomes an error, not infinity.
  if (ec != std::errc{} || end != number.data() + number.size() || !std::isfinite(value)) {
    return error::kNumericData;
  }
  out.number = negative ? -value : value;
  // Suffix, possibly after blanks: letters and the "/" of compound units.
  Cursor probe = cursor;
  probe.SkipWhitespace();
  if (IsLetter(probe.Peek())) {
    // Blanks are skipped for good only when a letter follows. The suffix keeps its case: "10 kHz"
    // gives 10 and "kHz".
    cursor = probe;
    while (IsLetter(cursor.Peek()) || cursor.Peek() == '/') {
      out.suffix.push_back(cursor.Peek());
      cursor.Skip();
      if (out.suffix.size() > kMaxMnemonicLetters) return error::kInvalidSuffix;
    }
  }
  return 0;
}

int ReadCharacterData(Cursor& cursor, Parameter& out) {
  out.kind = Parameter::Kind::Character;
  Mnemonic word;
  if (int err = ReadMnemonic(cursor, word)) {
    return err == error::kMnemonicTooLong ? error::kInvalidCharacterData : err;
  }
  out.text = word.name;
  // The suffix is rebuilt from its number, so leading zeros disappear: "CH01" becomes "CH1".
  if (word.suffix) out.text += std::to_string(*word.suffix);
  return 0;
}

// The first character alone decides the kind of parameter. An empty place, as in "1,,2", is a
// syntax error.
int ReadParameter(Cursor& cursor, Parameter& out) {
  const char c = cursor.Peek();
  if (c == '\'' || c == '"') return ReadString(cursor, out);
  if (c == '(') return ReadChannelList(cursor, out);
  if (c == '#') return ReadNonDecimal(cursor, out);
  if (IsDigit(c) || c == '+' || c == '-' || c == '.') return ReadDecimal(cursor, out);
  if (IsLetter(c)) return ReadCharacterData(cursor, out);
  if (c == ',' || cursor.AtEnd()) return error::kSyntax;
  return static_cast<unsigned char>(c) >= 0x80 ? error::kInvalidCharacter : error::kSyntax;
}

}  // namespace

bool IsScpiWhitespace(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Covers the control characters, including carriage return and zero, as well as the blank;
  // newline is excluded.
  return byte <= 0x20 && byte != '\n';
}

// Semicolons inside quotes or parentheses do not split. The returned views point into the message,
// which must outlive them.
std::vector<std::string_view> SplitProgramMessage(std::string_view message) {
  std::vector<std::string_view> units;
  char quote = '\0';
  std::size_t depth = 0;
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    const std::string_view unit = message.substr(start, end - start);
    // Units of nothing but whitespace are dropped, so "*RST;;" yields one unit and no error.
    for (char c : unit) {
      if (!IsScpiWhitespace(c)) {
        units.push_back(unit);
        break;
      }
    }
  };
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (quote != '\0') {
      // A doubled quote closes the string and reopens it at the next character, so no special case
      // is needed. With an unclosed quote, the rest of the message stays in one unit.
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray closing parenthesis is ignored here, since the unsigned depth would otherwise wrap
      // and no later semicolon would split.
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      flush(i);
      start = i + 1;
    }
  }
  flush(message.size());
  return units;
}

ParsedUnit ParseProgramUnit(std::string_view text) {
  ParsedUnit result;
  Cursor cursor(text);
  cursor.SkipWhitespace();
  if ((result.error = ReadHeader(cursor, result.unit)) != 0) return result;
  cursor.SkipWhitespace();
  while (!cursor.AtEnd()) {
    Parameter parameter;
    if ((result.error = ReadParameter(cursor, parameter)) != 0) return result;
    result.unit.parameters.push_back(std::move(parameter));
    cursor.SkipWhitespace();
    if (cursor.AtEnd()) break;
    // Only a comma may follow a parameter, so "1 2" fails here at the "2".
    if (cursor.Peek() != ',') {
      result.error = static_cast<unsigned char>(cursor.Peek()) >= 0x80 ? error::kInvalidCharacter
                                                                        : error::kInvalidSeparator;
      return result;
    }
    cursor.Skip();
    cursor.SkipWhitespace();
    // A comma promises another parameter, so "1," is an error, while a header without parameters
    // never enters the loop.
    if (cursor.AtEnd()) {
      result.error = error::kMissingParameter;
      return result;
    }
  }
  return result;
}

// The entire text must be a path: an empty string, a blank, a "?" or a trailing colon gives
// nullopt. A leading colon is accepted but leaves no trace in the result.
std::optional<std::vector<Mnemonic>> ParseMnemonicPath(std::string_view text) {
  std::vector<Mnemonic> path;
  Cursor cursor(text);
  if (cursor.Peek() == ':') cursor.Skip();
  while (true) {
    Mnemonic mnemonic;
    if (ReadMnemonic(cursor, mnemonic) != 0) return std::nullopt;
    path.push_back(std::move(mnemonic));
    if (cursor.AtEnd()) return path;
    if (cursor.Peek() != ':') return std::nullopt;
    cursor.Skip();
  }
}

}  // namespace sim
