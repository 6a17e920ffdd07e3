// The commands of the counter that need code of their own: IEEE 488.2 common
// commands, measurement control and readings, system commands. Plain settings come
// from the table in Settings.cpp.
#include <cmath>
#include <string>

#include "sim/Instrument.h"

namespace sim {
namespace {

bool NoParameters(const ProgramUnit& unit) { return unit.parameters.empty(); }

// *ESE and *SRE take an integer 0..255.
int ReadMask(const ProgramUnit& unit, std::uint8_t& mask) {
  if (unit.parameters.empty()) return error::kMissingParameter;
  if (unit.parameters.size() > 1) return error::kParameterNotAllowed;
  const Parameter& parameter = unit.parameters.front();
  if (parameter.kind != Parameter::Kind::Number || !parameter.suffix.empty()) return error::kDataType;
  const double value = std::round(parameter.number);
  if (value < 0 || value > 255) return error::kDataOutOfRange;
  mask = static_cast<std::uint8_t>(value);
  return 0;
}

std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

void Instrument::RegisterCommonCommands(std::vector<Command>& table) {
  AddCommon(table, "IDN", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "ZORVELIN,Q3850C," + self.m_identity.serial + "," + self.m_identity.firmware;
    return 0;
  });
  AddCommon(table, "RST", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    self.Reset();
    return 0;
  }, nullptr);
  AddCommon(table, "CLS", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    self.m_status.Clear();
    self.m_opcPending = false;
    return 0;
  }, nullptr);
  AddCommon(table, "ESR", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(self.m_status.TakeEventStatus());
    return 0;
  });
  AddCommon(table, "ESE", [](Instrument& self, Call& call) {
    std::uint8_t mask = 0;
    if (int err = ReadMask(call.unit, mask)) return err;
    self.m_status.SetEventEnable(mask);
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(self.m_status.EventEnable());
    return 0;
  });
  AddCommon(table, "SRE", [](Instrument& self, Call& call) {
    std::uint8_t mask = 0;
    if (int err = ReadMask(call.unit, mask)) return err;
    self.m_status.SetServiceEnable(mask);
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(self.m_status.ServiceEnable());
    return 0;
  });
  AddCommon(table, "STB", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(self.m_status.StatusByte(call.messageAvailable));
    return 0;
  });
  // *OPC? and *WAI hold the rest of the exchange until the measurement in progress (one
  // waiting for external arming) has completed.
  AddCommon(table, "OPC", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (self.m_measurement.Waiting()) {
      self.m_opcPending = true;
    } else {
      self.m_status.SetEvent(StatusModel::kOperationComplete);
    }
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (self.m_measurement.Waiting() && !call.resumed) {
      call.outcome.wait = true;
    } else {
      call.outcome.answer = FormatFlag(true);
    }
    return 0;
  });
  AddCommon(table, "WAI", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.wait = self.m_measurement.Waiting() && !call.resumed;
    return 0;
  }, nullptr);
  AddCommon(table, "TST", nullptr, [](Instrument&, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "+0";
    return 0;
  });
}

