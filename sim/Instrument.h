#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/HeaderPattern.h"
#include "sim/Measurement.h"
#include "sim/ScpiParser.h"
#include "sim/Settings.h"
#include "sim/StatusModel.h"

namespace sim {

struct CounterIdentity {
  std::string serial;
  std::string firmware;
};

// What executing one program message unit gave.
struct UnitOutcome {
  std::optional<std::string> answer;  // the unit's response (without separators)
  bool wait = false;                  // run the unit again once the measurement has completed
};

// The counter behind its message exchange: settings, measurement, status reporting and
// the command set. Knows nothing of bytes on a bus; Counter feeds it one program
// message unit at a time.
class Instrument {
 public:
  Instrument(CounterIdentity identity, std::uint64_t seed);

  // Executes one unit. path is the header path of the program message (the SCPI rule
  // that "INP:COUP AC;IMP 50" means INP:IMP), updated here. resumed tells a unit that
  // asked to wait that its measurement has completed. messageAvailable feeds *STB?.
  UnitOutcome Execute(std::string_view unitText, std::vector<Mnemonic>& path, bool resumed,
                      bool messageAvailable);

  // An external arming edge; true when it completed a measurement.
  bool ArmEdge();
  bool Waiting() const { return m_measurement.Waiting(); }
  int EdgesNeeded() const { return m_measurement.EdgesNeeded(); }

  StatusModel& Status() { return m_status; }

  bool IsRemote() const { return m_remote; }
  void SetRemote(bool remote) { m_remote = remote; }

  // Device clear: forgets a pending *OPC, keeps settings and the running measurement.
  void Clear() { m_opcPending = false; }

 private:
  struct Call {
    const ProgramUnit& unit;
    int suffix;
    bool resumed;
    bool messageAvailable;
    UnitOutcome outcome;
  };
  using Handler = std::function<int(Instrument&, Call&)>;
  struct Command {
    HeaderPattern pattern;
    Handler set;
    Handler query;
  };

  // The command set is the same for every counter, so it is built once and shared.
  static const std::vector<Command>& CommonCommands();
  static const std::vector<Command>& Commands();
  static void AddCommon(std::vector<Command>& table, const char* name, Handler set, Handler query);
  static void Add(std::vector<Command>& table, const char* notation, Handler set, Handler query);
  static void RegisterCommonCommands(std::vector<Command>& table);
  static void RegisterMeasurementCommands(std::vector<Command>& table);
  static void RegisterSystemCommands(std::vector<Command>& table);
  static void RegisterSettings(std::vector<Command>& table);

  int Dispatch(const std::vector<Command>& table, const std::vector<Mnemonic>& header, Call& call);
  void Reset();
  // FETCh?-like answers: the latest reading, or a wait while one is being armed.
  int AnswerReading(Call& call, bool withMath);
  void AfterSettingChange();

  CounterIdentity m_identity;
  StatusModel m_status;
  SettingsStore m_settings;
  Measurement m_measurement;
  bool m_remote = false;
  bool m_lockout = false;
  bool m_opcPending = false;  // *OPC waits for the measurement to set the OPC bit
};

}  // namespace sim
