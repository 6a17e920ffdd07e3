#pragma once

#include <bitset>
#include <optional>
#include <string_view>
#include <vector>

namespace visa {

// The pattern part of a find expression, compiled to a small automaton (Thompson's
// construction) and run over all its states at once, so matching takes time linear in
// the name for any pattern: "?*?*?*?*Z" or "(?*)*" cannot make it backtrack for ages as
// a backtracking regular-expression engine would.
//
// ? any character, * / + repeat the previous character or group, [list] / [^list] with
// ranges, a|b, (group), \c the character c; everything else is itself. Letter case is
// ignored and the whole name must match.
class Pattern {
 public:
  // nullopt for a malformed pattern: unbalanced ( ) or [ ], a repeat with nothing before
  // it, a dangling backslash, an empty list.
  static std::optional<Pattern> Compile(std::string_view pattern);

  bool Matches(std::string_view name) const;

  struct State {
    enum class Kind { Set, Split, Match } kind = Kind::Match;
    std::bitset<256> set;  // Kind::Set: the characters that lead on
    int out = -1;
    int alternative = -1;  // Kind::Split: the second way on
  };

 private:
  explicit Pattern(std::vector<State> states, int start)
      : m_states(std::move(states)), m_start(start) {}

  std::vector<State> m_states;
  int m_start;
};

}  // namespace visa
