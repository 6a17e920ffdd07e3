#pragma once

#include "frontpanel/measure/RunSetup.h"

namespace frontpanel {
class CCounterPanelDlg;
}

namespace frontpanel::run {

// What START reads from the panel: the chosen function, every function-page and channel
// control (checked, selection, text, enabled) and which channel tabs are enabled.
measure::RunSettings ReadRunSettings(const CCounterPanelDlg& panel);

}  // namespace frontpanel::run
