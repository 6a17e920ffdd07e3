#include "tools/xlpurge/AddInRemoval.h"

#include "automation/ClassRegistry.h"
#include "automation/Conversion.h"
#include "system/Prompter.h"

namespace xlpurge {
namespace {

using automation::LateBound;

constexpr const char* kCannotStartExcel = "Couldn't start Excel.";

std::string RemovalFailureText(const automation::AutomationError& error) {
  return "The add-in could not be removed from Excel: " + std::string(error.what()) + " (error " +
         std::to_string(error.Info().number) + ")";
}

void RemoveToolbar(const LateBound& excel) {
  const LateBound bars = excel.Object("CommandBars");
  for (std::int32_t i = automation::CLng(bars.Get("Count")); i >= 1; --i) {
    const LateBound bar = bars.Object("Item", {i});
    if (UpperCase(automation::CStr(bar.Get("Name"))) != kToolbarName) continue;
    bar.Put("Visible", false);
    bar.Call("Delete");
  }
}

void UninstallAddIn(const LateBound& excel) {
  const LateBound addIns = excel.Object("AddIns");
  const std::int32_t count = automation::CLng(addIns.Get("Count"));
  for (std::int32_t i = 1; i <= count; ++i) {
    const LateBound addIn = addIns.Object("Item", {i});
    if (UpperCase(automation::CStr(addIn.Get("Name"))) == kAddInFile) addIn.Put("Installed", false);
  }
}

}  // namespace

std::optional<OfficeChoice> ReadOfficeChoice(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != "--office") return OfficeChoice{};
  if (arguments.size() < 2 || (arguments[1] != "embedded" && arguments[1] != "libreoffice")) return std::nullopt;
  return OfficeChoice{arguments[1], 2};
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool CanInitialiseAutomation(const sys::Environment& environment) {
  return !automation::RegistrySearchPath(environment).empty();
}

void RemoveAddIn(const LateBound& excel) {
  excel.Put("Visible", false);
  RemoveToolbar(excel);
  UninstallAddIn(excel);
}

bool RunRemoval(const ExcelFactory& startExcel, sys::Prompter& prompter) {
  LateBound excel;
  try {
    excel = startExcel();
  } catch (const automation::AutomationError&) {
    prompter.MessageBox(kCannotStartExcel, std::string(kProgramName), sys::MB_OK);
    return false;
  }
  try {
    RemoveAddIn(excel);
    excel.Call("Quit");
  } catch (const automation::AutomationError& error) {
    // The failure is what the user must hear of; a Quit that fails too adds nothing to it.
    excel.TryInvoke("Quit", automation::Method, {});
    prompter.MessageBox(RemovalFailureText(error), std::string(kProgramName), sys::MB_OK | sys::MB_ICONERROR);
    return false;
  }
  return true;
}

}  // namespace xlpurge
