#include "sim/Instrument.h"

#include <utility>

namespace sim {

Instrument::Instrument(CounterIdentity identity, std::uint64_t seed)
    : m_identity(std::move(identity)), m_measurement(seed) {
  Reset();
}

const std::vector<Instrument::Command>& Instrument::CommonCommands() {
  static const std::vector<Command> kTable = [] {
    std::vector<Command> table;
    RegisterCommonCommands(table);
    return table;
  }();
  return kTable;
}

const std::vector<Instrument::Command>& Instrument::Commands() {
  static const std::vector<Command> kTable = [] {
    std::vector<Command> table;
    RegisterMeasurementCommands(table);
    RegisterSystemCommands(table);
    RegisterSettings(table);
    return table;
  }();
  return kTable;
}

void Instrument::AddCommon(std::vector<Command>& table, const char* name, Handler set, Handler query) {
  table.push_back(Command{HeaderPattern(name), std::move(set), std::move(query)});
}

void Instrument::Add(std::vector<Command>& table, const char* notation, Handler set, Handler query) {
  table.push_back(Command{HeaderPattern(notation), std::move(set), std::move(query)});
}

// After a reset the counter measures on its own, as it does at its front panel, so a
// FETCh? is answered before any set-up.
void Instrument::Reset() {
  m_settings.Reset();
  m_settings.SetNumber("TRAC:SCAL", 1.0);
  m_settings.SetNumber("TRAC:OFFS", 0.0);
  m_measurement.Reset();
  m_opcPending = false;
  m_measurement.SetContinuous(true, m_settings);
}

void Instrument::AfterSettingChange() { m_measurement.Update(m_settings); }

bool Instrument::ArmEdge() {
  const bool completed = m_measurement.ArmEdge(m_settings);
  if (completed && m_opcPending) {
    m_opcPending = false;
    m_status.SetEvent(StatusModel::kOperationComplete);
  }
  return completed;
}

int Instrument::Dispatch(const std::vector<Command>& table, const std::vector<Mnemonic>& header, Call& call) {
  for (const Command& command : table) {
    const auto suffix = command.pattern.Match(header);
    if (!suffix) continue;
    const Handler& handler = call.unit.query ? command.query : command.set;
    if (!handler) return error::kUndefinedHeader;
    call.suffix = *suffix;
    return handler(*this, call);
  }
  return error::kUndefinedHeader;
}

UnitOutcome Instrument::Execute(std::string_view unitText, std::vector<Mnemonic>& path, bool resumed,
                                bool messageAvailable) {
  const ParsedUnit parsed = ParseProgramUnit(unitText);
  if (parsed.error != 0) {
    m_status.PushError(parsed.error);
    return {};
  }
  const ProgramUnit& unit = parsed.unit;
  Call call{unit, 1, resumed, messageAvailable, {}};
  int err = 0;
  if (unit.common) {
    err = Dispatch(CommonCommands(), unit.mnemonics, call);
  } else {
    std::vector<Mnemonic> header = unit.absolute ? std::vector<Mnemonic>{} : path;
    header.insert(header.end(), unit.mnemonics.begin(), unit.mnemonics.end());
    err = Dispatch(Commands(), header, call);
    if (err != error::kUndefinedHeader) {
      header.pop_back();
      path = std::move(header);
    }
  }
  if (err != 0) {
    m_status.PushError(err);
    return {};
  }
  return std::move(call.outcome);
}

int Instrument::AnswerReading(Call& call, bool withMath) {
  const std::optional<double> reading = m_measurement.Fetch(m_settings);
  if (!reading) {
    if (m_measurement.Waiting() && !call.resumed) {
      call.outcome.wait = true;
      return 0;
    }
    return error::kDataStale;
  }
  double value = *reading;
  if (withMath && m_settings.Flag("CALC:MATH:STAT")) {
    value = value * m_settings.Number("TRAC:SCAL") + m_settings.Number("TRAC:OFFS");
  }
  call.outcome.answer = FormatReal(value);
  return 0;
}

void Instrument::RegisterSettings(std::vector<Command>& table) {
  for (const SettingDefinition& definition : SettingDefinitions()) {
    auto checkSuffix = [&definition](int suffix) { return suffix >= 1 && suffix <= definition.maxSuffix; };
    Add(
        table, definition.notation.c_str(),
        [&definition, checkSuffix](Instrument& self, Call& call) {
          if (!checkSuffix(call.suffix)) return error::kHeaderSuffixOutOfRange;
          const int err = ApplySetting(definition, call.suffix, call.unit.parameters, self.m_settings);
          if (err == 0) self.AfterSettingChange();
          return err;
        },
        [&definition, checkSuffix](Instrument& self, Call& call) {
          if (!checkSuffix(call.suffix)) return error::kHeaderSuffixOutOfRange;
          std::string answer;
          const int err = QuerySetting(definition, call.suffix, call.unit.parameters, self.m_settings, answer);
          if (err == 0) call.outcome.answer = std::move(answer);
          return err;
        });
  }
}

}  // namespace sim
