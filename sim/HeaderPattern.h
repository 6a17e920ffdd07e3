#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ScpiParser.h"

namespace sim {

// A SCPI header in the notation of instrument manuals, compiled for matching:
// upper-case letters are the short form, the whole word the long form, brackets mark
// optional nodes, a trailing digit fixes the numeric suffix and '#' lets it vary.
//
//   "[SENSe:]FREQuency:ARM[:STARt]:SOURce" matches FREQ:ARM:SOUR, SENS:FREQ:ARM:STAR:SOUR, ...
//   "CALCulate2:LIMit:STATe"               matches CALC2:LIM:STAT, not CALC:LIM:STAT
//   "INPut#:COUPling"                      matches INP:COUP (suffix 1) and INP2:COUP (2)
class HeaderPattern {
 public:
  explicit HeaderPattern(std::string_view notation);

  // The variable suffix of a matching header (1 when absent or when the pattern has
  // none), or nullopt when the header does not match.
  std::optional<int> Match(const std::vector<Mnemonic>& header) const;

 private:
  enum class SuffixRule { One, Fixed, Variable };
  struct Node {
    std::string longForm;
    std::string shortForm;
    bool optional = false;
    SuffixRule rule = SuffixRule::One;
    int fixedSuffix = 1;
  };

  bool MatchFrom(const std::vector<Mnemonic>& header, std::size_t h, std::size_t n, int& suffix) const;

  std::vector<Node> m_nodes;
};

}  // namespace sim
