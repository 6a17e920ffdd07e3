#include "frontpanel/console/ConsoleLayout.h"

#include <array>

namespace frontpanel::console {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

// The history list sits exactly under the send box and is 10 units wider: once shown,
// only its drop button shows, at the right end of the send box.
constexpr std::array kLayout{
    ControlSpec{ControlKind::Custom, IDC_CONSOLE_DEVICES, "", 19, 18, 129, 93, 0, {}, kEditableComboClass},
    ControlSpec{ControlKind::Static, IDC_SEND_CAPTION, "Send String", 20, 35, 68, 11},
    ControlSpec{ControlKind::Edit, IDC_SEND_TEXT, "", 18, 48, 140, 13},
    ControlSpec{ControlKind::Custom, IDC_HISTORY_LIST, "", 18, 48, 150, 84, ui::kHidden, {}, kEditableComboClass},
    ControlSpec{ControlKind::Button, IDC_QUERY, "Query", 19, 66, 33, 12},
    ControlSpec{ControlKind::Button, IDC_WRITE, "Write", 73, 66, 33, 12},
    ControlSpec{ControlKind::Button, IDC_READ, "Read", 127, 66, 33, 12},
    ControlSpec{ControlKind::Static, IDC_RECEIVED_CAPTION, "String Received :", 20, 83, 68, 11},
    ControlSpec{ControlKind::Custom, IDC_RECEIVED_TEXT, "", 19, 96, 149, 59, 0, {}, kMultiLineEditClass},
    ControlSpec{ControlKind::Button, IDC_EXIT, "Exit", 127, 160, 41, 14},
};

}  // namespace

ui::DialogFont ConsoleFont() { return {"Times New Roman", 10}; }

std::span<const ui::ControlSpec> ConsoleLayout() { return kLayout; }

}  // namespace frontpanel::console
