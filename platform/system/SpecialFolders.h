#pragma once

#include "system/Environment.h"

#include <string>

namespace sys {

// Shell folder ids (CSIDL) the programs ask for, with the create flag they may add.
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;

// Longest path the programs' 260-character buffers hold (MAX_PATH less the NUL).
inline constexpr std::size_t kMaxPathLength = 259;

// The answers of the shell's folder lookup that the callers tell apart.
enum class FolderStatus {
  Ok,              // S_OK
  DoesNotExist,    // S_FALSE: the id is valid but the folder is not there
  InvalidFolderId, // E_INVALIDARG
  Failed,          // any other failure: no folder configured, or the path is unusable
};

struct FolderLookup {
  FolderStatus status = FolderStatus::Failed;
  std::string path;  // native absolute path, set only with FolderStatus::Ok
};

// The two special folders, each taken from an environment variable when it is set and
// not empty, else from the installed default beside the programs:
//
//   Windows directory (front panel profile)   Q3850C_WINDOWS_DIR
//       default <executable's folder>/../share/q3850c/windows
//   all-users documents (server settings)     Q3850C_COMMON_DOCUMENTS
//       default <executable's folder>/../share/q3850c/common-documents
//
// A folder is usable when it is an existing directory whose absolute path fits in
// kMaxPathLength characters and holds no backslash (callers append backslash paths that
// NativePath turns into separators, so a backslash in a folder name would be split).
// The folder is never created, even with CSIDL_FLAG_CREATE: a new empty folder would not
// hold the installed files the callers look for.
FolderLookup SHGetFolderPath(int csidl, const Environment& environment);

// GetWindowsDirectory: the Windows directory, or empty when it is not usable.
std::string GetWindowsDirectory(const Environment& environment);

}  // namespace sys
