#include "visa/Pattern.h"

#include <cctype>
#include <utility>

namespace visa {
namespace {

using State = Pattern::State;

// A piece of automaton under construction: where it starts and the loose ends (state,
// which link) that the next piece will be tied to.
struct Fragment {
  int start = -1;
  std::vector<std::pair<int, bool>> ends;  // bool: the alternative link of a Split
};

class PatternCompiler {
 public:
  explicit PatternCompiler(std::string_view text) : m_text(text) {}

  std::optional<std::pair<std::vector<State>, int>> Compile() {
    auto whole = ParseAlternatives();
    if (!whole || m_pos != m_text.size()) {
      return std::nullopt;  // stopped early: an unbalanced ')' or a malformed piece
    }
    const int match = Add(State{});
    Patch(*whole, match);
    return std::make_pair(std::move(m_states), whole->start);
  }

 private:
  int Add(State state) {
    m_states.push_back(std::move(state));
    return static_cast<int>(m_states.size()) - 1;
  }

  void Patch(const Fragment& fragment, int target) {
    for (const auto& [state, alternative] : fragment.ends) {
      (alternative ? m_states[state].alternative : m_states[state].out) = target;
    }
  }

  // An empty piece (e.g. one side of "(|GPIB)"): a Split whose both links go on.
  Fragment Empty() {
    State split;
    split.kind = State::Kind::Split;
    const int id = Add(split);
    return Fragment{id, {{id, false}, {id, true}}};
  }

  std::optional<Fragment> ParseAlternatives() {
    auto left = ParseSequence();
    while (left && m_pos < m_text.size() && m_text[m_pos] == '|') {
      ++m_pos;
      auto right = ParseSequence();
      if (!right) {
        return std::nullopt;
      }
      State split;
      split.kind = State::Kind::Split;
      split.out = left->start;
      split.alternative = right->start;
      Fragment both{Add(split), std::move(left->ends)};
      both.ends.insert(both.ends.end(), right->ends.begin(), right->ends.end());
      left = std::move(both);
    }
    return left;
  }

  std::optional<Fragment> ParseSequence() {
    std::optional<Fragment> sequence;
    while (m_pos < m_text.size() && m_text[m_pos] != '|' && m_text[m_pos] != ')') {
      auto piece = ParseRepeat();
      if (!piece) {
        return std::nullopt;
      }
      if (sequence) {
        Patch(*sequence, piece->start);
        sequence->ends = std::move(piece->ends);
      } else {
        sequence = std::move(piece);
      }
    }
    return sequence ? sequence : Empty();
  }

  std::optional<Fragment> ParseRepeat() {
    auto atom = ParseAtom();
    if (!atom || m_pos >= m_text.size() || (m_text[m_pos] != '*' && m_text[m_pos] != '+')) {
      return atom;
    }
    const bool atLeastOnce = m_text[m_pos++] == '+';
    if (m_pos < m_text.size() && (m_text[m_pos] == '*' || m_text[m_pos] == '+')) {
      return std::nullopt;  // "**": a repeat of nothing
    }
    // Split: once more (out) or on (alternative). "x*" enters at the split, "x+" at x.
    State split;
    split.kind = State::Kind::Split;
    split.out = atom->start;
    const int id = Add(split);
    Patch(*atom, id);
    return Fragment{atLeastOnce ? atom->start : id, {{id, true}}};
  }

  std::optional<Fragment> ParseAtom() {
    const char c = m_text[m_pos++];
    switch (c) {
      case '(': {
        auto inner = ParseAlternatives();
        if (!inner || m_pos >= m_text.size() || m_text[m_pos] != ')') {
          return std::nullopt;
        }
        ++m_pos;
        return inner;
      }
      case '*':
      case '+':
        return std::nullopt;  // nothing before it to repeat
      case '?': {
        std::bitset<256> any;
        any.set();
        return Characters(any);
      }
      case '[':
        return ParseList();
      case '\\':
        if (m_pos >= m_text.size()) {
          return std::nullopt;
        }
        return Characters(Single(m_text[m_pos++]));
      default:
        return Characters(Single(c));
    }
  }

