#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/records/RecordsCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return records::RunRecordsCommand(arguments, error ? std::filesystem::path(".") : here,
                                    std::cout, std::cerr);
}
