/*
 * Checks the conversion of stored Jet text to UTF-8 and between UTF-8 and UTF-16LE, with the bytes
 * spelled out by hand. In the compressed form, after the prefix FF FE, a zero byte switches
 * between one-byte and two-byte characters.
 */
#include "jet/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using B = std::vector<std::uint8_t>;

TEST(JetText, DecodesPlainAndCompressedForms) {
  struct Case {
    const char* name;
    B bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"plain ASCII", {'H', 0, 'i', 0}, "Hi"},
      {"plain Cyrillic", {0x14, 0x04, 0x30, 0x04}, "\xD0\x94\xD0\xB0"},
      {"plain surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
      {"lone surrogate", {0x3D, 0xD8, 'a', 0}, "\xEF\xBF\xBD" "a"},
      {"odd trailing byte dropped", {'a', 0, 'b'}, "a"},
      {"compressed Latin-1", {0xFF, 0xFE, 'H', 0xE9}, "H\xC3\xA9"},
      {"compressed then two-byte run then back",
       {0xFF, 0xFE, 'a', 0x00, 0x14, 0x04, 0x00, 'b'}, "a\xD0\x94" "b"},
      {"compressed, truncated two-byte run", {0xFF, 0xFE, 'a', 0x00, 0x14}, "a"},
      {"only the prefix", {0xFF, 0xFE}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(jet::DecodeJetText(c.bytes), c.utf8) << c.name;
}

TEST(JetText, Utf8RoundTripsAndReplacesInvalidInput) {
  const std::string text = "Freq \xE2\x80\x94 10 MHz \xE6\x97\xA5 \xF0\x9F\x98\x80";
  EXPECT_EQ(jet::Utf16LeToUtf8(jet::Utf8ToUtf16Le(text)), text);
  // The cut-off lead byte C3 becomes one U+FFFD, stored as FD FF; the overlong pair C0 80 becomes
  // two, one for each byte.
  EXPECT_EQ(jet::Utf8ToUtf16Le("A\xC3"), (B{'A', 0, 0xFD, 0xFF}));
  EXPECT_EQ(jet::Utf8ToUtf16Le("\xC0\x80"), (B{0xFD, 0xFF, 0xFD, 0xFF}));
}

}  // namespace
