#include "system/FileSystem.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

namespace sys {
namespace {

constexpr std::uint32_t kKeptBits =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::uint32_t ErrorForMissing(const std::filesystem::path& path, int error) {
  switch (error) {
    case ENOENT: {
      // Windows tells a missing name in an existing folder from a missing folder.
      const std::filesystem::path parent = path.parent_path();
      struct stat info {};
      const bool folderExists = parent.empty() || (::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
      return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_GEN_FAILURE;
  }
}

std::uint32_t StoredBits(const std::filesystem::path& path) {
  char text[16] = {};
  const ssize_t length = ::getxattr(path.c_str(), kAttributesXattr, text, sizeof text - 1);
  if (length <= 2 || text[0] != '0' || text[1] != 'x') return 0;
  std::uint32_t bits = 0;
  const auto [end, error] = std::from_chars(text + 2, text + length, bits, 16);
  if (error != std::errc{} || end != text + length) return 0;
  return bits & kKeptBits;
}

}  // namespace

std::filesystem::path NativePath(std::string_view windowsPath) {
  std::string native{windowsPath};
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

FileAttributesResult GetFileAttributes(const std::filesystem::path& path) {
  if (path.empty()) return {INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {INVALID_FILE_ATTRIBUTES, ErrorForMissing(path, errno)};
  std::uint32_t attributes = StoredBits(path);
  if ((info.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return {attributes, ERROR_SUCCESS};
}

std::uint32_t SetFileAttributes(const std::filesystem::path& path, std::uint32_t attributes) {
  struct stat info {};
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (::stat(path.c_str(), &info) != 0) return ErrorForMissing(path, errno);

  const std::uint32_t bits = attributes & kKeptBits;
  int result = 0;
  if (bits == 0) {
    result = ::removexattr(path.c_str(), kAttributesXattr);
    if (result != 0 && errno == ENODATA) result = 0;
  } else {
    char text[16] = {'0', 'x'};
    const auto end = std::to_chars(text + 2, text + sizeof text, bits, 16).ptr;
    result = ::setxattr(path.c_str(), kAttributesXattr, text, static_cast<std::size_t>(end - text), 0);
  }
  if (result == 0) return ERROR_SUCCESS;
  // No user attributes here (tmpfs without them, some network or FAT mounts): the marks
  // are lost, the call still succeeds.
  if (errno == ENOTSUP || errno == EPERM) return ERROR_SUCCESS;
  return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE;
}

}  // namespace sys
