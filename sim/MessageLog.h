#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sim {

// Where a counter records every message it receives. Tests hand in their own; the
// programs use the file named by Q3850C_SIM_LOG.
class MessageLog {
 public:
  virtual ~MessageLog() = default;
  virtual void Record(std::string_view resourceName, std::string_view message) = 0;
};

// Appends "<resource>\t<message>\n" to a file, one line per message. The file is opened
// for each line so that several counters, and several processes, can share it.
class FileMessageLog final : public MessageLog {
 public:
  explicit FileMessageLog(std::string path);
  void Record(std::string_view resourceName, std::string_view message) override;

 private:
  std::string m_path;
};

// The log named by the environment variable Q3850C_SIM_LOG, or null when it is unset
// or empty.
std::shared_ptr<MessageLog> MessageLogFromEnvironment();

// One message as one line: backslash, line breaks, tab and other control bytes are
// written as escapes ("\\", "\n", "\r", "\t", "\x00").
std::string EscapeForLog(std::string_view message);

}  // namespace sim
