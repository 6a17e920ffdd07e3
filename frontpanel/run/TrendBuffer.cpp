#include "frontpanel/run/TrendBuffer.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include <locale.h>

namespace frontpanel::run {

void TrendBuffer::SetMaxPoints(std::int32_t maxPoints) {
  m_maxPoints = std::clamp(maxPoints, std::int32_t{1}, kCapacity);
}

void TrendBuffer::MakeRoom() {
  if (m_readingCount < m_maxPoints) {
    ++m_readingCount;
    return;
  }
  // Full, or longer than a span that has just been shortened: the count is clipped and
  // the oldest reading after the reference point leaves.
  m_readingCount = m_maxPoints;
  const std::int32_t n = m_readingCount;
  if (n <= 2) return;
  std::copy(m_trend.begin() + 2, m_trend.begin() + n, m_trend.begin() + 1);

  const double reference = m_trend[0];
  const auto kept = std::span<const double>(m_trend).subspan(1, static_cast<std::size_t>(n - 2));
  const bool allAbove = std::all_of(kept.begin(), kept.end(), [&](double v) { return v > reference; });
  const bool allBelow = std::all_of(kept.begin(), kept.end(), [&](double v) { return v < reference; });
  // The reference follows a curve that has drifted wholly to one side of it, so the plot
  // stays centred on what is measured now.
  if (allAbove || allBelow) m_trend[0] = m_trend[1];
}

void TrendBuffer::StoreNewest(double value) {
  if (m_readingCount <= 0) return;
  m_trend[static_cast<std::size_t>(std::min(m_readingCount, kCapacity) - 1)] = value;
}

std::span<const double> TrendBuffer::Readings() const {
  return std::span<const double>(m_trend).first(static_cast<std::size_t>(std::clamp(m_readingCount, 0, kCapacity)));
}

double LeadingNumber(const std::string& answer) {
  // atof reads the decimal point of the current locale, which a Qt program takes from
  // the user's settings; counter answers always use '.', so the "C" locale reads them.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) return std::atof(answer.c_str());
  return strtod_l(answer.c_str(), nullptr, cLocale);
}

}  // namespace frontpanel::run
