#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace frontpanel::run {

// The readings of a run as the trend graph plots them: a fixed array sized for the longest
// span (1000 dots), element 0 the reference point the graph is centred on, elements
// 1 .. count-1 the later readings, oldest first.
//
// One acquisition tick:
//   buffer.MakeRoom();                       // grow, or scroll once full
//   buffer.StoreNewest(LeadingNumber(answer));
class TrendBuffer {
 public:
  static constexpr std::int32_t kCapacity = 1001;
  static constexpr std::int32_t kInitialMaxPoints = 101;

  // Run start: the buffer is empty; the span stays as chosen.
  void Clear() { m_readingCount = 0; }

  // The span in samples (the Dots value + 1), held to 1 .. kCapacity. A shorter span
  // clips the count at the next MakeRoom, a longer one lets the buffer grow again.
  void SetMaxPoints(std::int32_t maxPoints);

  // Makes the place for the next reading: the count grows until it reaches the span;
  // from then on elements 1 .. n-2 move one place to the front, and element 0 follows
  // them (takes element 1) when the whole curve lies strictly above or strictly below it.
  void MakeRoom();

  // Stores the value in the newest place (count - 1); nothing while the buffer is empty.
  void StoreNewest(double value);

  // The readings in use, element 0 first.
  std::span<const double> Readings() const;

  std::int32_t Count() const { return m_readingCount; }
  std::int32_t MaxPoints() const { return m_maxPoints; }

 private:
  std::array<double, kCapacity> m_trend{};
  std::int32_t m_readingCount = 0;
  std::int32_t m_maxPoints = kInitialMaxPoints;
};

// The numeric value of a counter's answer as the C library's atof reads it: leading white
// space, a sign, then the longest number that fits (decimal with exponent, "0x" hex, inf,
// nan; HUGE_VAL on overflow); 0 when no number begins the text. Always in the "C"
// notation, whatever the user's locale says about decimal points.
double LeadingNumber(const std::string& answer);

}  // namespace frontpanel::run
