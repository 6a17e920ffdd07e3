/*
 * Gives tests a scratch folder that lives as long as its object, and helpers that write and read
 * whole files without newline translation.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sys::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in place, so it needs a writable string, and m_path is set only
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "q3850c-system-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error{"mkdtemp failed"};
    m_path = pattern;
  }
  ~TempFolder() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // A copy's destructor would delete the folder while the original still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream stream{file, std::ios::binary | std::ios::trunc};
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failure here returns from this helper only; the calling test goes on.
  ASSERT_TRUE(stream.good()) << file;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream stream{file, std::ios::binary};
  return {std::istreambuf_iterator<char>{stream}, std::istreambuf_iterator<char>{}};
}

}  // namespace sys::testing
