#include "LibreOffice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// A first start on a new profile asks to be restarted (exit code 81) once it has set the
// profile up; the second start does the work.
constexpr int kRestartRequested = 81;

// CSV of every sheet (LibreOffice 7.4 filter options): comma, double quote, UTF-8, from
// line 1, standard cell formats, quoted fields as text off, special numbers on, values
// not as shown (full precision), no formulas, spaces kept, and sheet -1 = every sheet,
// each into <name>-<sheet>.csv.
constexpr const char* kCsvAllSheets = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without the last version in the profile every headless start runs seconds of
// first-start graphics checks; with it, LibreOffice is ready in about half a second.
void PrepareProfile(const fs::path& profile) {
  fs::create_directories(profile / "user");
  std::ofstream out(profile / "user" / "registrymodifications.xcu");
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
         "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
         "<value>7.4</value></prop></item>\n"
         "</oor:items>\n";
  if (!out) throw std::runtime_error("cannot prepare the LibreOffice profile in " + profile.string());
}

}  // namespace

LibreOffice::LibreOffice() {
  if (!Installed()) {
    throw std::runtime_error("soffice is not installed; scripts/debian-packages installs libreoffice-calc");
  }
  char pattern[] = "/tmp/q3850c-soffice-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a LibreOffice profile folder");
  m_profile = pattern;
  PrepareProfile(m_profile);
}

LibreOffice::~LibreOffice() {
  std::error_code ignored;
  fs::remove_all(m_profile, ignored);
}

bool LibreOffice::Installed() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((fs::path(folder) / "soffice").c_str(), X_OK) == 0) return true;
  }
  return false;
}

int LibreOffice::Run(const std::vector<std::string>& argv, std::chrono::seconds limit, std::string& output) {
  const fs::path log = m_profile / "soffice.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A group of its own: soffice is a script that starts oosplash, which starts
  // soffice.bin; on a time-out the whole group goes.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start soffice");

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("lost the soffice process");
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      throw std::runtime_error("soffice did not finish within " + std::to_string(limit.count()) + " s: " +
                               ReadFile(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);  // anything of the group still around
  output = ReadFile(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> LibreOffice::Convert(const fs::path& file, const std::string& target, const fs::path& folder,
                                           std::chrono::seconds limit) {
  fs::create_directories(folder);
  std::set<fs::path> before;
  for (const auto& entry : fs::directory_iterator(folder)) before.insert(entry.path());
  const std::vector<std::string> argv = {"soffice",
                                         "-env:UserInstallation=file://" + m_profile.string(),
                                         "--headless",
                                         "--norestore",
                                         "--nolockcheck",
                                         "--convert-to",
                                         target,
                                         "--outdir",
                                         folder.string(),
                                         file.string()};
  std::string output;
  int code = Run(argv, limit, output);
  if (code == kRestartRequested) code = Run(argv, limit, output);
  if (code != 0) {
    throw std::runtime_error("soffice --convert-to " + target + " ended with " + std::to_string(code) + ": " + output);
  }
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (before.count(entry.path()) == 0) made.push_back(entry.path());
  }
  if (made.empty()) throw std::runtime_error("soffice --convert-to " + target + " wrote nothing: " + output);
  return made;
}

std::map<std::string, LibreOffice::CsvSheet> LibreOffice::SheetsAsCsv(const fs::path& file, const fs::path& folder) {
  const std::string stem = file.stem().string() + "-";
  std::map<std::string, CsvSheet> sheets;
  for (const fs::path& made : Convert(file, kCsvAllSheets, folder)) {
    const std::string name = made.stem().string();
    if (made.extension() != ".csv" || !name.starts_with(stem)) continue;
    sheets[name.substr(stem.size())] = ParseCsv(ReadFile(made));
  }
  if (sheets.empty()) throw std::runtime_error("soffice wrote no per-sheet CSV files for " + file.string());
  return sheets;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace testsupport
