// Load: opens the MeterBus add-in in Excel, or its template in Word, from the path on the
// command line, shows a short notice and ends, leaving Office open and visible.
//
//   Load PATH.xla     opens and installs the add-in in Excel
//   Load PATH.dot     makes a document from the template in Word (and binds its toolbar
//                     in Word 11 and earlier)
//   Load --office embedded|libreoffice PATH...
//                     the same with that Office back end for this run (Q3850C_OFFICE)
//
// The argument text after the option is the path, blanks and all; the option is read only
// as the first two arguments. Exit codes: 0 opened, 1 the command line names neither kind
// of file or has a bad --office choice (the usage on standard error), 2 an Office member
// failed.
#include <QApplication>
#include <QTimer>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "automation/ClassRegistry.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "tools/load/Form1.h"
#include "tools/load/LaunchCommand.h"
#include "ui/QtPrompter.h"

namespace {

int ExitCodeOf(load::LoadOutcome outcome) {
  switch (outcome) {
    case load::LoadOutcome::Opened: return 0;
    case load::LoadOutcome::Refused: return 1;
    case load::LoadOutcome::Failed: return 2;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before Qt sees the arguments, and Qt is shown none of them: a path such as
  // "-style.xla" is the launcher's to read, not an option for Qt.
  const auto arguments = load::ReadLaunchArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments) {
    std::cerr << load::kUsage;
    return 1;
  }
  const std::string& commandLine = arguments->commandLine;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  ui::QtPrompter prompter;
  sys::RealClock clock;
  // The option's choice is set over the process's surroundings for the Office server.
  const sys::ProcessEnvironment process;
  std::map<std::string, std::string, std::less<>> overrides;
  if (arguments->office) overrides["Q3850C_OFFICE"] = *arguments->office;
  const sys::OverlaidEnvironment environment(process, std::move(overrides));
  const automation::HostServices services{&prompter, &environment, nullptr};
  load::Form1 form(
      commandLine,
      [&](std::string_view progId) { return automation::CreateObject(progId, services, environment); },
      prompter, clock);
  const load::LoadOutcome outcome = form.OnLoad();
  if (outcome != load::LoadOutcome::Opened) return ExitCodeOf(outcome);
  form.show();
  return application.exec();
}
