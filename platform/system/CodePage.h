#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The code pages the suite's text files are written in. The values are the Windows code
// page numbers, so they read the same as in the files' documentation.
enum class CodePage {
  Utf8 = 65001,
  Windows1252 = 1252,
  Big5 = 950,  // Traditional Chinese (CP950, Big5 with the Microsoft extensions)
  Gbk = 936,   // Simplified Chinese (CP936, GBK)
};

// The code page in which an installation writes the texts of a language section:
// "Chinese(Traditional)" -> Big5, "Chinese(Simplify)" -> GBK, any other name -> CP1252.
// Names compare without regard to ASCII case, as section names do.
CodePage CodePageForLanguage(std::string_view sectionName);

bool IsValidUtf8(std::string_view bytes);

// Decodes bytes to UTF-8. Never fails: a byte that does not start a valid character of
// the code page becomes U+FFFD and decoding goes on with the next byte, so a damaged file
// still shows everything around the damage.
std::string DecodeToUtf8(std::string_view bytes, CodePage codePage);

// Encodes UTF-8 text into the code page, or nothing when some character has no
// representation there (or the text is not valid UTF-8): writing '?' in its place would
// silently change the stored text.
std::optional<std::string> EncodeFromUtf8(std::string_view utf8, CodePage codePage);

// Length in bytes of the longest prefix of `utf8` that holds at most `maxCharacters`
// characters, so that text can be cut without splitting a character.
std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxCharacters);

}  // namespace sys
