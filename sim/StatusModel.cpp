#include "sim/StatusModel.h"

#include <array>
#include <utility>

namespace sim {

const char* ErrorText(int code) {
  static constexpr std::array<std::pair<int, const char*>, 29> kTexts{{
      {0, "No error"},
      {error::kCommand, "Command error"},
      {error::kInvalidCharacter, "Invalid character"},
      {error::kSyntax, "Syntax error"},
      {error::kInvalidSeparator, "Invalid separator"},
      {error::kDataType, "Data type error"},
      {error::kParameterNotAllowed, "Parameter not allowed"},
      {error::kMissingParameter, "Missing parameter"},
      {error::kHeaderSeparator, "Header separator error"},
      {error::kMnemonicTooLong, "Program mnemonic too long"},
      {error::kUndefinedHeader, "Undefined header"},
      {error::kHeaderSuffixOutOfRange, "Header suffix out of range"},
      {error::kNumericData, "Numeric data error"},
      {error::kInvalidSuffix, "Invalid suffix"},
      {error::kCharacterData, "Character data error"},
      {error::kInvalidCharacterData, "Invalid character data"},
      {error::kStringData, "String data error"},
      {error::kBlockDataNotAllowed, "Block data not allowed"},
      {error::kExpression, "Expression error"},
      {error::kSettingsConflict, "Settings conflict"},
      {error::kDataOutOfRange, "Data out of range"},
      {error::kTooMuchData, "Too much data"},
      {error::kIllegalParameterValue, "Illegal parameter value"},
      {error::kDataStale, "Data corrupt or stale"},
      {error::kQueueOverflow, "Queue overflow"},
      {error::kInputBufferOverrun, "Input buffer overrun"},
      {error::kQueryInterrupted, "Query INTERRUPTED"},
      {error::kQueryUnterminated, "Query UNTERMINATED"},
      {-200, "Execution error"},
  }};
  for (const auto& [number, text] : kTexts) {
    if (number == code) return text;
  }
  return "Unknown error";
}

StatusModel::StatusModel() = default;

void StatusModel::PushError(int code) {
  if (code <= -100 && code > -200) {
    m_eventStatus |= kCommandError;
  } else if (code <= -200 && code > -300) {
    m_eventStatus |= kExecutionError;
  } else if (code <= -300 && code > -400) {
    m_eventStatus |= kDeviceError;
  } else if (code <= -400 && code > -500) {
    m_eventStatus |= kQueryError;
  }
  if (m_errors.size() < kQueueCapacity) {
    m_errors.push_back(code);
  } else if (m_errors.back() != error::kQueueOverflow) {
    m_errors.back() = error::kQueueOverflow;
  }
}

std::string StatusModel::PopError() {
  int code = 0;
  if (!m_errors.empty()) {
    code = m_errors.front();
    m_errors.pop_front();
  }
  return std::to_string(code) + ",\"" + ErrorText(code) + "\"";
}

std::uint8_t StatusModel::TakeEventStatus() {
  return std::exchange(m_eventStatus, std::uint8_t{0});
}

std::uint8_t StatusModel::StatusByte(bool messageAvailable) const {
  std::uint8_t status = 0;
  if (!m_errors.empty()) status |= 4;
  if (messageAvailable) status |= 16;
  if ((m_eventStatus & m_eventEnable) != 0) status |= 32;
  if ((status & m_serviceEnable) != 0) status |= 64;
  return status;
}

void StatusModel::Clear() {
  m_errors.clear();
  m_eventStatus = 0;
}

}  // namespace sim
