#pragma once

#include <string>
#include <string_view>

#include "sim/Counter.h"
#include "system/Clock.h"

namespace sim::testing {

inline constexpr const char* kUsbResource = "USB0::0x1FBB::0x0F0A::Q385000001::INSTR";

// A counter on a manual clock with helpers that talk to it as a VISA session would.
struct CounterHarness {
  sys::ManualClock clock;
  Counter counter{kUsbResource, CounterIdentity{"Q385000001", "1.04"}, 7, clock};

  CounterHarness() { counter.SetMessageLog(nullptr); }

  // Sends a message ended by END, as USBTMC does, and reads the whole answer that is
  // due now; empty when none is queued (then no read is made, which would count as an
  // unterminated query).
  std::string Query(std::string_view message) {
    counter.Write(message, true);
    const auto due = counter.NextAnswerDue();
    if (!due || *due > clock.Now()) return {};
    return ReadAnswer();
  }
  std::string ReadAnswer() {
    std::string answer;
    for (int chunk = 0; chunk < 1000; ++chunk) {
      const Output output = counter.Read(4096);
      answer += output.bytes;
      if (output.end || output.bytes.empty()) break;
    }
    return answer;
  }
};

}  // namespace sim::testing
