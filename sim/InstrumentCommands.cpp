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

void Instrument::RegisterCommonCommands() {
  AddCommon("IDN", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "ZORVELIN,Q3850C," + m_identity.serial + "," + m_identity.firmware;
    return 0;
  });
  AddCommon("RST", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    Reset();
    return 0;
  }, nullptr);
  AddCommon("CLS", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    m_status.Clear();
    m_opcPending = false;
    return 0;
  }, nullptr);
  AddCommon("ESR", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(m_status.TakeEventStatus());
    return 0;
  });
  AddCommon("ESE", [this](Call& call) {
    std::uint8_t mask = 0;
    if (int err = ReadMask(call.unit, mask)) return err;
    m_status.SetEventEnable(mask);
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(m_status.EventEnable());
    return 0;
  });
  AddCommon("SRE", [this](Call& call) {
    std::uint8_t mask = 0;
    if (int err = ReadMask(call.unit, mask)) return err;
    m_status.SetServiceEnable(mask);
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(m_status.ServiceEnable());
    return 0;
  });
  AddCommon("STB", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatInteger(m_status.StatusByte(call.messageAvailable));
    return 0;
  });
  // *OPC? and *WAI hold the rest of the exchange until the measurement in progress (one
  // waiting for external arming) has completed.
  AddCommon("OPC", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (m_measurement.Waiting()) {
      m_opcPending = true;
    } else {
      m_status.SetEvent(StatusModel::kOperationComplete);
    }
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (m_measurement.Waiting() && !call.resumed) {
      call.outcome.wait = true;
    } else {
      call.outcome.answer = FormatFlag(true);
    }
    return 0;
  });
  AddCommon("WAI", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.wait = m_measurement.Waiting() && !call.resumed;
    return 0;
  }, nullptr);
  AddCommon("TST", nullptr, [](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "+0";
    return 0;
  });
}

