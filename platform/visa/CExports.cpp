// The standard VISA C functions over one process-wide built-in library, configured from
// the environment like the programs' own (Q3850C_SIM_RESOURCES, Q3850C_SOCKET_RESOURCES).
// Q3850C_VISA_LIBRARY is ignored here: pointed at this very file it would forward to
// itself.

#include <memory>

#include "visa/BuiltinLibrary.h"
#include "visa/Configuration.h"

namespace {

visa::Library& Instance() {
  // Built on first use, after the caller has had a chance to set the environment.
  static sys::RealClock clock;
  static const std::unique_ptr<visa::Library> library = [] {
    visa::LibraryConfiguration configuration = visa::ConfigurationFromEnvironment();
    return std::make_unique<visa::BuiltinLibrary>(visa::MakeBackends(configuration, clock));
  }();
  return *library;
}

}  // namespace

#define Q3850C_VISA_EXPORT extern "C" __attribute__((visibility("default")))

Q3850C_VISA_EXPORT ViStatus viOpenDefaultRM(ViSession* rm) {
  return Instance().viOpenDefaultRM(rm);
}

Q3850C_VISA_EXPORT ViStatus viFindRsrc(ViSession rm, ViString expr, ViFindList* list,
                                       ViUInt32* count, ViChar desc[]) {
  return Instance().viFindRsrc(rm, expr, list, count, desc);
}

Q3850C_VISA_EXPORT ViStatus viFindNext(ViFindList list, ViChar desc[]) {
  return Instance().viFindNext(list, desc);
}

Q3850C_VISA_EXPORT ViStatus viOpen(ViSession rm, ViRsrc name, ViAccessMode mode,
                                   ViUInt32 openTimeoutMs, ViSession* vi) {
  return Instance().viOpen(rm, name, mode, openTimeoutMs, vi);
}

Q3850C_VISA_EXPORT ViStatus viClose(ViObject object) { return Instance().viClose(object); }

Q3850C_VISA_EXPORT ViStatus viWrite(ViSession vi, ViBuf buf, ViUInt32 count, ViUInt32* written) {
  return Instance().viWrite(vi, buf, count, written);
}

Q3850C_VISA_EXPORT ViStatus viRead(ViSession vi, ViPBuf buf, ViUInt32 count,
                                   ViUInt32* returned) {
  return Instance().viRead(vi, buf, count, returned);
}

Q3850C_VISA_EXPORT ViStatus viClear(ViSession vi) { return Instance().viClear(vi); }

Q3850C_VISA_EXPORT ViStatus viSetAttribute(ViObject object, ViAttr attribute,
                                           ViAttrState value) {
  return Instance().viSetAttribute(object, attribute, value);
}

Q3850C_VISA_EXPORT ViStatus viGetAttribute(ViObject object, ViAttr attribute, void* value) {
  return Instance().viGetAttribute(object, attribute, value);
}

Q3850C_VISA_EXPORT ViStatus viStatusDesc(ViObject object, ViStatus status, ViChar desc[]) {
  return Instance().viStatusDesc(object, status, desc);
}

Q3850C_VISA_EXPORT ViStatus viGpibControlREN(ViSession vi, ViUInt16 mode) {
  return Instance().viGpibControlREN(vi, mode);
}
