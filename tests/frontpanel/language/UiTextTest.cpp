// The caption lookup: key spelling, the current language's section, the English default
// for whatever is missing, and the same texts from a legacy Big5 / GBK file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "LanguageTestSupport.h"
#include "frontpanel/controls/UiText.h"

namespace frontpanel::controls {
namespace {

using language::testing::ProfileScope;

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("q3850c-uitext-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_path / name, std::ios::binary) << bytes;
    return m_path / name;
  }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

TEST(UiTextTest, KeysAreWrittenWithAtLeastThreeDigits) {
  EXPECT_EQ(UiTextKey(3), "003");
  EXPECT_EQ(UiTextKey(52), "052");
  EXPECT_EQ(UiTextKey(651), "651");
  EXPECT_EQ(UiTextKey(1000), "1000");
}

TEST(UiTextTest, ReadsTheCurrentLanguagesSectionAndFallsBackToTheDefault) {
  TempFolder folder;
  const auto file = folder.Write("CTR_TOOL.ini",
                                 "[English(U.S)]\n003=Okay\n\n[Chinese(Simplify)]\n003=确定\n501=设备\n3=wrong\n000=zero\n");
  struct Case {
    std::filesystem::path profile;
    const char* language;
    int key;
    const char* expected;
  };
  const std::filesystem::path missing = folder.Path() / "missing.ini";
  for (const Case& c : {
           Case{file, kLanguageEnglish, 3, "Okay"},
           Case{file, kLanguageSimplified, 3, "确定"},           // "003", not "3"
           Case{file, kLanguageSimplified, 501, "设备"},
           Case{file, kLanguageSimplified, 502, "Division"},     // key missing
           Case{file, kLanguageTraditional, 3, "OK"},             // section missing
           Case{file, kLanguageSimplified, 0, "OK"},              // key 0 is never looked up
           Case{missing, kLanguageSimplified, 3, "OK"},           // file missing
           Case{{}, kLanguageSimplified, 3, "OK"},                // no profile file set
       }) {
    const char* defaultText = c.key == 502 ? "Division" : c.key == 501 ? "Devices and Interfaces" : "OK";
    const ProfileScope scope(c.profile, c.language);
    EXPECT_EQ(LoadUiText(c.key, defaultText), c.expected) << c.language << " " << c.key << " " << c.profile;
  }
}

TEST(UiTextTest, AnotherSectionCanBeReadWhateverTheCurrentLanguage) {
  TempFolder folder;
  const ProfileScope scope(folder.Write("CTR_TOOL.ini", "[Chinese(Traditional)]\n691=說明\n"), kLanguageEnglish);
  EXPECT_EQ(LoadUiTextIn(kLanguageTraditional, 691, "Help"), "說明");
  EXPECT_EQ(LoadUiText(691, "Help"), "Help");
}

// The keys of a section of the shipped file, in file order.
std::vector<std::string> KeysOf(const std::string& text, const std::string& section) {
  std::vector<std::string> keys;
  std::istringstream lines(text);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

// Runs iconv on a file; false when it fails.
bool Convert(const std::filesystem::path& from, const std::filesystem::path& to, const char* encoding) {
  const std::string command = "iconv -f UTF-8 -t " + std::string(encoding) + " '" + from.string() + "' > '" +
                              to.string() + "'";
  return std::system(command.c_str()) == 0;
}

TEST(UiTextTest, ABig5AndGbkCopyOfTheShippedFileReadsTheSameTexts) {
  // A file from a Windows installation: each Chinese section in its own code page.
  std::ifstream in(language::testing::ShippedLanguageFile(), std::ios::binary);
  const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto traditionalAt = shipped.find("[Chinese(Traditional)]");
  const auto simplifiedAt = shipped.find("[Chinese(Simplify)]");
  ASSERT_NE(traditionalAt, std::string::npos);
  ASSERT_NE(simplifiedAt, std::string::npos);
  ASSERT_LT(traditionalAt, simplifiedAt);

  TempFolder folder;
  const auto traditional = folder.Write("traditional.txt", shipped.substr(traditionalAt, simplifiedAt - traditionalAt));
  const auto simplified = folder.Write("simplified.txt", shipped.substr(simplifiedAt));
  ASSERT_TRUE(Convert(traditional, folder.Path() / "traditional.big5", "BIG5"));
  ASSERT_TRUE(Convert(simplified, folder.Path() / "simplified.gbk", "GBK"));
  const auto readAll = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  };
  const std::string legacy = shipped.substr(0, traditionalAt) + readAll(folder.Path() / "traditional.big5") +
                             readAll(folder.Path() / "simplified.gbk");
  ASSERT_NE(legacy, shipped);  // the Chinese texts are no longer UTF-8
  const auto legacyFile = folder.Write("legacy.ini", legacy);
  const auto utf8File = folder.Write("utf8.ini", shipped);

  for (const char* language : {kLanguageEnglish, kLanguageTraditional, kLanguageSimplified}) {
    const std::vector<std::string> keys = KeysOf(shipped, language);
    ASSERT_FALSE(keys.empty()) << language;
    for (const std::string& key : keys) {
      const int number = std::stoi(key);
      std::string fromUtf8;
      {
        const ProfileScope scope(utf8File, language);
        fromUtf8 = LoadUiText(number, "(missing)");
      }
      const ProfileScope scope(legacyFile, language);
      EXPECT_EQ(LoadUiText(number, "(missing)"), fromUtf8) << language << " " << key;
      EXPECT_NE(fromUtf8, "(missing)") << language << " " << key;
    }
  }
}

}  // namespace
}  // namespace frontpanel::controls
