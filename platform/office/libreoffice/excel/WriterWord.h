#pragma once

#include <memory>

#include "automation/Dispatch.h"
#include "office/excel/OfficeProfile.h"
#include "office/excel/ProfileObjects.h"

namespace sys {
class Environment;
}

namespace office::libreoffice::excel {

// "Word.Application" served by LibreOffice Writer, on the embedded Word's interfaces (same
// dispatch ids and type information): Visible (kept here, never passed on: a headless
// office has no window to show), Version (`settings`, as the embedded Word's), Documents
// (Add([Template]) makes an untitled Writer document from the template, Count, Item,
// Save([NoPrompt]) stores each document into its file and format, a new one as .docx in
// the profile's Documents folder as the embedded Word names it), CommandBars over
// `profile`. The office comes from the Q3850C_LIBREOFFICE_* settings and is ended when the
// application goes. Error 1004 when no office can be reached.
automation::ObjectRef MakeWriterWordApplication(const sys::Environment& environment,
                                                std::shared_ptr<office::excel::OfficeProfile> profile,
                                                office::excel::WordSettings settings);

}  // namespace office::libreoffice::excel
