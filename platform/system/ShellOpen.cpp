#include "system/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace sys {

ShellOpener::ShellOpener(std::string program) : m_program{std::move(program)} {}

bool ShellOpener::Open(std::string_view target) const {
  if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos) return false;
  std::string program = m_program;
  std::string argument{target};
  char* argv[] = {program.data(), argument.data(), nullptr};

  pid_t child = 0;
  if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener may run as long as the browser it starts; a detached waiter keeps it from
  // staying behind as a zombie without holding up the caller.
  std::thread{[child] {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }}.detach();
  return true;
}

}  // namespace sys
