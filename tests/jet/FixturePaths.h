#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace jettest {

// Folder of the real Jet 4.0 files written by the original engine (read-only).
std::filesystem::path FixtureDir();
std::filesystem::path Fixture(const std::string& name);
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

// A private folder for files a test writes, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace jettest
