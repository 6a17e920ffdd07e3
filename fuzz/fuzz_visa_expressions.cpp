// Find expressions and resource names come from users and from vendor libraries: any text
// must give a parse result or a refusal, never a crash or a runaway match.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "visa/FindExpression.h"
#include "visa/ResourceName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line is an expression, the rest a resource name to match it against.
  const std::size_t split = text.find('\n');
  const std::string_view expression = text.substr(0, split);
  const std::string name(split == std::string_view::npos ? text : text.substr(split + 1));

  if (const auto parsed = visa::ParseResourceName(name)) {
    const std::string canonical = parsed->Canonical();
    const auto again = visa::ParseResourceName(canonical);
    if (!again || again->Canonical() != canonical) {
      __builtin_trap();  // the canonical spelling must parse back to itself
    }
  }
  if (const auto compiled = visa::FindExpression::Parse(expression)) {
    (void)compiled->Matches(name);
  }
  return 0;
}
