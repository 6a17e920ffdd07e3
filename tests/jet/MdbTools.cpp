/*
 * Runs a program, giving its output only when it exits with 0, and splits CSV text into rows in
 * one pass, keeping nulls apart from empty strings.
 */
#include "MdbTools.h"

#include <utility>

#include "ExternalTool.h"

namespace jettest {

std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
  ToolResult result = RunTool(argv);
  if (result.exitCode != 0) return std::nullopt;
  return std::move(result.output);
}

std::vector<CsvRow> ParseCsv(const std::string& text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvField field;
  field.null = true;
  bool quoted = false;
  bool inQuotes = false;
  auto endField = [&] {
    // Here quoted means that quotes or any character were seen: in 5,,"" the fields are the value
    // 5, a null and an empty string.
    field.null = !quoted;
    row.push_back(field);
    field = CsvField{};
    quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.text.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        field.text.push_back(c);
      }
    } else if (c == '"') {
      inQuotes = true;
      quoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\n') {
      endField();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c != '\r') {
      field.text.push_back(c);
      quoted = true;  // an unquoted number or date: a value, not a null
    }
  }
  // Keeps a last line that lacks its newline; after a final newline both tests fail, so no extra
  // row appears.
  if (!row.empty() || quoted) {
    endField();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace jettest
