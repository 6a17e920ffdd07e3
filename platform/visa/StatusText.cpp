#include "visa/StatusText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace visa {
namespace {

struct StatusEntry {
  ViStatus status;
  const char* text;
};

constexpr std::array kStatusTexts{
    StatusEntry{VI_SUCCESS, "VI_SUCCESS: Operation completed successfully."},
    StatusEntry{VI_SUCCESS_EVENT_EN, "VI_SUCCESS_EVENT_EN: The event was already enabled."},
    StatusEntry{VI_SUCCESS_EVENT_DIS, "VI_SUCCESS_EVENT_DIS: The event was already disabled."},
    StatusEntry{VI_SUCCESS_QUEUE_EMPTY,
                "VI_SUCCESS_QUEUE_EMPTY: Operation completed; the event queue was empty."},
    StatusEntry{VI_SUCCESS_TERM_CHAR,
                "VI_SUCCESS_TERM_CHAR: The read stopped at the termination character."},
    StatusEntry{VI_SUCCESS_MAX_CNT,
                "VI_SUCCESS_MAX_CNT: The read filled the requested count; more data may be "
                "waiting."},
    StatusEntry{VI_SUCCESS_DEV_NPRESENT,
                "VI_SUCCESS_DEV_NPRESENT: Session opened, but the device did not answer."},
    StatusEntry{VI_SUCCESS_NESTED_SHARED,
                "VI_SUCCESS_NESTED_SHARED: Operation completed; the session holds nested shared "
                "locks."},
    StatusEntry{VI_SUCCESS_NESTED_EXCLUSIVE,
                "VI_SUCCESS_NESTED_EXCLUSIVE: Operation completed; the session holds nested "
                "exclusive locks."},
    StatusEntry{VI_SUCCESS_SYNC,
                "VI_SUCCESS_SYNC: The asynchronous request completed synchronously."},
    StatusEntry{VI_WARN_CONFIG_NLOADED,
                "VI_WARN_CONFIG_NLOADED: The configuration could not be loaded; defaults are "
                "used."},
    StatusEntry{VI_WARN_NULL_OBJECT, "VI_WARN_NULL_OBJECT: The object reference was VI_NULL."},
    StatusEntry{VI_WARN_NSUP_ATTR_STATE,
                "VI_WARN_NSUP_ATTR_STATE: The attribute value is legal but not supported here."},
    StatusEntry{VI_WARN_UNKNOWN_STATUS,
                "VI_WARN_UNKNOWN_STATUS: The status code is not known to this library."},
    StatusEntry{VI_ERROR_SYSTEM_ERROR, "VI_ERROR_SYSTEM_ERROR: Unknown system error."},
    StatusEntry{VI_ERROR_INV_OBJECT,
                "VI_ERROR_INV_OBJECT: The given session or object reference is invalid."},
    StatusEntry{VI_ERROR_RSRC_LOCKED,
                "VI_ERROR_RSRC_LOCKED: The resource is locked by another session."},
    StatusEntry{VI_ERROR_INV_EXPR, "VI_ERROR_INV_EXPR: The search expression is invalid."},
    StatusEntry{VI_ERROR_RSRC_NFOUND,
                "VI_ERROR_RSRC_NFOUND: No resource matches the expression or name."},
    StatusEntry{VI_ERROR_INV_RSRC_NAME,
                "VI_ERROR_INV_RSRC_NAME: The resource name is not valid."},
    StatusEntry{VI_ERROR_INV_ACC_MODE, "VI_ERROR_INV_ACC_MODE: The access mode is invalid."},
    StatusEntry{VI_ERROR_TMO,
                "VI_ERROR_TMO: The time-out expired before the operation completed."},
    StatusEntry{VI_ERROR_CLOSING_FAILED,
                "VI_ERROR_CLOSING_FAILED: The session or object could not be closed."},
    StatusEntry{VI_ERROR_NSUP_ATTR,
                "VI_ERROR_NSUP_ATTR: The attribute is not supported by this object."},
    StatusEntry{VI_ERROR_NSUP_ATTR_STATE,
                "VI_ERROR_NSUP_ATTR_STATE: The attribute value is not supported."},
    StatusEntry{VI_ERROR_ATTR_READONLY, "VI_ERROR_ATTR_READONLY: The attribute is read-only."},
    StatusEntry{VI_ERROR_ABORT, "VI_ERROR_ABORT: The transfer was aborted."},
    StatusEntry{VI_ERROR_RAW_WR_PROT_VIOL,
                "VI_ERROR_RAW_WR_PROT_VIOL: A protocol violation occurred during a write."},
    StatusEntry{VI_ERROR_RAW_RD_PROT_VIOL,
                "VI_ERROR_RAW_RD_PROT_VIOL: A protocol violation occurred during a read."},
    StatusEntry{VI_ERROR_OUTP_PROT_VIOL,
                "VI_ERROR_OUTP_PROT_VIOL: The device reported an output protocol error."},
    StatusEntry{VI_ERROR_INP_PROT_VIOL,
                "VI_ERROR_INP_PROT_VIOL: The device reported an input protocol error."},
    StatusEntry{VI_ERROR_BERR, "VI_ERROR_BERR: A bus error occurred during the transfer."},
    StatusEntry{VI_ERROR_IN_PROGRESS,
                "VI_ERROR_IN_PROGRESS: Another operation is already in progress."},
    StatusEntry{VI_ERROR_INV_SETUP,
                "VI_ERROR_INV_SETUP: The attribute settings are inconsistent."},
    StatusEntry{VI_ERROR_ALLOC,
                "VI_ERROR_ALLOC: Not enough memory or system resources for the operation."},
    StatusEntry{VI_ERROR_IO, "VI_ERROR_IO: An input/output error occurred."},
    StatusEntry{VI_ERROR_NSUP_MODE, "VI_ERROR_NSUP_MODE: The mode is not supported."},
    StatusEntry{VI_ERROR_NLISTENERS,
                "VI_ERROR_NLISTENERS: No listeners were detected on the bus."},
    StatusEntry{VI_ERROR_NCIC,
                "VI_ERROR_NCIC: The interface is not the controller in charge."},
    StatusEntry{VI_ERROR_NSUP_OPER,
                "VI_ERROR_NSUP_OPER: The operation is not supported by this session."},
    StatusEntry{VI_ERROR_RSRC_BUSY,
                "VI_ERROR_RSRC_BUSY: The resource is valid but cannot be accessed now."},
    StatusEntry{VI_ERROR_INV_PARAMETER, "VI_ERROR_INV_PARAMETER: A parameter is invalid."},
    StatusEntry{VI_ERROR_NIMPL_OPER,
                "VI_ERROR_NIMPL_OPER: The operation is not implemented."},
    StatusEntry{VI_ERROR_INV_LENGTH, "VI_ERROR_INV_LENGTH: The length is invalid."},
    StatusEntry{VI_ERROR_INV_MODE, "VI_ERROR_INV_MODE: The mode is invalid."},
    StatusEntry{VI_ERROR_LIBRARY_NFOUND,
                "VI_ERROR_LIBRARY_NFOUND: A library needed by VISA could not be loaded."},
    StatusEntry{VI_ERROR_INTF_NUM_NCONFIG,
                "VI_ERROR_INTF_NUM_NCONFIG: The interface number is not configured."},
    StatusEntry{VI_ERROR_CONN_LOST, "VI_ERROR_CONN_LOST: The connection was lost."},
    StatusEntry{VI_ERROR_MACHINE_NAVAIL,
                "VI_ERROR_MACHINE_NAVAIL: The remote machine is not available."},
    StatusEntry{VI_ERROR_NPERMISSION,
                "VI_ERROR_NPERMISSION: Access to the resource was denied."},
};

}  // namespace

std::optional<std::string> DescribeStatus(ViStatus status) {
  const auto* found = std::find_if(kStatusTexts.begin(), kStatusTexts.end(),
                                   [status](const StatusEntry& e) { return e.status == status; });
  if (found == kStatusTexts.end()) {
    return std::nullopt;
  }
  return std::string(found->text);
}

void CopyToVisaBuffer(const std::string& text, ViChar buffer[]) {
  const std::size_t length = std::min<std::size_t>(text.size(), VI_FIND_BUFLEN - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

ViStatus WriteStatusDesc(ViStatus status, ViChar desc[]) {
  if (auto text = DescribeStatus(status)) {
    CopyToVisaBuffer(*text, desc);
    return VI_SUCCESS;
  }
  std::array<char, 96> generic{};
  std::snprintf(generic.data(), generic.size(), "Unknown status code 0x%08X.",
                static_cast<unsigned>(status));
  CopyToVisaBuffer(generic.data(), desc);
  return VI_WARN_UNKNOWN_STATUS;
}

}  // namespace visa
