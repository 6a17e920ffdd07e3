#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace records {

inline constexpr int kFirstRecord = 1;
inline constexpr int kLastRecord = 10;

// The record folder for a working directory, by the front panel's rule: the directory
// itself when its path contains "DB" (capitals), otherwise its subfolder "DB".
std::filesystem::path RecordFolderFor(const std::filesystem::path& workingDirectory);

// "DBfile_DB<n>.mdb" in the folder.
std::filesystem::path RecordFilePath(const std::filesystem::path& folder, int number);

// A record named on the command line: a number 1 to 10 (a file of the folder) or the path
// of a file. Nothing for a number outside 1..10 or an empty text.
std::optional<std::filesystem::path> ResolveRecordArgument(const std::string& argument,
                                                           const std::filesystem::path& folder);

}  // namespace records
