// xlpurge: removes the MeterBus add-in from Excel. It deletes the add-in's toolbar and
// uninstalls the add-in, showing its window while it works.
//
//   xlpurge [--office embedded|libreoffice]
//
// The option, only as the first two arguments, chooses the Office back end for this run
// (Q3850C_OFFICE otherwise). Exit codes: 0 removed (or nothing to remove), 1 the
// automation layer cannot start, 2 Excel did not start or failed during the removal (its
// message has been shown), 3 a bad --office choice (the usage on standard error).
#include <QApplication>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "automation/ClassRegistry.h"
#include "system/Environment.h"
#include "system/Prompter.h"
#include "tools/xlpurge/AddInRemoval.h"
#include "tools/xlpurge/CXlpurgeDlg.h"
#include "ui/QtPrompter.h"

int main(int argc, char** argv) {
  const auto choice = xlpurge::ReadOfficeChoice(std::vector<std::string>(argv + 1, argv + argc));
  if (!choice) {
    std::cerr << xlpurge::kUsage;
    return 3;
  }
  // Qt reads what follows the option; the program name stays first.
  std::vector<char*> qtArguments{argv[0]};
  qtArguments.insert(qtArguments.end(), argv + 1 + choice->argumentsTaken, argv + argc);
  int qtArgc = static_cast<int>(qtArguments.size());
  qtArguments.push_back(nullptr);
  QApplication application(qtArgc, qtArguments.data());
  ui::QtPrompter prompter;
  // The option's choice is set over the process's surroundings for the Office server.
  const sys::ProcessEnvironment process;
  std::map<std::string, std::string, std::less<>> overrides;
  if (choice->office) overrides["Q3850C_OFFICE"] = *choice->office;
  const sys::OverlaidEnvironment environment(process, std::move(overrides));
  if (!xlpurge::CanInitialiseAutomation(environment)) {
    prompter.MessageBox("Could not initialize COM dll", std::string(xlpurge::kProgramName), sys::MB_OK);
    return 1;
  }
  const automation::HostServices services{&prompter, &environment, nullptr};
  bool removed = false;
  xlpurge::CXlpurgeDlg dialog([&] {
    removed = xlpurge::RunRemoval(
        [&] { return automation::CreateObject("Excel.Application", services, environment); }, prompter);
  });
  prompter.SetOwner(&dialog);
  dialog.exec();
  return removed ? 0 : 2;
}
