#pragma once

#include <memory>
#include <string>

#include "visa/Library.h"

namespace visa {

// Forwards every call to a VISA shared library loaded at run time (a vendor's libvisa.so,
// or our own libq3850c_visa_c.so) through the standard C entry points.
class ForwardingLibrary final : public Library {
 public:
  // nullptr when the file cannot be loaded or lacks a required function; `error` says why.
  // viGpibControlREN is optional: without it that call answers VI_ERROR_NSUP_OPER.
  static std::unique_ptr<ForwardingLibrary> Load(const std::string& path, std::string& error);
  ~ForwardingLibrary() override;
  ForwardingLibrary(const ForwardingLibrary&) = delete;
  ForwardingLibrary& operator=(const ForwardingLibrary&) = delete;

  ViStatus viOpenDefaultRM(ViSession* rm) override;
  ViStatus viFindRsrc(ViSession rm, ViConstString expr, ViFindList* list, ViUInt32* count,
                      ViChar findDesc[]) override;
  ViStatus viFindNext(ViFindList list, ViChar findDesc[]) override;
  ViStatus viOpen(ViSession rm, ViConstRsrc name, ViAccessMode mode, ViUInt32 openTimeoutMs,
                  ViSession* vi) override;
  ViStatus viClose(ViObject object) override;
  ViStatus viWrite(ViSession vi, ViConstBuf buf, ViUInt32 count, ViUInt32* written) override;
  ViStatus viRead(ViSession vi, ViPBuf buf, ViUInt32 count, ViUInt32* returned) override;
  ViStatus viClear(ViSession vi) override;
  ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value) override;
  ViStatus viGetAttribute(ViObject object, ViAttr attribute, void* value) override;
  ViStatus viStatusDesc(ViObject object, ViStatus status, ViChar desc[]) override;
  ViStatus viGpibControlREN(ViSession vi, ViUInt16 mode) override;

 private:
  // The standard C signatures (the ABI does not change where a header says const).
  struct Entries {
    ViStatus (*openDefaultRM)(ViSession*) = nullptr;
    ViStatus (*findRsrc)(ViSession, ViString, ViFindList*, ViUInt32*, ViChar*) = nullptr;
    ViStatus (*findNext)(ViFindList, ViChar*) = nullptr;
    ViStatus (*open)(ViSession, ViRsrc, ViAccessMode, ViUInt32, ViSession*) = nullptr;
    ViStatus (*close)(ViObject) = nullptr;
    ViStatus (*write)(ViSession, ViBuf, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*read)(ViSession, ViPBuf, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*clear)(ViSession) = nullptr;
    ViStatus (*setAttribute)(ViObject, ViAttr, ViAttrState) = nullptr;
    ViStatus (*getAttribute)(ViObject, ViAttr, void*) = nullptr;
    ViStatus (*statusDesc)(ViObject, ViStatus, ViChar*) = nullptr;
    ViStatus (*gpibControlRen)(ViSession, ViUInt16) = nullptr;
  };

  ForwardingLibrary(void* handle, Entries entries);

  void* m_handle;
  Entries m_entries;
};

}  // namespace visa
