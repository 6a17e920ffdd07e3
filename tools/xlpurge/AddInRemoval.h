#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/LateBound.h"

namespace sys {
class Environment;
class Prompter;
}  // namespace sys

namespace xlpurge {

// The names looked for, in upper case: a bar's or add-in's name is upper-cased before it
// is compared, so "meterbus.xla" registered by hand is found too.
inline constexpr std::string_view kToolbarName = "ZORVELIN Q3850C MV-BRIDGE";
inline constexpr std::string_view kAddInFile = "METERBUS.XLA";
// Caption of the program's message boxes.
inline constexpr std::string_view kProgramName = "xlpurge";

// "--office embedded|libreoffice" as the first two arguments chooses the Office back end
// for this run (what Q3850C_OFFICE chooses otherwise). What follows is Qt's to read.
struct OfficeChoice {
  std::optional<std::string> office;
  std::size_t argumentsTaken = 0;
};
inline constexpr std::string_view kUsage = "Usage: xlpurge [--office embedded|libreoffice]\n";
// Nothing when "--office" comes without one of its two choices.
std::optional<OfficeChoice> ReadOfficeChoice(const std::vector<std::string>& arguments);

// ASCII letters to upper case; other bytes as they are (the names compared are ASCII).
std::string UpperCase(std::string_view text);

// Whether the automation layer can work at all: it needs a class registry to look classes
// up in (the user's or the machine's), which an environment with neither a user folder nor
// a known program path cannot name. This is where COM would fail to initialise.
bool CanInitialiseAutomation(const sys::Environment& environment);

// The removal in a started Excel: Excel hidden; every command bar, the last one included,
// whose upper-cased name is kToolbarName hidden and deleted; every add-in whose upper-cased
// name is kAddInFile uninstalled. Bars are walked from the last to the first, so deleting
// one never moves a bar still to be looked at. Automation errors are thrown on.
void RemoveAddIn(const automation::LateBound& excel);

// Starts Excel.Application; throws automation::AutomationError when it cannot.
using ExcelFactory = std::function<automation::ObjectRef()>;

// The whole removal with its messages: "Couldn't start Excel." when Excel does not start,
// the error's text when a member fails during the removal. Excel is asked to quit at the
// end (also after a failure): it was started hidden for this alone, so nobody else could
// close it, and a real Excel writes its toolbar settings only when it quits, so a deleted
// bar would otherwise come back at its next start. True when the removal ran to its end.
bool RunRemoval(const ExcelFactory& startExcel, sys::Prompter& prompter);

}  // namespace xlpurge
