/*
 * Works out where the record files live and what they are called, and makes that folder the
 * working directory. File system errors come back as empty or false results instead of exceptions.
 */
#include "frontpanel/records/RecordFolder.h"

#include <filesystem>
#include <system_error>

namespace frontpanel::records {

namespace fs = std::filesystem;

std::string RecordFolderFor(std::string_view workingDirectory) {
  std::string folder(workingDirectory);
  // The whole path is searched, not just its last part. From inside "/data/DB" the folder is
  // therefore returned unchanged, not as "/data/DB/DB".
  if (folder.find("DB") != std::string::npos) return folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "DB";
}

std::string RecordFolderPath() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  // An unreadable working directory counts as empty, which gives "/DB".
  return RecordFolderFor(error ? std::string() : current.string());
}

bool EnterRecordFolder(const std::string& folder) {
  std::error_code error;
  fs::current_path(folder, error);
  return !error;
}

std::optional<std::string> ResolveRecordFolder() {
  const std::string folder = RecordFolderPath();
  if (!EnterRecordFolder(folder)) return std::nullopt;
  return folder;
}

std::string RecordFilePath(std::string_view folder, int n) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + "DBfile_DB" + std::to_string(n) + ".mdb";
}

bool RecordFileExists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace frontpanel::records
