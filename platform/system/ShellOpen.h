#pragma once

#include <string>
#include <string_view>

namespace sys {

// The shell's "open" of a web address or a document (a help file): hands the target to
// the desktop's opener program, by default xdg-open, as its one argument. No shell is
// involved, so nothing in the target is interpreted. The call returns once the program is
// started and never waits for it; the finished process is reaped in the background.
class ShellOpener {
 public:
  explicit ShellOpener(std::string program = "xdg-open");

  // False when the target is empty or begins with '-' (which the opener would take for
  // an option) or when the program cannot be started. Callers may ignore the result, as
  // the programs do with ShellExecute's.
  bool Open(std::string_view target) const;

 private:
  std::string m_program;
};

}  // namespace sys
