#pragma once

#include "system/Environment.h"

#include <map>
#include <string>

namespace sys::testing {

// Surroundings a test sets up: variables from a map (anything else unset) and a given
// executable path (empty means it cannot be found).
class FakeEnvironment final : public Environment {
 public:
  std::map<std::string, std::string, std::less<>> variables;
  std::filesystem::path executable;

  std::optional<std::string> Variable(std::string_view name) const override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
  std::filesystem::path ExecutablePath() const override { return executable; }
};

}  // namespace sys::testing
