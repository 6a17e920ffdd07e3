/*
 * Finds the real database files under the folder named by Q3850C_SOURCE_DIR, reads files whole as
 * bytes, and ties a scratch folder to the lifetime of a TempDir.
 */
#include "FixturePaths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace jettest {

std::filesystem::path FixtureDir() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  if (root == nullptr) throw std::runtime_error("Q3850C_SOURCE_DIR is not set");
  return std::filesystem::path(root) / ".." / "shared" / "fixtures" / "jet4";
}

std::filesystem::path Fixture(const std::string& name) { return FixtureDir() / name; }

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "jettest-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, so pattern names the real folder only after
  // this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // With an error_code a failed removal is not thrown, since an exception leaving a destructor
  // would terminate the program.
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace jettest
