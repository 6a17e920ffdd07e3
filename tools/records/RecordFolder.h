#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace records {

// A record named on the command line: a number 1 to 10 (a file of the folder) or the path
// of a file. Nothing for a number outside 1..10 or an empty text.
std::optional<std::filesystem::path> ResolveRecordArgument(const std::string& argument,
                                                           const std::filesystem::path& folder);

}  // namespace records