void Instrument::RegisterMeasurementCommands(std::vector<Command>& table) {
  for (const FunctionInfo& info : Functions()) {
    const Function function = info.function;
    const std::string name = info.notation;
    Add(table, ("CONFigure[:SCALar]:" + name).c_str(), [function](Instrument& self, Call& call) {
      Configuration configuration;
      if (int err = ConfigurationFromParameters(function, call.unit.parameters, configuration)) return err;
      self.m_measurement.Configure(configuration);
      self.m_measurement.SetContinuous(false, self.m_settings);
      return 0;
    }, nullptr);
    // MEASure:<function>? is CONFigure followed by READ?.
    Add(table, ("MEASure[:SCALar]:" + name).c_str(), nullptr, [function](Instrument& self, Call& call) {
      if (!call.resumed) {
        Configuration configuration;
        if (int err = ConfigurationFromParameters(function, call.unit.parameters, configuration)) return err;
        self.m_measurement.Configure(configuration);
        self.m_measurement.SetContinuous(false, self.m_settings);
        self.m_measurement.Initiate(self.m_settings);
      }
      return self.AnswerReading(call, false);
    });
  }
  Add(table, "MEASure[:SCALar]", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!call.resumed) self.m_measurement.Initiate(self.m_settings);
    return self.AnswerReading(call, false);
  });
  Add(table, "CONFigure", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = Quoted(FunctionAnswer(self.m_measurement.Config()));
    return 0;
  });
  Add(table, "[SENSe:]FUNCtion[:ON]", [](Instrument& self, Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    if (call.unit.parameters.front().kind != Parameter::Kind::String) return error::kDataType;
    Configuration configuration;
    if (int err = ConfigurationFromFunctionText(call.unit.parameters.front().text, configuration)) return err;
    self.m_measurement.Configure(configuration);
    self.AfterSettingChange();
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = Quoted(FunctionAnswer(self.m_measurement.Config()));
    return 0;
  });
  Add(table, "INITiate[:IMMediate]", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    self.m_measurement.Initiate(self.m_settings);
    return 0;
  }, nullptr);
  Add(table, "INITiate:CONTinuous", [](Instrument& self, Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    bool on = false;
    if (int err = ReadFlag(call.unit.parameters.front(), on)) return err;
    self.m_measurement.SetContinuous(on, self.m_settings);
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatFlag(self.m_measurement.Continuous());
    return 0;
  });
  Add(table, "ABORt", [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    self.m_measurement.Abort();
    return 0;
  }, nullptr);
  Add(table, "FETCh[:SCALar]", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    return self.AnswerReading(call, false);
  });
  Add(table, "READ", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!call.resumed) self.m_measurement.Initiate(self.m_settings);
    return self.AnswerReading(call, false);
  });
  Add(table, "CALCulate[1]:DATA", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    return self.AnswerReading(call, true);
  });
  Add(table, "CALCulate2:LIMit:FAIL", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatFlag(self.m_measurement.LimitFailed());
    return 0;
  });
  Add(table, "CALCulate3:DATA", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!self.m_settings.Flag("CALC3:AVER:STAT")) return error::kSettingsConflict;
    call.outcome.answer = FormatReal(self.m_measurement.Statistics(self.m_settings));
    return 0;
  });
  // TRACE SCALE,<factor> and TRACE OFFSET,<value>: the math applied by CALC:DATA?.
  Add(table, "TRACe", [](Instrument& self, Call& call) {
    const auto& parameters = call.unit.parameters;
    if (parameters.size() < 2) return error::kMissingParameter;
    if (parameters.size() > 2) return error::kParameterNotAllowed;
    if (parameters[0].kind != Parameter::Kind::Character) return error::kDataType;
    const bool scale = NamesChoice(parameters[0].text, "SCALe");
    if (!scale && !NamesChoice(parameters[0].text, "OFFSet")) return error::kIllegalParameterValue;
    double value = 0.0;
    if (int err = ReadNumber(parameters[1], Unit::None, -1e15, 1e15, scale ? 1.0 : 0.0, value)) return err;
    if (std::fabs(value) > 1e15) return error::kDataOutOfRange;
    self.m_settings.SetNumber(scale ? "TRAC:SCAL" : "TRAC:OFFS", value);
    return 0;
  }, [](Instrument& self, Call& call) {
    const auto& parameters = call.unit.parameters;
    if (parameters.empty()) return error::kMissingParameter;
    if (parameters.size() > 1) return error::kParameterNotAllowed;
    if (parameters[0].kind != Parameter::Kind::Character) return error::kDataType;
    const bool scale = NamesChoice(parameters[0].text, "SCALe");
    if (!scale && !NamesChoice(parameters[0].text, "OFFSet")) return error::kIllegalParameterValue;
    call.outcome.answer = FormatReal(self.m_settings.Number(scale ? "TRAC:SCAL" : "TRAC:OFFS"));
    return 0;
  });
}

void Instrument::RegisterSystemCommands(std::vector<Command>& table) {
  Add(table, "SYSTem:ERRor[:NEXT]", nullptr, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = self.m_status.PopError();
    return 0;
  });
  Add(table, "SYSTem:VERSion", nullptr, [](Instrument&, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "1999.0";
    return 0;
  });
  // Remote/local state; "syst:comm:rlst loc" hands the front panel back to the user.
  Add(table, "SYSTem:COMMunicate:RLSTate", [](Instrument& self, Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    const Parameter& parameter = call.unit.parameters.front();
    if (parameter.kind != Parameter::Kind::Character) return error::kDataType;
    if (NamesChoice(parameter.text, "LOCal")) {
      self.m_remote = false;
      self.m_lockout = false;
    } else if (NamesChoice(parameter.text, "REMote")) {
      self.m_remote = true;
      self.m_lockout = false;
    } else if (NamesChoice(parameter.text, "RWLock")) {
      self.m_remote = true;
      self.m_lockout = true;
    } else {
      return error::kIllegalParameterValue;
    }
    return 0;
  }, [](Instrument& self, Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = !self.m_remote ? "LOC" : self.m_lockout ? "RWL" : "REM";
    return 0;
  });
}

}  // namespace sim
