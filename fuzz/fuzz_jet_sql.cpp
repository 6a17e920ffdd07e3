// The SQL parser on arbitrary statements: it must either give a statement or throw
// SqlError, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jet/sql/Parser.h"
#include "jet/sql/SqlError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view statement(reinterpret_cast<const char*>(data), size);
  try {
    const jet::sql::SelectStatement parsed = jet::sql::Parse(statement);
    if (parsed.tables.empty() || parsed.tables.size() > 2) __builtin_trap();
    if (!parsed.selectAll && parsed.items.empty()) __builtin_trap();
  } catch (const jet::sql::SqlError&) {
  }
  return 0;
}
