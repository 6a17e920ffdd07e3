#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One parameter of a program message unit, as IEEE 488.2 classifies program data.
struct Parameter {
  enum class Kind { Number, Character, String, ChannelList };
  Kind kind = Kind::Number;
  double number = 0.0;         // Number: the value without its suffix applied
  std::string suffix;          // Number: suffix as sent, blanks removed ("KHZ", "uS")
  std::string text;            // Character: upper-cased mnemonic; String: the contents
  std::vector<int> channels;   // ChannelList: "(@1,2)" -> {1, 2}
};

// A header mnemonic split into its letters and numeric suffix: "CALC3" -> {"CALC", 3}.
struct Mnemonic {
  std::string name;            // upper case
  std::optional<int> suffix;
};

// One program message unit ("FREQ:ARM:STAR:SOUR EXT", "*IDN?").
struct ProgramUnit {
  bool common = false;         // a "*" command
  bool absolute = false;       // began with ':' (path reset to the root)
  bool query = false;
  std::vector<Mnemonic> mnemonics;
  std::vector<Parameter> parameters;
};

struct ParsedUnit {
  ProgramUnit unit;
  int error = 0;               // SCPI error number when the text is not a valid unit
};

// Whitespace as IEEE 488.2 defines it: every byte from 0x00 to 0x20 except line feed.
// NUL is included, which is why a controller that sends a C string's terminating zero
// along with a command still gets the command executed.
bool IsScpiWhitespace(char c);

// Splits a program message at the ';' separators that are outside quotes and
// parentheses. Units holding only whitespace are dropped.
std::vector<std::string_view> SplitProgramMessage(std::string_view message);

// Parses one unit. Never throws; every fault gives a SCPI error number. The work is
// linear in the length of the text and nesting is limited.
ParsedUnit ParseProgramUnit(std::string_view text);

// Splits "A:B2:C" into mnemonics, as used for header patterns and the function names
// inside "FUNC 'FREQ:RAT 2,1'"; nullopt when a part is not a mnemonic.
std::optional<std::vector<Mnemonic>> ParseMnemonicPath(std::string_view text);

}  // namespace sim
