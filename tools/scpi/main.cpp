#include <iostream>
#include <string>
#include <vector>

#include "ScpiOptions.h"
#include "ScpiTool.h"
#include "visa/Configuration.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  const auto options = scpi::ParseOptions(arguments, error);
  if (!options) {
    std::cerr << "q3850c-scpi: " << error << "\n\n" << scpi::UsageText();
    return scpi::kExitUsage;
  }
  if (options->help) {
    std::cout << scpi::UsageText();
    return scpi::kExitOk;
  }
  const auto library = visa::OpenConfiguredLibrary(&error);
  if (!library) {
    std::cerr << "q3850c-scpi: " << error << '\n';
    return scpi::kExitNoLibrary;
  }
  sys::RealClock clock;
  return scpi::RunTool(*options, *library, clock, std::cout, std::cerr);
}
