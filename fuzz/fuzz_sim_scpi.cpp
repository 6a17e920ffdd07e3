// Fuzz target for the simulated counter's SCPI input: arbitrary bytes as program
// messages, with arming edges, clears and reads in between. The counter must never
// crash, and what it holds must stay within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/Counter.h"
#include "system/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sys::ManualClock clock;
  sim::Counter counter("USB0::0x1FBB::0x0F0A::Q385000001::INSTR", sim::CounterIdentity{"Q385000001", "1.04"}, 1,
                       clock);
  counter.SetMessageLog(nullptr);
  counter.SetArmDelay(std::chrono::milliseconds(5));
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Byte 0x01 is a control mark: the byte after it picks an action between writes.
  while (!input.empty()) {
    const std::size_t mark = input.find('\x01');
    counter.Write(input.substr(0, mark), mark == std::string_view::npos);
    if (mark == std::string_view::npos || mark + 1 >= input.size()) break;
    switch (input[mark + 1] % 5) {
      case 0: counter.Trigger(); break;
      case 1: counter.DeviceClear(); break;
      case 2: clock.Advance(std::chrono::milliseconds(7)); break;
      case 3: counter.GoToLocal(); break;
      default: counter.Write("", true); break;
    }
    std::size_t answered = 0;
    for (sim::Output output = counter.Read(4096); !output.bytes.empty(); output = counter.Read(4096)) {
      answered += output.bytes.size();
      if (answered > sim::Counter::kMaxAnswerBytes * 4) std::abort();
    }
    input.remove_prefix(mark + 2);
  }
  return 0;
}
