// The shipped text file: three sections with one key set, every key the front panel
// reads, and an English section that says what the program's defaults say.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "frontpanel/language/ApplyLanguage.h"
#include "system/CodePage.h"
#include "system/IniDocument.h"

namespace frontpanel::language {
namespace {

struct Section {
  std::string name;
  std::vector<std::string> keys;
};

class ShippedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(testing::ShippedLanguageFile(), std::ios::binary);
    ASSERT_TRUE(in) << testing::ShippedLanguageFile();
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::istringstream lines(m_bytes);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.starts_with('[') && line.ends_with(']')) {
        m_sections.push_back({line.substr(1, line.size() - 2), {}});
      } else if (!m_sections.empty() && line.find('=') != std::string::npos) {
        m_sections.back().keys.push_back(line.substr(0, line.find('=')));
      }
    }
  }

  std::string Value(std::string_view section, int key) const {
    return sys::IniDocument::Parse(m_bytes).Find(section, controls::UiTextKey(key)).value_or("(missing)");
  }

  std::string m_bytes;
  std::vector<Section> m_sections;
};

TEST_F(ShippedFile, IsUtf8WithTheThreeLanguagesAndOneKeySet) {
  EXPECT_TRUE(sys::IsValidUtf8(m_bytes));
  EXPECT_FALSE(m_bytes.starts_with("\xEF\xBB\xBF"));
  ASSERT_EQ(m_sections.size(), 3U);
  EXPECT_EQ(m_sections[0].name, kLanguageEnglish);
  EXPECT_EQ(m_sections[1].name, kLanguageTraditional);
  EXPECT_EQ(m_sections[2].name, kLanguageSimplified);
  for (const Section& section : m_sections) {
    EXPECT_EQ(section.keys, m_sections[0].keys) << section.name;
    const std::set<std::string> unique(section.keys.begin(), section.keys.end());
    EXPECT_EQ(unique.size(), section.keys.size()) << section.name << " repeats a key";
  }
}

TEST_F(ShippedFile, HoldsEveryKeyOfThePanelAndItsDialogs) {
  std::vector<int> keys;
  for (const controls::UiString& text : PanelTexts()) keys.push_back(text.key);
  // The About box, the record settings, viewer and chart, the input messages, the
  // console and the start without a counter.
  for (int key : {3, 551, 552, 652, 701, 702, 703, 704, 1000}) keys.push_back(key);
  for (int key = 711; key <= 731; ++key) keys.push_back(key);
  for (int key = 741; key <= 755; ++key) {
    if (key != 746) keys.push_back(key);
  }
  for (int key = 766; key <= 777; ++key) {
    if (key != 770) keys.push_back(key);
  }
  for (const Section& section : m_sections) {
    for (int key : keys) {
      EXPECT_NE(std::ranges::find(section.keys, controls::UiTextKey(key)), section.keys.end())
          << section.name << " lacks " << key;
    }
  }
}

TEST_F(ShippedFile, TheEnglishSectionSaysWhatTheDefaultsSay) {
  // A key read at several places has one text for all of them, which is the default of
  // one place, blanks at the front aside: 514 is "Slope" and "Slop", 581 " Freq" and "Freq".
  std::map<int, std::set<std::string>> defaults;
  for (const controls::UiString& text : PanelTexts()) {
    std::string_view trimmed = text.text;
    trimmed.remove_prefix(std::min(trimmed.find_first_not_of(' '), trimmed.size()));
    defaults[text.key].insert(std::string(text.text));
    defaults[text.key].insert(std::string(trimmed));
  }
  for (const auto& [key, texts] : defaults) {
    EXPECT_TRUE(texts.contains(Value(kLanguageEnglish, key))) << key << ": " << Value(kLanguageEnglish, key);
  }
  EXPECT_EQ(Value(kLanguageEnglish, 3), "OK");
  EXPECT_EQ(Value(kLanguageEnglish, 518), "  x10 Atten");  // quoted: the blanks are part of it
  EXPECT_EQ(Value(kLanguageEnglish, 752), "");
  // Plain ASCII, so that the section can also be written in the English code page.
  EXPECT_EQ(Value(kLanguageEnglish, 745), "Data Quantity :");
}

TEST_F(ShippedFile, TheChineseSectionsAreTranslated) {
  // Spot checks of the usage each section follows.
  EXPECT_EQ(Value(kLanguageTraditional, 691), "說明");
  EXPECT_EQ(Value(kLanguageSimplified, 691), "帮助");
  EXPECT_EQ(Value(kLanguageTraditional, 682), "指令控制");
  EXPECT_EQ(Value(kLanguageSimplified, 682), "命令控制");
  EXPECT_EQ(Value(kLanguageTraditional, 725), "搜尋");
  EXPECT_EQ(Value(kLanguageSimplified, 725), "搜索");
  // A text that needs words is not left in English.
  for (const controls::UiString& text : PanelTexts()) {
    for (const char* language : {kLanguageTraditional, kLanguageSimplified}) {
      const std::string value = Value(language, text.key);
      if (value == Value(kLanguageEnglish, text.key) && value.size() > 4 && value.find(' ') != std::string::npos) {
        ADD_FAILURE() << language << " " << text.key << " is still English: " << value;
      }
    }
  }
}

}  // namespace
}  // namespace frontpanel::language
