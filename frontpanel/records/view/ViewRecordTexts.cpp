#include "frontpanel/records/view/ViewRecordTexts.h"

#include "frontpanel/app/Globals.h"

namespace frontpanel::records::viewrecord {

std::string AppTitle() { return g_strAppTitle.empty() ? std::string("Q3850C_AP") : g_strAppTitle; }

}  // namespace frontpanel::records::viewrecord
