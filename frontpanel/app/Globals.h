#pragma once

#include <cstdint>
#include <string>

namespace frontpanel {

// Caption of the messages about instrument I/O, memory and input: "Q3850C_AP" from the
// panel's initialisation on.
extern std::string g_strAppTitle;
// The current language, also the section the captions are read from.
extern std::string g_strLanguage;

inline constexpr const char* kLanguageEnglish = "English(U.S)";
inline constexpr const char* kLanguageTraditional = "Chinese(Traditional)";
inline constexpr const char* kLanguageSimplified = "Chinese(Simplify)";

// The language the panel starts in for a system locale: 1028 Traditional Chinese, 2052
// Simplified Chinese, anything else English.
std::string LanguageFromLcid(std::uint32_t lcid);

}  // namespace frontpanel
