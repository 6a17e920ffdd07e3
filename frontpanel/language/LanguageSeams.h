#pragma once

#include "frontpanel/app/PanelSeams.h"

namespace frontpanel::language {

// Hands the panel its language work: applyLanguage relabels it, about runs a new About
// box modally (the panel re-applies the language afterwards only for the Help menu and
// the tool bar, not for the system menu).
void SetLanguageSeams(PanelSeams& seams);

// The about seam: a new About box on the panel, run until it is closed.
void RunAboutBox(CCounterPanelDlg& panel);

}  // namespace frontpanel::language
