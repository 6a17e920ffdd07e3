#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "system/Environment.h"

namespace bench {

// The settings of a private headless office: every Q3850C_LIBREOFFICE_* variable unset.
class NoVariables final : public sys::Environment {
 public:
  std::optional<std::string> Variable(std::string_view) const override { return std::nullopt; }
  std::filesystem::path ExecutablePath() const override { return {}; }
};

}  // namespace bench
