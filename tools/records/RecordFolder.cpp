#include "tools/records/RecordFolder.h"

#include <algorithm>

#include "frontpanel/records/RecordFolder.h"

namespace records {

namespace fp = frontpanel::records;

std::optional<std::filesystem::path> ResolveRecordArgument(const std::string& argument,
                                                           const std::filesystem::path& folder) {
  if (argument.empty()) return std::nullopt;
  const bool digits = argument.size() <= 2 && std::all_of(argument.begin(), argument.end(), [](char c) {
                        return c >= '0' && c <= '9';
                      });
  if (!digits) return std::filesystem::path(argument);
  const int number = std::stoi(argument);
  if (number < fp::kFirstRecord || number > fp::kLastRecord) return std::nullopt;
  return fp::RecordFilePath(folder.string(), number);
}

}  // namespace records
