#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/Clock.h"
#include "visa/ResourceName.h"
#include "visa/Visa.h"

namespace visa {

// The local attributes of a session that shape its I/O, as viSetAttribute left them.
struct IoSettings {
  ViUInt32 timeoutMs = 2000;
  ViUInt8 termChar = '\n';
  bool termCharEnabled = false;
  bool sendEnd = true;
  bool suppressEnd = false;
};

// nullopt: no deadline (VI_TMO_INFINITE).
using Deadline = std::optional<sys::Clock::Monotonic>;
Deadline DeadlineAfter(const sys::Clock& clock, ViUInt32 timeoutMs);

// One open instrument of a back end. Every call returns within the time-out of its
// settings; statuses are VISA statuses.
class Session {
 public:
  virtual ~Session() = default;
  virtual ViStatus Write(std::string_view bytes, const IoSettings& settings,
                         ViUInt32& written) = 0;
  virtual ViStatus Read(ViByte* buffer, ViUInt32 count, const IoSettings& settings,
                        ViUInt32& returned) = 0;
  virtual ViStatus Clear(const IoSettings& settings) = 0;
  virtual ViStatus ControlRen(ViUInt16 mode) = 0;
};

// A source of instruments: lists the resources it offers and opens sessions on them.
class Backend {
 public:
  virtual ~Backend() = default;
  // Canonical names, in a stable order.
  virtual std::vector<std::string> ListResources() = 0;
  // Whether viOpen of this name belongs to this back end.
  virtual bool Handles(const ResourceName& name) const = 0;
  virtual ViStatus Open(const ResourceName& name, ViUInt32 openTimeoutMs,
                        std::unique_ptr<Session>& session) = 0;
};

}  // namespace visa
