#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sys {

// What the system layer reads from the process's surroundings: environment variables and
// the path of the running program. Handed in so that tests can give any surroundings,
// including broken ones.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nothing when it is not set.
  virtual std::optional<std::string> Variable(std::string_view name) const = 0;
  // The absolute path of the running executable; empty when it cannot be found.
  virtual std::filesystem::path ExecutablePath() const = 0;
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> Variable(std::string_view name) const override;
  std::filesystem::path ExecutablePath() const override;
};

// Another environment with some variables set over it: what a program's own options
// choose for the libraries it loads, without touching the process's variables.
class OverlaidEnvironment final : public Environment {
 public:
  OverlaidEnvironment(const Environment& base, std::map<std::string, std::string, std::less<>> overrides)
      : m_base(base), m_overrides(std::move(overrides)) {}

  std::optional<std::string> Variable(std::string_view name) const override;
  std::filesystem::path ExecutablePath() const override { return m_base.ExecutablePath(); }

 private:
  const Environment& m_base;
  std::map<std::string, std::string, std::less<>> m_overrides;
};

}  // namespace sys
