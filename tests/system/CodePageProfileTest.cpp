#include "system/CodePage.h"
#include "system/PrivateProfile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

using sys::GetPrivateProfileString;
using sys::WritePrivateProfileString;
using sys::testing::ReadBytes;
using sys::testing::TempFolder;
using sys::testing::WriteBytes;

// A language file as a Traditional or Simplified Chinese Windows installation writes it:
// each Chinese section in its own code page, in one file. Several texts end in or hold
// trail bytes 0x5C '\', 0x5B '[' or 0x5D ']', which must not end a line, a name or a
// section. Byte values checked against Python's cp950 and gbk codecs.
constexpr std::string_view kLegacyFile =
    "[English(U.S)]\r\n"
    "581=Freq\r\n"
    "590=Caf\xE9\r\n"                                  // CP1252 e-acute
    "[Chinese(Traditional)]\r\n"
    "581=\xC0\x57\xB2\x76\r\n"                          // 頻率
    "586=\xA5\x5C\xAF\xE0\r\n"                          // 功能: 功 = A5 5C
    "587=\xB3\x5C\r\n"                                  // 許: ends in 0x5C
    "588=\xA1\x5D\xA2\x5B\r\n"                          // （兞: trail bytes ']' and '['
    "[\xA2\x5B\xA1\x5D]\r\n"                            // section [兞（] named in Big5
    "1=in the Big5-named section\r\n"
    "[Chinese(Simplify)]\r\n"
    "581=\xC6\xB5\xC2\xCA\r\n"                          // 频率
    "582=\x81\x5C\x81\x5B\x81\x5D\r\n";                 // 乗乕乚: trail bytes '\' '[' ']'

struct LegacyCase {
  const char* name;
  const char* section;
  const char* key;
  const char* expectedUtf8;
};

class LegacyFile : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyFile, DecodesEachSectionInItsLanguage) {
  TempFolder folder;
  const auto file = folder.Path() / "CTR_TOOL.ini";
  WriteBytes(file, kLegacyFile);
  const LegacyCase& c = GetParam();
  EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "missing", 256, file), c.expectedUtf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyFile,
    ::testing::Values(LegacyCase{"english_ascii", "English(U.S)", "581", "Freq"},
                      LegacyCase{"english_cp1252", "English(U.S)", "590", "Caf\xC3\xA9"},
                      LegacyCase{"big5", "Chinese(Traditional)", "581", "\xE9\xA0\xBB\xE7\x8E\x87"},
                      LegacyCase{"big5_backslash_trail", "Chinese(Traditional)", "586", "\xE5\x8A\x9F\xE8\x83\xBD"},
                      LegacyCase{"big5_ends_in_backslash", "Chinese(Traditional)", "587", "\xE8\xA8\xB1"},
                      LegacyCase{"big5_bracket_trails", "Chinese(Traditional)", "588", "\xEF\xBC\x88\xE5\x85\x9E"},
                      LegacyCase{"big5_section_name", "\xE5\x85\x9E\xEF\xBC\x88", "1", "in the Big5-named section"},
                      LegacyCase{"gbk", "Chinese(Simplify)", "581", "\xE9\xA2\x91\xE7\x8E\x87"},
                      LegacyCase{"gbk_bracket_trails", "Chinese(Simplify)", "582", "\xE4\xB9\x97\xE4\xB9\x95\xE4\xB9\x9A"},
                      LegacyCase{"gbk_section_has_no_big5_key", "Chinese(Simplify)", "586", "missing"}),
    [](const auto& testInfo) { return std::string{testInfo.param.name}; });

