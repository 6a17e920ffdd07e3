#pragma once

#include <ostream>

#include "ScpiOptions.h"
#include "system/Clock.h"
#include "visa/Library.h"

namespace scpi {

enum ExitCode : int {
  kExitOk = 0,
  kExitVisaError = 1,
  kExitUsage = 2,
  kExitNotFound = 3,
  kExitNoLibrary = 4,
};

// Runs the listing and the steps of `options` on `library`: answers and resource names go
// to `out`, one per line; failures go to `err` with the VISA description of the status.
int RunTool(const Options& options, visa::Library& library, sys::Clock& clock,
            std::ostream& out, std::ostream& err);

}  // namespace scpi
