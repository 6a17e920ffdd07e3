#include "system/Environment.h"

#include <cstdlib>
#include <system_error>

namespace sys {

std::optional<std::string> ProcessEnvironment::Variable(std::string_view name) const {
  const char* value = std::getenv(std::string{name}.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string{value};
}

std::filesystem::path ProcessEnvironment::ExecutablePath() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

std::optional<std::string> OverlaidEnvironment::Variable(std::string_view name) const {
  if (const auto found = m_overrides.find(name); found != m_overrides.end()) return found->second;
  return m_base.Variable(name);
}

}  // namespace sys
