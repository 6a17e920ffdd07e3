/*
 * Writes received messages to a text file, one escaped line each, and chooses from the environment
 * whether there is a log at all. Record joins the resource name, a tab and the escaped message, so
 * line breaks inside a message cannot split its entry.
 */
#include "sim/MessageLog.h"

#include <cstdlib>
#include <fstream>

namespace sim {

FileMessageLog::FileMessageLog(std::string path) : m_path(std::move(path)) {}

void FileMessageLog::Record(std::string_view resourceName, std::string_view message) {
  std::string line(resourceName);
  line += '\t';
  line += EscapeForLog(message);
  line += '\n';
  // One write of the whole line in append mode keeps lines of concurrent writers whole.
  std::ofstream file(m_path, std::ios::binary | std::ios::app);
  // Streams do not throw by default, so a file that cannot be opened loses the line without
  // telling the caller.
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::shared_ptr<MessageLog> MessageLogFromEnvironment() {
  const char* path = std::getenv("Q3850C_SIM_LOG");
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_shared<FileMessageLog>(path);
}

std::string EscapeForLog(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(message.size());
  for (char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default:
        // The unsigned copy matters where char is signed: bytes from 0x80 up would compare as
        // negative and be escaped, whereas here they pass unchanged. Byte 0x1b becomes "\x1b".
        if (byte < 0x20 || byte == 0x7f) {
          escaped += "\\x";
          escaped += kHex[byte >> 4];
          escaped += kHex[byte & 15];
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace sim
