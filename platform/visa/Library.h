#pragma once

#include "visa/Visa.h"

namespace visa {

// The VISA operations the suite calls, with VISA's names, arguments and statuses, so that
// callers read like VISA code and the same caller runs on the built-in library, on a
// vendor library loaded at run time, or on a scripted fake in tests.
//
// Buffers follow the C contract: `desc` and `findDesc` hold at least VI_FIND_BUFLEN (256)
// characters; viGetAttribute writes as many bytes as the attribute's type has (a string
// attribute up to 256 including the terminating zero).
class Library {
 public:
  virtual ~Library() = default;

  virtual ViStatus viOpenDefaultRM(ViSession* rm) = 0;
  virtual ViStatus viFindRsrc(ViSession rm, ViConstString expr, ViFindList* list,
                              ViUInt32* count, ViChar findDesc[]) = 0;
  virtual ViStatus viFindNext(ViFindList list, ViChar findDesc[]) = 0;
  virtual ViStatus viOpen(ViSession rm, ViConstRsrc name, ViAccessMode mode,
                          ViUInt32 openTimeoutMs, ViSession* vi) = 0;
  virtual ViStatus viClose(ViObject object) = 0;
  virtual ViStatus viWrite(ViSession vi, ViConstBuf buf, ViUInt32 count, ViUInt32* written) = 0;
  virtual ViStatus viRead(ViSession vi, ViPBuf buf, ViUInt32 count, ViUInt32* returned) = 0;
  virtual ViStatus viClear(ViSession vi) = 0;
  virtual ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value) = 0;
  virtual ViStatus viGetAttribute(ViObject object, ViAttr attribute, void* value) = 0;
  virtual ViStatus viStatusDesc(ViObject object, ViStatus status, ViChar desc[]) = 0;
  virtual ViStatus viGpibControlREN(ViSession vi, ViUInt16 mode) = 0;
};

}  // namespace visa
