#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontpanel::records {

// Records live in one folder, found from the working directory: the working directory
// itself when its path contains "DB" (capital letters), else its subfolder "DB". The
// folder is never created by the program; the user (or the installation) provides it.

// The ten record numbers every list walks, in this order.
inline constexpr int kFirstRecord = 1;
inline constexpr int kLastRecord = 10;

inline constexpr std::string_view kFolderMissingText = "Database working folder not found.";

// The record folder of a working directory, by the rule above.
std::string RecordFolderFor(std::string_view workingDirectory);

// The record folder of the current working directory, without changing it.
std::string RecordFolderPath();

// Makes `folder` the working directory; false when it cannot be entered (missing).
bool EnterRecordFolder(const std::string& folder);

// ResolveRecordFolder: the record folder of the working directory, made the working
// directory, so that later calls give the same path. Nothing when it is missing.
std::optional<std::string> ResolveRecordFolder();

// The file of record n in a folder: "<folder>/DBfile_DB<n>.mdb".
std::string RecordFilePath(std::string_view folder, int n);

// A regular file is at `path` (a folder of that name is not a record).
bool RecordFileExists(const std::string& path);

}  // namespace frontpanel::records