void Instrument::RegisterMeasurementCommands() {
  for (const FunctionInfo& info : Functions()) {
    const Function function = info.function;
    const std::string name = info.notation;
    Add(("CONFigure[:SCALar]:" + name).c_str(), [this, function](Call& call) {
      Configuration configuration;
      if (int err = ConfigurationFromParameters(function, call.unit.parameters, configuration)) return err;
      m_measurement.Configure(configuration);
      m_measurement.SetContinuous(false, m_settings);
      return 0;
    }, nullptr);
    // MEASure:<function>? is CONFigure followed by READ?.
    Add(("MEASure[:SCALar]:" + name).c_str(), nullptr, [this, function](Call& call) {
      if (!call.resumed) {
        Configuration configuration;
        if (int err = ConfigurationFromParameters(function, call.unit.parameters, configuration)) return err;
        m_measurement.Configure(configuration);
        m_measurement.SetContinuous(false, m_settings);
        m_measurement.Initiate(m_settings);
      }
      return AnswerReading(call, false);
    });
  }
  Add("MEASure[:SCALar]", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!call.resumed) m_measurement.Initiate(m_settings);
    return AnswerReading(call, false);
  });
  Add("CONFigure", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = Quoted(FunctionAnswer(m_measurement.Config()));
    return 0;
  });
  Add("[SENSe:]FUNCtion[:ON]", [this](Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    if (call.unit.parameters.front().kind != Parameter::Kind::String) return error::kDataType;
    Configuration configuration;
    if (int err = ConfigurationFromFunctionText(call.unit.parameters.front().text, configuration)) return err;
    m_measurement.Configure(configuration);
    AfterSettingChange();
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = Quoted(FunctionAnswer(m_measurement.Config()));
    return 0;
  });
  Add("INITiate[:IMMediate]", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    m_measurement.Initiate(m_settings);
    return 0;
  }, nullptr);
  Add("INITiate:CONTinuous", [this](Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    bool on = false;
    if (int err = ReadFlag(call.unit.parameters.front(), on)) return err;
    m_measurement.SetContinuous(on, m_settings);
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatFlag(m_measurement.Continuous());
    return 0;
  });
  Add("ABORt", [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    m_measurement.Abort();
    return 0;
  }, nullptr);
  Add("FETCh[:SCALar]", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    return AnswerReading(call, false);
  });
  Add("READ", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!call.resumed) m_measurement.Initiate(m_settings);
    return AnswerReading(call, false);
  });
  Add("CALCulate[1]:DATA", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    return AnswerReading(call, true);
  });
  Add("CALCulate2:LIMit:FAIL", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = FormatFlag(m_measurement.LimitFailed());
    return 0;
  });
  Add("CALCulate3:DATA", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    if (!m_settings.Flag("CALC3:AVER:STAT")) return error::kSettingsConflict;
    call.outcome.answer = FormatReal(m_measurement.Statistics(m_settings));
    return 0;
  });
  // TRACE SCALE,<factor> and TRACE OFFSET,<value>: the math applied by CALC:DATA?.
  Add("TRACe", [this](Call& call) {
    const auto& parameters = call.unit.parameters;
    if (parameters.size() < 2) return error::kMissingParameter;
    if (parameters.size() > 2) return error::kParameterNotAllowed;
    if (parameters[0].kind != Parameter::Kind::Character) return error::kDataType;
    const bool scale = NamesChoice(parameters[0].text, "SCALe");
    if (!scale && !NamesChoice(parameters[0].text, "OFFSet")) return error::kIllegalParameterValue;
    double value = 0.0;
    if (int err = ReadNumber(parameters[1], Unit::None, -1e15, 1e15, scale ? 1.0 : 0.0, value)) return err;
    if (std::fabs(value) > 1e15) return error::kDataOutOfRange;
    m_settings.SetNumber(scale ? "TRAC:SCAL" : "TRAC:OFFS", value);
    return 0;
  }, [this](Call& call) {
    const auto& parameters = call.unit.parameters;
    if (parameters.empty()) return error::kMissingParameter;
    if (parameters.size() > 1) return error::kParameterNotAllowed;
    if (parameters[0].kind != Parameter::Kind::Character) return error::kDataType;
    const bool scale = NamesChoice(parameters[0].text, "SCALe");
    if (!scale && !NamesChoice(parameters[0].text, "OFFSet")) return error::kIllegalParameterValue;
    call.outcome.answer = FormatReal(m_settings.Number(scale ? "TRAC:SCAL" : "TRAC:OFFS"));
    return 0;
  });
}

void Instrument::RegisterSystemCommands() {
  Add("SYSTem:ERRor[:NEXT]", nullptr, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = m_status.PopError();
    return 0;
  });
  Add("SYSTem:VERSion", nullptr, [](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = "1999.0";
    return 0;
  });
  // Remote/local state; "syst:comm:rlst loc" hands the front panel back to the user.
  Add("SYSTem:COMMunicate:RLSTate", [this](Call& call) {
    if (call.unit.parameters.empty()) return error::kMissingParameter;
    if (call.unit.parameters.size() > 1) return error::kParameterNotAllowed;
    const Parameter& parameter = call.unit.parameters.front();
    if (parameter.kind != Parameter::Kind::Character) return error::kDataType;
    if (NamesChoice(parameter.text, "LOCal")) {
      m_remote = false;
      m_lockout = false;
    } else if (NamesChoice(parameter.text, "REMote")) {
      m_remote = true;
      m_lockout = false;
    } else if (NamesChoice(parameter.text, "RWLock")) {
      m_remote = true;
      m_lockout = true;
    } else {
      return error::kIllegalParameterValue;
    }
    return 0;
  }, [this](Call& call) {
    if (!NoParameters(call.unit)) return error::kParameterNotAllowed;
    call.outcome.answer = !m_remote ? "LOC" : m_lockout ? "RWL" : "REM";
    return 0;
  });
}

}  // namespace sim
