#include "system/SpecialFolders.h"

#include <system_error>

namespace sys {
namespace {

constexpr int kFolderIdMask = 0x00FF;

struct FolderSource {
  const char* variable;
  const char* installedName;  // under <prefix>/share/q3850c
};

}  // namespace

FolderLookup SHGetFolderPath(int csidl, const Environment& environment) {
  FolderSource source{};
  switch (csidl & kFolderIdMask) {
    case CSIDL_WINDOWS: source = {"Q3850C_WINDOWS_DIR", "windows"}; break;
    case CSIDL_COMMON_DOCUMENTS: source = {"Q3850C_COMMON_DOCUMENTS", "common-documents"}; break;
    default: return {FolderStatus::InvalidFolderId, {}};
  }

  std::filesystem::path folder;
  if (auto configured = environment.Variable(source.variable); configured && !configured->empty()) {
    folder = *configured;
  } else {
    const std::filesystem::path executable = environment.ExecutablePath();
    if (executable.empty()) return {FolderStatus::Failed, {}};
    folder = executable.parent_path() / ".." / "share" / "q3850c" / source.installedName;
  }

  std::error_code error;
  folder = std::filesystem::absolute(folder, error).lexically_normal();
  if (error) return {FolderStatus::Failed, {}};
  std::string text = folder.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.size() > kMaxPathLength || text.find('\\') != std::string::npos) return {FolderStatus::Failed, {}};
  if (!std::filesystem::is_directory(folder, error)) return {FolderStatus::DoesNotExist, {}};
  return {FolderStatus::Ok, std::move(text)};
}

std::string GetWindowsDirectory(const Environment& environment) {
  FolderLookup lookup = SHGetFolderPath(CSIDL_WINDOWS, environment);
  return lookup.status == FolderStatus::Ok ? std::move(lookup.path) : std::string{};
}

}  // namespace sys
