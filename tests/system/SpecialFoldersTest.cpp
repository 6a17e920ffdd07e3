/*
 * Checks folder and locale lookup against a FakeEnvironment, so that results come from the
 * variables and executable path a test sets, not from the machine's own. Folders that have to
 * exist are made under a TempFolder, because the lookup checks the real file system. The table
 * tests build a new environment for each row, so a variable set for one case cannot leak into the
 * next.
 */
#include "system/Locale.h"
#include "system/SpecialFolders.h"
#include "system/testing/FakeEnvironment.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

using sys::FolderStatus;
using sys::testing::FakeEnvironment;
using sys::testing::TempFolder;
using sys::testing::WriteBytes;

TEST(SpecialFolders, VariableWinsOverTheInstalledDefault) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "configured");
  // The installed default is derived from the executable: bin/Q3850C_AP leads to
  // share/q3850c/windows beside bin.
  std::filesystem::create_directories(folder.Path() / "share" / "q3850c" / "windows");
  FakeEnvironment environment;
  environment.executable = folder.Path() / "bin" / "Q3850C_AP";
  // Joining with "" ends the path in a separator, which the lookup has to strip.
  environment.variables["Q3850C_COMMON_DOCUMENTS"] = (folder.Path() / "configured" / "").string();

  const auto documents = sys::SHGetFolderPath(0x802E, environment);  // CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE
  EXPECT_EQ(documents.status, FolderStatus::Ok);
  EXPECT_EQ(documents.path, (folder.Path() / "configured").string());  // no trailing separator

  EXPECT_EQ(sys::GetWindowsDirectory(environment), (folder.Path() / "share" / "q3850c" / "windows").string());
  environment.variables["Q3850C_WINDOWS_DIR"] = "";  // empty counts as unset
  EXPECT_EQ(sys::GetWindowsDirectory(environment), (folder.Path() / "share" / "q3850c" / "windows").string());
}

TEST(SpecialFolders, FailureModes) {
  TempFolder folder;
  WriteBytes(folder.Path() / "plain-file", "x");
  // The slash makes this kMaxPathLength + 1 characters, one more than the longest path accepted.
  const std::string tooLong = "/" + std::string(sys::kMaxPathLength, 'a');
  // On POSIX a backslash is an ordinary character, so this is one existing folder. Its Failed
  // status therefore comes from the character, not from a missing folder.
  std::filesystem::create_directories(folder.Path() / "back\\slash");

  struct Case {
    const char* name;
    int csidl;
    std::optional<std::string> variable;
    std::filesystem::path executable;
    FolderStatus expected;
  };
  // Without an executable there is nowhere to look for a default, hence Failed. With one, a
  // default path can be formed but is absent here, hence DoesNotExist.
  const Case cases[] = {
      {"unset_and_no_executable", sys::CSIDL_WINDOWS, std::nullopt, {}, FolderStatus::Failed},
      {"unset_and_nothing_installed", sys::CSIDL_WINDOWS, std::nullopt, folder.Path() / "bin" / "x",
       FolderStatus::DoesNotExist},
      {"missing_folder", sys::CSIDL_WINDOWS, (folder.Path() / "absent").string(), {}, FolderStatus::DoesNotExist},
      {"not_a_directory", sys::CSIDL_WINDOWS, (folder.Path() / "plain-file").string(), {}, FolderStatus::DoesNotExist},
      {"path_too_long", sys::CSIDL_WINDOWS, tooLong, {}, FolderStatus::Failed},
      {"backslash_in_folder", sys::CSIDL_WINDOWS, (folder.Path() / "back\\slash").string(), {}, FolderStatus::Failed},
      {"unknown_folder_id", 0x0005, folder.Path().string(), {}, FolderStatus::InvalidFolderId},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    environment.executable = c.executable;
    if (c.variable) environment.variables["Q3850C_WINDOWS_DIR"] = *c.variable;
    const auto lookup = sys::SHGetFolderPath(c.csidl, environment);
    EXPECT_EQ(lookup.status, c.expected) << c.name;
    EXPECT_EQ(lookup.path, "") << c.name;
    // GetWindowsDirectory returns no status, so each failure shows as an empty string. The
    // unknown-id row is left out because its variable names a folder that exists.
    if (c.csidl == sys::CSIDL_WINDOWS) {
      EXPECT_EQ(sys::GetWindowsDirectory(environment), "") << c.name;
    }
  }
}

TEST(SpecialFolders, LongestPathThatFitsIsAccepted) {
  TempFolder folder;
  std::string path = folder.Path().string() + "/";
  // Fills the path to exactly kMaxPathLength: a prefix of 30 characters would get kMaxPathLength -
  // 30 letters.
  path += std::string(sys::kMaxPathLength - path.size(), 'd');
  ASSERT_TRUE(std::filesystem::create_directory(path));
  FakeEnvironment environment;
  environment.variables["Q3850C_WINDOWS_DIR"] = path;
  EXPECT_EQ(sys::GetWindowsDirectory(environment), path);
}

TEST(SystemLocale, LcidFromThePosixLocale) {
  struct Case {
    std::map<std::string, std::string, std::less<>> variables;
    std::uint32_t expected;
  };
  // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty value is passed over. The
  // first value found decides even if it is not Chinese: de_DE gives 1033 although LANG is zh_CN.
  // Encoding and modifier suffixes do not matter.
  const Case cases[] = {
      {{{"LANG", "zh_TW.UTF-8"}}, 1028},
      {{{"LANG", "zh_HK.Big5"}}, 1028},
      {{{"LANG", "zh_CN.GB18030"}}, 2052},
      {{{"LANG", "zh_SG"}}, 2052},
      {{{"LANG", "en_US.UTF-8"}}, 1033},
      {{{"LANG", "zh_MO.UTF-8"}}, 1033},
      {{{"LANG", "zh"}}, 1033},
      {{{"LANG", "C"}}, 1033},
      {{}, 1033},
      {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US"}}, 2052},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_TW.UTF-8@latin"}, {"LANG", "zh_CN"}}, 1028},
      {{{"LC_MESSAGES", "de_DE"}, {"LANG", "zh_CN"}}, 1033},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    environment.variables = c.variables;
    EXPECT_EQ(sys::GetSystemDefaultLCID(environment), c.expected)
        << (c.variables.empty() ? std::string{"(none)"} : c.variables.begin()->second);
  }
}

}  // namespace
