#pragma once

#include <memory>

#include "system/Clock.h"
#include "visa/BuiltinLibrary.h"
#include "visa/Configuration.h"

namespace benchsupport {

// The front panel benchmarks' instruments: two USB and two GPIB simulated counters behind
// the built-in VISA layer, timed by `clock`.
inline std::unique_ptr<visa::Library> FourSimulatedCounters(sys::Clock& clock) {
  visa::LibraryConfiguration configuration;
  configuration.simulatedResources = {"USB0::0x1FBB::0x0F0A::Q385000001::INSTR",
                                      "USB0::0x1FBB::0x0F0A::Q385000002::INSTR",
                                      "GPIB0::5::INSTR", "GPIB0::6::INSTR"};
  return std::make_unique<visa::BuiltinLibrary>(visa::MakeBackends(configuration, clock));
}

}  // namespace benchsupport
