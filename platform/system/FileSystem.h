#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace sys {

// Windows error codes the callers compare with.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr std::uint32_t ERROR_GEN_FAILURE = 31;

// File attribute bits, as Windows numbers them.
inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The extended attribute that keeps the Windows attribute bits of a file, as text
// ("0x6" for hidden and system). Linux has no such bits; the attribute carries them
// where the file system allows user attributes and is simply absent elsewhere.
inline constexpr const char* kAttributesXattr = "user.q3850c.attributes";

// Turns a path built the Windows way ("%s\\CTR_TOOL.ini" on a folder) into a native one
// by making every backslash a separator; the rest is kept, so callers keep their formats.
std::filesystem::path NativePath(std::string_view windowsPath);

struct FileAttributesResult {
  std::uint32_t attributes = INVALID_FILE_ATTRIBUTES;
  std::uint32_t error = ERROR_SUCCESS;  // GetLastError after a failure
};

// GetFileAttributes: the attribute bits of a file or folder, or INVALID_FILE_ATTRIBUTES
// with the error a Windows program would see: ERROR_FILE_NOT_FOUND when the folder exists
// but the name does not, ERROR_PATH_NOT_FOUND when the folder is missing (or a part of
// the path is not a folder), ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE.
FileAttributesResult GetFileAttributes(const std::filesystem::path& path);

// SetFileAttributes: keeps READONLY, HIDDEN, SYSTEM and ARCHIVE (FILE_ATTRIBUTE_NORMAL or
// 0 clears them). Returns ERROR_SUCCESS, or the error of GetFileAttributes when the file is
// not there. A file system without user extended attributes drops the bits without
// failing the call: the programs only mark files, they never depend on the marks.
std::uint32_t SetFileAttributes(const std::filesystem::path& path, std::uint32_t attributes);

}  // namespace sys