  // "[0-9]", "[^0]", "[A-Za-z_]"; "\]" puts a bracket in the list.
  std::optional<Fragment> ParseList() {
    bool negate = false;
    if (m_pos < m_text.size() && m_text[m_pos] == '^') {
      negate = true;
      ++m_pos;
    }
    std::bitset<256> set;
    bool any = false;
    while (m_pos < m_text.size() && m_text[m_pos] != ']') {
      auto first = TakeListCharacter();
      if (!first) {
        return std::nullopt;
      }
      unsigned char last = *first;
      if (m_pos + 1 < m_text.size() && m_text[m_pos] == '-' && m_text[m_pos + 1] != ']') {
        ++m_pos;
        const auto upper = TakeListCharacter();
        if (!upper || *upper < *first) {
          return std::nullopt;
        }
        last = *upper;
      }
      for (unsigned value = *first; value <= last; ++value) {
        set |= Single(static_cast<char>(value));
      }
      any = true;
    }
    if (m_pos >= m_text.size() || !any) {
      return std::nullopt;  // no closing bracket, or an empty list
    }
    ++m_pos;
    return Characters(negate ? ~set : set);
  }

  std::optional<unsigned char> TakeListCharacter() {
    if (m_text[m_pos] == '\\') {
      if (++m_pos >= m_text.size()) {
        return std::nullopt;
      }
    }
    return static_cast<unsigned char>(m_text[m_pos++]);
  }

  static std::bitset<256> Single(char c) {
    const auto value = static_cast<unsigned char>(c);
    std::bitset<256> set;
    set.set(value);
    set.set(static_cast<unsigned char>(std::tolower(value)));
    set.set(static_cast<unsigned char>(std::toupper(value)));
    return set;
  }

  Fragment Characters(const std::bitset<256>& set) {
    State state;
    state.kind = State::Kind::Set;
    state.set = set;
    const int id = Add(state);
    return Fragment{id, {{id, false}}};
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::vector<State> m_states;
};

// Adds `state` and every state reachable from it without reading a character.
void AddClosure(const std::vector<State>& states, int state, std::vector<char>& seen,
                std::vector<int>& current) {
  std::vector<int> pending{state};
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    if (id < 0 || seen[static_cast<std::size_t>(id)] != 0) {
      continue;
    }
    seen[static_cast<std::size_t>(id)] = 1;
    const State& s = states[static_cast<std::size_t>(id)];
    if (s.kind == State::Kind::Split) {
      pending.push_back(s.alternative);
      pending.push_back(s.out);
    } else {
      current.push_back(id);
    }
  }
}

}  // namespace

std::optional<Pattern> Pattern::Compile(std::string_view pattern) {
  auto compiled = PatternCompiler(pattern).Compile();
  if (!compiled) {
    return std::nullopt;
  }
  return Pattern(std::move(compiled->first), compiled->second);
}

bool Pattern::Matches(std::string_view name) const {
  std::vector<int> current;
  std::vector<char> seen(m_states.size(), 0);
  AddClosure(m_states, m_start, seen, current);
  for (const char c : name) {
    std::vector<int> next;
    std::fill(seen.begin(), seen.end(), 0);
    for (const int id : current) {
      const State& s = m_states[static_cast<std::size_t>(id)];
      if (s.kind == State::Kind::Set && s.set.test(static_cast<unsigned char>(c))) {
        AddClosure(m_states, s.out, seen, next);
      }
    }
    if (next.empty()) {
      return false;
    }
    current = std::move(next);
  }
  for (const int id : current) {
    if (m_states[static_cast<std::size_t>(id)].kind == State::Kind::Match) {
      return true;
    }
  }
  return false;
}

}  // namespace visa
