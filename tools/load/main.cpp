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

#include <stdlib.h>

#include <iostream>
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
  // Set before any Office object is made: the Office server reads the choice from the
  // environment it is given, which is this process's.
  if (arguments->office) ::setenv("Q3850C_OFFICE", arguments->office->c_str(), 1);
  const std::string& commandLine = arguments->commandLine;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  ui::QtPrompter prompter;
  sys::RealClock clock;
  sys::ProcessEnvironment environment;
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
