#include "system/FileSystem.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>

namespace {

using sys::testing::TempFolder;
using sys::testing::WriteBytes;

TEST(NativePath, BackslashesBecomeSeparators) {
  EXPECT_EQ(sys::NativePath("/opt/q3850c/windows\\CTR_TOOL.ini"), "/opt/q3850c/windows/CTR_TOOL.ini");
  EXPECT_EQ(sys::NativePath("/srv/docs\\Zorvelin\\Counter\\Q3850C\\CTR_TOOL.ini"),
            "/srv/docs/Zorvelin/Counter/Q3850C/CTR_TOOL.ini");
  EXPECT_EQ(sys::NativePath("/home/u/DB\\DBfile_DB10.mdb"), "/home/u/DB/DBfile_DB10.mdb");
}

TEST(FileAttributes, ErrorsAsAWindowsProgramSeesThem) {
  TempFolder folder;
  WriteBytes(folder.Path() / "file", "x");
  struct Case {
    std::filesystem::path path;
    std::uint32_t error;
  };
  const Case cases[] = {
      {folder.Path() / "CTR_TOOL.ini", sys::ERROR_FILE_NOT_FOUND},
      {folder.Path() / "missing-folder" / "CTR_TOOL.ini", sys::ERROR_PATH_NOT_FOUND},
      {folder.Path() / "file" / "CTR_TOOL.ini", sys::ERROR_PATH_NOT_FOUND},
      {"", sys::ERROR_PATH_NOT_FOUND},
      {folder.Path() / std::string(300, 'n'), sys::ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& c : cases) {
    const auto result = sys::GetFileAttributes(c.path);
    EXPECT_EQ(result.attributes, sys::INVALID_FILE_ATTRIBUTES) << c.path;
    EXPECT_EQ(result.error, c.error) << c.path;
  }
}

TEST(FileAttributes, HiddenAndSystemAreKeptWhereTheFileSystemCan) {
  TempFolder folder;
  const auto file = folder.Path() / "DBfile_DB1.mdb";
  WriteBytes(file, "x");
  EXPECT_EQ(sys::GetFileAttributes(file).attributes, sys::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(sys::GetFileAttributes(folder.Path()).attributes, sys::FILE_ATTRIBUTE_DIRECTORY);

  ASSERT_EQ(sys::SetFileAttributes(file, sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM), sys::ERROR_SUCCESS);
  char probe[8];
  if (::getxattr(file.c_str(), sys::kAttributesXattr, probe, sizeof probe) < 0 && errno == ENOTSUP) {
    GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
  }
  EXPECT_EQ(sys::GetFileAttributes(file).attributes, sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM);

  ASSERT_EQ(sys::SetFileAttributes(file, sys::FILE_ATTRIBUTE_NORMAL), sys::ERROR_SUCCESS);
  EXPECT_EQ(sys::GetFileAttributes(file).attributes, sys::FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(sys::SetFileAttributes(file, sys::FILE_ATTRIBUTE_NORMAL), sys::ERROR_SUCCESS);  // nothing to clear

  // A damaged or foreign attribute value reads as no bits at all.
  ASSERT_EQ(::setxattr(file.c_str(), sys::kAttributesXattr, "0xZZ", 4, 0), 0);
  EXPECT_EQ(sys::GetFileAttributes(file).attributes, sys::FILE_ATTRIBUTE_NORMAL);
}

TEST(FileAttributes, SettingOnAMissingFileFails) {
  TempFolder folder;
  EXPECT_EQ(sys::SetFileAttributes(folder.Path() / "absent", sys::FILE_ATTRIBUTE_HIDDEN), sys::ERROR_FILE_NOT_FOUND);
}

}  // namespace
