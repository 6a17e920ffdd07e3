#pragma once

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LibreOffice.h"
#include "ProgramFixture.h"

namespace meterbus::testing {

using CsvSheet = testsupport::LibreOffice::CsvSheet;

// `meterbus log` on the simulated counters, with what the counter heard and the saved
// workbook as headless LibreOffice reads it.
class LogProgramTest : public ProgramTest {
 protected:
  LogProgramTest() {
    environment["Q3850C_OFFICE_PROFILE"] = (folder.Path() / "office").string();
    environment["Q3850C_SIM_LOG"] = SimLog().string();
  }

  std::filesystem::path Workbook() const { return folder.Path() / workbookName; }
  std::filesystem::path SimLog() const { return folder.Path() / "sim.log"; }

  ProgramResult Log(std::vector<std::string> options) const {
    options.insert(options.begin(), {"log", "--resource", kGpibCounter, "--out", Workbook().string()});
    return Meterbus(options);
  }

  // The messages a counter received from the run's function query on.
  std::vector<std::string> RunCommands() const {
    std::vector<std::string> commands;
    std::istringstream lines(ReadFile(SimLog()));
    std::string line;
    while (std::getline(lines, line)) {
      const std::string message = line.substr(line.find('\t') + 1);
      if (message == "func?") commands.clear();
      commands.push_back(message);
    }
    return commands;
  }

  CsvSheet Sheet(const std::string& name = "Sheet1") {
    const auto sheets = office.SheetsAsCsv(Workbook(), folder.Path() / "csv");
    const auto found = sheets.find(name);
    if (found == sheets.end()) throw std::runtime_error("LibreOffice found no sheet " + name);
    return found->second;
  }

  static std::string CellOf(const CsvSheet& sheet, std::size_t row, std::size_t column) {
    if (row - 1 >= sheet.size() || column - 1 >= sheet[row - 1].size()) return {};
    return sheet[row - 1][column - 1];
  }

  std::string workbookName = "run.xlsx";
  testsupport::LibreOffice office;
};


// A figure of the run's summary ("Mean: 10.0001").
inline double Field(const std::string& output, const std::string& label) {
  const auto at = output.find(label + ": ");
  if (at == std::string::npos) throw std::runtime_error("no " + label + " in the output");
  return std::stod(output.substr(at + label.size() + 2));
}

}  // namespace meterbus::testing
