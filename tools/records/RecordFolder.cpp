#include "tools/records/RecordFolder.h"

#include <algorithm>

namespace records {

std::filesystem::path RecordFolderFor(const std::filesystem::path& workingDirectory) {
  if (workingDirectory.string().find("DB") != std::string::npos) return workingDirectory;
  return workingDirectory / "DB";
}

std::filesystem::path RecordFilePath(const std::filesystem::path& folder, int number) {
  return folder / ("DBfile_DB" + std::to_string(number) + ".mdb");
}

std::optional<std::filesystem::path> ResolveRecordArgument(const std::string& argument,
                                                           const std::filesystem::path& folder) {
  if (argument.empty()) return std::nullopt;
  const bool digits = argument.size() <= 2 && std::all_of(argument.begin(), argument.end(), [](char c) {
                        return c >= '0' && c <= '9';
                      });
  if (!digits) return std::filesystem::path(argument);
  const int number = std::stoi(argument);
  if (number < kFirstRecord || number > kLastRecord) return std::nullopt;
  return RecordFilePath(folder, number);
}

}  // namespace records
