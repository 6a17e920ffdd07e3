#pragma once

#include <string>
#include <vector>

#include "frontpanel/controls/UiText.h"

namespace frontpanel {
class CCounterPanelDlg;
}

namespace frontpanel::language {

// Relabels the whole panel in a language: the menu (commands and grayed states kept),
// the panel's captions, the graph title, the channel tab, the channel captions and lists,
// the function tab strip and the function pages' captions and lists. Every list keeps
// its selected index, so a chosen setting stays chosen in the new language; tabs keep
// their selection. Texts without a key (units, edit texts, the readouts) are left alone.
//
//   seams.applyLanguage = &language::ApplyLanguage;
void ApplyLanguage(CCounterPanelDlg& panel, const std::string& language);

// Every keyed text ApplyLanguage reads, with its English default, in the order it reads
// them (a key read at several places appears once per place).
std::vector<controls::UiString> PanelTexts();

}  // namespace frontpanel::language
