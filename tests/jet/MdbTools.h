#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jettest {

// Runs a program with a fixed argument vector (no shell) and returns what it wrote to
// standard output, or nothing when it could not be started or did not exit with 0.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv);

// One CSV field as mdb-export writes it: unquoted empty is a null, quoted is a value.
struct CsvField {
  bool null = false;
  std::string text;
};
using CsvRow = std::vector<CsvField>;

// Splits CSV text (comma-separated, fields optionally quoted with "" for a quote, line
// breaks allowed inside quotes) into rows.
std::vector<CsvRow> ParseCsv(const std::string& text);

}  // namespace jettest
