#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace frontpanel {

// Caption of the messages about instrument I/O, memory and input: "Q3850C_AP" from the
// panel's initialisation on.
extern std::string g_strAppTitle;
// The current language, also the section the captions are read from.
extern std::string g_strLanguage;
// The application's profile file (CTR_TOOL.ini in the Windows directory) as a native
// path: set by CCounterApp::InitInstance, read by every caption lookup; empty before.
extern std::filesystem::path g_profilePath;

inline constexpr const char* kLanguageEnglish = "English(U.S)";
inline constexpr const char* kLanguageTraditional = "Chinese(Traditional)";
inline constexpr const char* kLanguageSimplified = "Chinese(Simplify)";

// The language the panel starts in for a system locale: 1028 Traditional Chinese, 2052
// Simplified Chinese, anything else English.
std::string LanguageFromLcid(std::uint32_t lcid);

}  // namespace frontpanel