TEST(LegacyFile, WritesInTheCodePageOfTheSection) {
  TempFolder folder;
  const auto file = folder.Path() / "CTR_TOOL.ini";
  WriteBytes(file, kLegacyFile);

  ASSERT_FALSE(WritePrivateProfileString("Chinese(Simplify)", "583", "\xE4\xB8\xAD\xE6\x96\x87", file));     // 中文
  ASSERT_FALSE(WritePrivateProfileString("Chinese(Traditional)", "589", "\xE4\xB8\xAD\xE6\x96\x87", file));  // 中文
  ASSERT_FALSE(WritePrivateProfileString("English(U.S)", "591", "na\xC3\xAFve", file));                    // naïve

  const std::string bytes = ReadBytes(file);
  EXPECT_TRUE(bytes.ends_with("582=\x81\x5C\x81\x5B\x81\x5D\r\n583=\xD6\xD0\xCE\xC4\r\n")) << "GBK line at the end";
  EXPECT_NE(bytes.find("589=\xA4\xA4\xA4\xE5\r\n[", 0), std::string::npos) << "Big5 line before the next section";
  EXPECT_NE(bytes.find("591=na\xEFve\r\n"), std::string::npos) << "CP1252 line";
  EXPECT_EQ(GetPrivateProfileString("Chinese(Traditional)", "586", "", 256, file), "\xE5\x8A\x9F\xE8\x83\xBD");
  EXPECT_EQ(GetPrivateProfileString("Chinese(Traditional)", "589", "", 256, file), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(GetPrivateProfileString("Chinese(Simplify)", "583", "", 256, file), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(LegacyFile, RefusesTextTheSectionCannotHold) {
  TempFolder folder;
  const auto file = folder.Path() / "CTR_TOOL.ini";
  WriteBytes(file, kLegacyFile);
  EXPECT_EQ(WritePrivateProfileString("English(U.S)", "592", "\xE4\xB8\xAD", file),
            std::make_error_code(std::errc::illegal_byte_sequence));
  // A new header is read in the code page of the section before it; only ASCII is safe.
  EXPECT_EQ(WritePrivateProfileString("Caf\xC3\xA9", "1", "x", file),
            std::make_error_code(std::errc::illegal_byte_sequence));
  EXPECT_EQ(ReadBytes(file), kLegacyFile);
}

TEST(Utf8File, IsTakenAsItIsWithOrWithoutByteOrderMark) {
  TempFolder folder;
  const std::string body =
      "[Chinese(Traditional)]\n"
      "581=\xE9\xA0\xBB\xE7\x8E\x87\n";
  for (const std::string& prefix : {std::string{}, std::string{"\xEF\xBB\xBF"}}) {
    const auto file = folder.Path() / (prefix.empty() ? "plain.ini" : "bom.ini");
    WriteBytes(file, prefix + body);
    EXPECT_EQ(GetPrivateProfileString("Chinese(Traditional)", "581", "", 256, file), "\xE9\xA0\xBB\xE7\x8E\x87");

    // A UTF-8 file stays UTF-8 (and keeps its mark), even in a Chinese section.
    ASSERT_FALSE(WritePrivateProfileString("Chinese(Traditional)", "582", "\xE4\xB8\xAD", file));
    EXPECT_EQ(ReadBytes(file), prefix + body + "582=\xE4\xB8\xAD\n");
  }
}

TEST(CodePage, DamagedBytesBecomeReplacementCharactersAndDecodingGoesOn) {
  // 0xA4 alone at the end is half a Big5 character; 0x81 has no CP1252 character.
  EXPECT_EQ(sys::DecodeToUtf8("a\xA4\xA4" "b\xA4", sys::CodePage::Big5), "a\xE4\xB8\xAD" "b\xEF\xBF\xBD");
  EXPECT_EQ(sys::DecodeToUtf8("x\x81y", sys::CodePage::Windows1252), "x\xEF\xBF\xBDy");
  EXPECT_EQ(sys::DecodeToUtf8("ok\xC3(", sys::CodePage::Utf8), "ok\xEF\xBF\xBD(");
}

TEST(CodePage, Utf8Validation) {
  EXPECT_TRUE(sys::IsValidUtf8("plain \xE4\xB8\xAD \xF0\x9F\x98\x80"));
  EXPECT_FALSE(sys::IsValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(sys::IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(sys::IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_FALSE(sys::IsValidUtf8("\xE4\xB8"));          // cut short
  EXPECT_FALSE(sys::IsValidUtf8("\xA4\xA4"));          // Big5
}

}  // namespace
