// Feeds any bytes to the INI reader and writer. Input: section \x01 key \x01 value \x01
// file bytes; without three separators the whole input is the file.
//
// Checked on every input, beyond not crashing:
// - parsing and writing back unchanged gives the very same bytes;
// - the quick lookup on the bytes finds what the parsed document finds;
// - a write that is accepted reads back as written (for values without blanks or quotes
//   at their ends, which reading trims as Windows does).
#include "system/IniDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view NextField(std::string_view& input) {
  const auto separator = input.find('\x01');
  const std::string_view field = input.substr(0, separator);
  input.remove_prefix(separator == std::string_view::npos ? input.size() : separator + 1);
  return field;
}

bool ReadsBackExactly(std::string_view value) {
  if (value.empty()) return true;
  const auto trimmedOrQuoted = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  return !trimmedOrQuoted(value.front()) && !trimmedOrQuoted(value.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input{reinterpret_cast<const char*>(data), size};
  const bool hasEdit = std::count(input.begin(), input.end(), '\x01') >= 3;
  std::string_view section, key, value;
  if (hasEdit) {
    section = NextField(input);
    key = NextField(input);
    value = NextField(input);
  }

  sys::IniDocument document = sys::IniDocument::Parse(input);
  if (document.Serialize() != input) std::abort();
  if (sys::IniDocument::Lookup(input, section, key) != document.Find(section, key)) std::abort();

  if (hasEdit && !document.Set(section, key, value)) {
    const auto reread = sys::IniDocument::Parse(document.Serialize());
    const auto found = reread.Find(section, key);
    if (!found) std::abort();
    if (ReadsBackExactly(value) && *found != value) std::abort();
  }
  return 0;
}
