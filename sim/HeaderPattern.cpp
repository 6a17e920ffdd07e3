#include "sim/HeaderPattern.h"

namespace sim {

HeaderPattern::HeaderPattern(std::string_view notation) {
  bool optional = false;
  Node node;
  auto finish = [&] {
    if (node.longForm.empty()) return;
    node.optional = optional;
    m_nodes.push_back(std::move(node));
    node = Node{};
  };
  for (char c : notation) {
    if (c == '[') {
      finish();
      optional = true;
    } else if (c == ']') {
      finish();
      optional = false;
    } else if (c == ':') {
      finish();
    } else if (c == '#') {
      node.rule = SuffixRule::Variable;
    } else if (c >= '0' && c <= '9') {
      node.rule = SuffixRule::Fixed;
      node.fixedSuffix = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      node.longForm.push_back(c);
      node.shortForm.push_back(c);
    } else {
      node.longForm.push_back(static_cast<char>(c - 'a' + 'A'));
    }
  }
  finish();
}

std::optional<int> HeaderPattern::Match(const std::vector<Mnemonic>& header) const {
  int suffix = 1;
  if (!MatchFrom(header, 0, 0, suffix)) return std::nullopt;
  return suffix;
}

bool HeaderPattern::MatchFrom(const std::vector<Mnemonic>& header, std::size_t h, std::size_t n,
                              int& suffix) const {
  if (n == m_nodes.size()) return h == header.size();
  const Node& node = m_nodes[n];
  if (h < header.size()) {
    const Mnemonic& word = header[h];
    const int given = word.suffix.value_or(1);
    const bool nameFits = word.name == node.shortForm || word.name == node.longForm;
    const bool suffixFits = node.rule == SuffixRule::Variable ||
                            (node.rule == SuffixRule::One && given == 1) ||
                            (node.rule == SuffixRule::Fixed && given == node.fixedSuffix);
    if (nameFits && suffixFits) {
      int inner = suffix;
      if (node.rule == SuffixRule::Variable) inner = given;
      if (MatchFrom(header, h + 1, n + 1, inner)) {
        suffix = inner;
        return true;
      }
    }
  }
  return node.optional && MatchFrom(header, h, n + 1, suffix);
}

}  // namespace sim
