#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace sim {

// SCPI error numbers the counter reports. Their class decides the event status bit.
namespace error {
inline constexpr int kCommand = -100;
inline constexpr int kInvalidCharacter = -101;
inline constexpr int kSyntax = -102;
inline constexpr int kInvalidSeparator = -103;
inline constexpr int kDataType = -104;
inline constexpr int kParameterNotAllowed = -108;
inline constexpr int kMissingParameter = -109;
inline constexpr int kHeaderSeparator = -111;
inline constexpr int kMnemonicTooLong = -112;
inline constexpr int kUndefinedHeader = -113;
inline constexpr int kHeaderSuffixOutOfRange = -114;
inline constexpr int kNumericData = -120;
inline constexpr int kInvalidSuffix = -131;
inline constexpr int kCharacterData = -140;
inline constexpr int kInvalidCharacterData = -141;
inline constexpr int kStringData = -150;
inline constexpr int kBlockDataNotAllowed = -168;
inline constexpr int kExpression = -170;
inline constexpr int kSettingsConflict = -221;
inline constexpr int kDataOutOfRange = -222;
inline constexpr int kTooMuchData = -223;
inline constexpr int kIllegalParameterValue = -224;
inline constexpr int kDataStale = -230;
inline constexpr int kQueueOverflow = -350;
inline constexpr int kInputBufferOverrun = -363;
inline constexpr int kQueryInterrupted = -410;
inline constexpr int kQueryUnterminated = -420;
}  // namespace error

// The standard text of an error number ("Undefined header").
const char* ErrorText(int code);

// IEEE 488.2 status reporting: the error queue, the standard event status register with
// its enable mask, and the service request enable mask behind *STB?.
class StatusModel {
 public:
  static constexpr std::size_t kQueueCapacity = 30;

  static constexpr std::uint8_t kOperationComplete = 1;
  static constexpr std::uint8_t kQueryError = 4;
  static constexpr std::uint8_t kDeviceError = 8;
  static constexpr std::uint8_t kExecutionError = 16;
  static constexpr std::uint8_t kCommandError = 32;
  static constexpr std::uint8_t kPowerOn = 128;

  StatusModel();

  // Queues the error and sets the event bit of its class. When the queue is full the
  // newest entry becomes -350 "Queue overflow", which is then kept.
  void PushError(int code);
  // "<code>,\"<text>\"" of the oldest error, removed from the queue; 0,"No error" when empty.
  std::string PopError();

  void SetEvent(std::uint8_t bits) { m_eventStatus |= bits; }
  // *ESR?: the register, cleared by reading.
  std::uint8_t TakeEventStatus();
  void SetEventEnable(std::uint8_t mask) { m_eventEnable = mask; }
  std::uint8_t EventEnable() const { return m_eventEnable; }
  void SetServiceEnable(std::uint8_t mask) { m_serviceEnable = static_cast<std::uint8_t>(mask & ~64u); }
  std::uint8_t ServiceEnable() const { return m_serviceEnable; }

  // *STB?: bit 2 error queue not empty, bit 4 message available, bit 5 event summary,
  // bit 6 master summary.
  std::uint8_t StatusByte(bool messageAvailable) const;

  // *CLS: event register and error queue emptied; the enable masks stay.
  void Clear();

 private:
  std::deque<int> m_errors;
  std::uint8_t m_eventStatus = kPowerOn;
  std::uint8_t m_eventEnable = 0;
  std::uint8_t m_serviceEnable = 0;
};

}  // namespace sim
