/*
 * Fills the panel's two language hooks with plain functions; the About box is a local object, so
 * each run starts fresh.
 */
#include "frontpanel/language/LanguageSeams.h"

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/language/ApplyLanguage.h"
#include "frontpanel/language/CAboutDlg.h"

namespace frontpanel::language {

void SetLanguageSeams(PanelSeams& seams) {
  seams.applyLanguage = &ApplyLanguage;
  seams.about = &RunAboutBox;
}

void RunAboutBox(CCounterPanelDlg& panel) {
  CAboutDlg about(&panel);
  about.DoModal();
}

}  // namespace frontpanel::language
