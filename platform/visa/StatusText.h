#pragma once

#include <optional>
#include <string>

#include "visa/Visa.h"

namespace visa {

// "NAME: sentence" for a status code, so that a message box shows both what happened and
// the symbolic name one can look up; nullopt for a code this table does not know.
std::optional<std::string> DescribeStatus(ViStatus status);

// Fills a VI_FIND_BUFLEN buffer as viStatusDesc does: the description, or a generic text
// with VI_WARN_UNKNOWN_STATUS for an unknown code.
ViStatus WriteStatusDesc(ViStatus status, ViChar desc[]);

// Copies text into a VI_FIND_BUFLEN buffer, cut to fit with its terminating zero.
void CopyToVisaBuffer(const std::string& text, ViChar buffer[]);

}  // namespace visa
