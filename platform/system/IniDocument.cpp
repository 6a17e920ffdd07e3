#include "system/IniDocument.h"

#include <algorithm>

namespace sys {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool HasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view{"\r\n\0", 3}) != std::string_view::npos; }

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument document;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    document.m_byteOrderMark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  document.m_utf8 = IsValidUtf8(bytes);

  bool lineBreakSeen = false;
  CodePage current = document.m_utf8 ? CodePage::Utf8 : CodePage::Windows1252;
  while (!bytes.empty()) {
    Line line;
    const auto end = bytes.find_first_of("\r\n");
    line.raw = std::string{bytes.substr(0, end)};
    if (end == std::string_view::npos) {
      bytes = {};
    } else {
      const std::size_t endLength = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
      line.ending = std::string{bytes.substr(end, endLength)};
      bytes.remove_prefix(end + endLength);
      if (!lineBreakSeen) document.m_lineBreak = line.ending;
      lineBreakSeen = true;
    }

    // A header is decoded in the code page in force before it; its own name then picks
    // the code page of the lines that follow.
    const std::string text = DecodeToUtf8(line.raw, current);
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
      const std::string_view inside = trimmed.substr(1);
      line.kind = LineKind::Section;
      line.name = std::string{Trim(inside.substr(0, inside.find(']')))};
      if (!document.m_utf8) current = CodePageForLanguage(line.name);
    } else if (!trimmed.empty() && trimmed.front() != ';') {
      const auto equals = trimmed.find('=');
      if (equals != std::string_view::npos && !Trim(trimmed.substr(0, equals)).empty()) {
        line.kind = LineKind::Entry;
        line.name = std::string{Trim(trimmed.substr(0, equals))};
        line.value = std::string{Unquote(Trim(trimmed.substr(equals + 1)))};
      }
    }
    line.codePage = current;
    document.m_lines.push_back(std::move(line));
  }
  return document;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind == LineKind::Section && SameName(m_lines[i].name, section)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  const auto header = FindSection(Trim(section));
  if (!header) return std::nullopt;
  const std::string_view wanted = Trim(key);
  for (std::size_t i = *header + 1; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
    if (m_lines[i].kind == LineKind::Entry && SameName(m_lines[i].name, wanted)) return m_lines[i].value;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::EncodeText(std::string_view text, CodePage codePage) const {
  return EncodeFromUtf8(text, m_utf8 ? CodePage::Utf8 : codePage);
}

void IniDocument::InsertLine(std::size_t position, Line line) {
  if (position > 0 && m_lines[position - 1].ending.empty()) m_lines[position - 1].ending = m_lineBreak;
  line.ending = m_lineBreak;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
}

std::error_code IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
      HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
      key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[') {
    return std::make_error_code(std::errc::invalid_argument);
  }

  const auto header = FindSection(section);
  // A header is decoded in the code page of the section before it, so in a legacy file
  // only an ASCII name reads back the same whatever comes before it.
  const bool asciiName = std::all_of(section.begin(), section.end(), [](char c) { return (c & 0x80) == 0; });
  if (!header && !m_utf8 && !asciiName) return std::make_error_code(std::errc::illegal_byte_sequence);
  const CodePage codePage = header ? m_lines[*header].codePage : CodePageForLanguage(section);

  Line entry;
  entry.kind = LineKind::Entry;
  entry.name = std::string{key};
  entry.value = std::string{Unquote(Trim(value))};
  entry.codePage = codePage;
  const auto encoded = EncodeText(std::string{key} + "=" + std::string{value}, codePage);
  if (!encoded) return std::make_error_code(std::errc::illegal_byte_sequence);
  entry.raw = *encoded;

  if (!header) {
    Line sectionLine;
    sectionLine.kind = LineKind::Section;
    sectionLine.name = std::string{section};
    sectionLine.codePage = codePage;
    const auto encodedHeader = EncodeText("[" + std::string{section} + "]", codePage);
    if (!encodedHeader) return std::make_error_code(std::errc::illegal_byte_sequence);
    sectionLine.raw = *encodedHeader;
    InsertLine(m_lines.size(), std::move(sectionLine));
    InsertLine(m_lines.size(), std::move(entry));
    return {};
  }

  std::size_t insertAt = *header + 1;
  for (std::size_t i = *header + 1; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
    if (m_lines[i].kind != LineKind::Entry) continue;
    if (SameName(m_lines[i].name, key)) {
      entry.ending = m_lines[i].ending;
      m_lines[i] = std::move(entry);
      return {};
    }
    insertAt = i + 1;
  }
  InsertLine(insertAt, std::move(entry));
  return {};
}

std::string IniDocument::Serialize() const {
  std::string bytes;
  if (m_byteOrderMark) bytes += kByteOrderMark;
  for (const Line& line : m_lines) {
    bytes += line.raw;
    bytes += line.ending;
  }
  return bytes;
}

}  // namespace sys
