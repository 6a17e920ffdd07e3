#pragma once

#include <span>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

namespace frontpanel::console {

// Items of the command console, dialog 106.
inline constexpr int IDC_HISTORY_LIST = 1111;
inline constexpr int IDC_SEND_TEXT = 1116;
inline constexpr int IDC_RECEIVED_TEXT = 1117;
inline constexpr int IDC_EXIT = 1147;
inline constexpr int IDC_SEND_CAPTION = 1173;
inline constexpr int IDC_CONSOLE_DEVICES = 1174;
inline constexpr int IDC_QUERY = 1175;
inline constexpr int IDC_WRITE = 1176;
inline constexpr int IDC_READ = 1177;
inline constexpr int IDC_RECEIVED_CAPTION = 1178;

// Classes of the layout's Custom items, which the console's factory makes: the two combo
// boxes take typed text, and the received box shows several lines.
inline constexpr int kEditableComboClass = 1;
inline constexpr int kMultiLineEditClass = 2;

inline constexpr int kConsoleWidthDlu = 175;
inline constexpr int kConsoleHeightDlu = 178;

ui::DialogFont ConsoleFont();

// Every item of dialog 106 at its template position, in template order.
std::span<const ui::ControlSpec> ConsoleLayout();

}  // namespace frontpanel::console
