/*
 * Produces simulated readings on demand and tracks whether a measurement is still waiting for
 * external arming edges. Initiate, Update, ArmEdge and Fetch all finish a measurement through
 * Complete, which takes one value from Sample, stores it and applies the limit check. The settings
 * store is passed in on each call, so arming, gate and limits are read afresh each time. The
 * random engine is shared by readings and statistics, which makes the sequence of calls part of
 * what determines a value.
 */
#include "sim/Measurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace sim {
namespace {

// Signals on the inputs. The small offsets make the last digits of a reading visible.
constexpr double kInputFrequency[] = {0.0, 1.00000000012e7, 1.0000000345e6, 1.50000004e9};
// Indexed by input number, 1 to 3, like the frequency table; element 0 is only filler so that no
// subtraction is needed.
constexpr double kInputPeakToPeak[] = {0.0, 1.0, 0.5, 0.0};
constexpr double kInputDcLevel = 0.012;
constexpr std::size_t kMaxStatisticsBlock = 1000000;

std::string ArmKey(const Configuration& config, const char* what) {
  return std::string(InfoFor(config.function).armFamily) + ":ARM:" + what;
}

}  // namespace

Measurement::Measurement(std::uint64_t seed) : m_random(seed) {}

// The random engine is not reseeded, so readings after a reset continue the noise sequence instead
// of repeating it.
void Measurement::Reset() {
  m_config = Configuration{};
  m_continuous = true;
  m_edgesNeeded = 0;
  m_latest.reset();
  m_limitFailed = false;
}

void Measurement::Configure(const Configuration& configuration) {
  m_config = configuration;
  m_edgesNeeded = 0;
  m_latest.reset();
  m_limitFailed = false;
}

// Gives 0, 1 or 2: one edge each for an externally armed start and stop. A function with an empty
// arm family has no arming settings, so it needs no edge and the lookups are skipped.
int Measurement::EdgesFor(const SettingsStore& settings) const {
  if (*InfoFor(m_config.function).armFamily == '\0') return 0;
  int edges = settings.Text(ArmKey(m_config, "STAR:SOUR")) == "EXT" ? 1 : 0;
  if (settings.Text(ArmKey(m_config, "STOP:SOUR")) == "EXT") ++edges;
  return edges;
}

void Measurement::SetContinuous(bool on, const SettingsStore& settings) {
  m_continuous = on;
  if (on) {
    m_limitFailed = false;
    // A measurement already waiting is left alone, so edges it has received still count.
    if (!Waiting()) Initiate(settings);
  }
}

void Measurement::Initiate(const SettingsStore& settings) {
  m_edgesNeeded = EdgesFor(settings);
  if (m_edgesNeeded == 0) Complete(settings);
}

void Measurement::Abort() { m_edgesNeeded = 0; }

void Measurement::Update(const SettingsStore& settings) {
  const int edges = EdgesFor(settings);
  // A waiting measurement may lose edges through a settings change but never gains any: with one
  // of two edges still due, a store that asks for two leaves the count at one.
  if (Waiting() && edges == 0) {
    m_edgesNeeded = 0;
    Complete(settings);
  } else if (Waiting()) {
    m_edgesNeeded = std::min(m_edgesNeeded, edges);
  } else if (m_continuous && edges > 0) {
    m_edgesNeeded = edges;
  }
}

bool Measurement::ArmEdge(const SettingsStore& settings) {
  if (!Waiting()) return false;
  if (--m_edgesNeeded > 0) return false;
  // Complete must run before the continuous flag is tested, because a limit failure can clear that
  // flag and the next measurement must then not be armed.
  Complete(settings);
  if (m_continuous) m_edgesNeeded = EdgesFor(settings);
  return true;
}

void Measurement::Complete(const SettingsStore& settings) {
  const double value = Sample(settings);
  m_latest = value;
  if (settings.Flag("CALC2:LIM:STAT")) {
    // A reading equal to a limit passes. While the limit check is off, the flag keeps its earlier
    // value.
    m_limitFailed = value > settings.Number("CALC2:LIM:UPP") || value < settings.Number("CALC2:LIM:LOW");
    // "Stop on fail": a reading outside the limits ends the continuous run.
    if (m_limitFailed && settings.Flag("INIT:AUTO")) m_continuous = false;
  }
}

std::optional<double> Measurement::Fetch(const SettingsStore& settings) {
  // If this reading fails its limits with INIT:AUTO set, the run stops, and later calls return
  // that same failing reading instead of a new one.
  if (m_continuous && !Waiting() && EdgesFor(settings) == 0) Complete(settings);
  return m_latest;
}

// Draws its own block through Sample, so the latest reading and the limit flag stay untouched, but
// the random engine moves on.
double Measurement::Statistics(const SettingsStore& settings) {
  const auto count = static_cast<std::size_t>(
      std::clamp(settings.Number("CALC3:AVER:COUN"), 2.0, static_cast<double>(kMaxStatisticsBlock)));
  const bool onlyPassing = settings.Flag("CALC3:LFIL:STAT") && settings.Flag("CALC2:LIM:STAT");
  // Welford's running mean and sum of squared deviations: readings of 1e7 with
  // deviations of 1e-4 would cancel to nothing in a plain sum of squares.
  double mean = 0.0;
  double squaredDeviations = 0.0;
  double low = INFINITY;
  double high = -INFINITY;
  double last = 0.0;
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = Sample(settings);
    if (onlyPassing && (value > settings.Number("CALC2:LIM:UPP") || value < settings.Number("CALC2:LIM:LOW"))) {
      // A rejected reading still uses up one of the count, so the result may rest on fewer
      // readings than were asked for, or on none.
      continue;
    }
    ++used;
    last = value;
    const double delta = value - mean;
    mean += delta / static_cast<double>(used);
    // One factor uses the mean before the update and the other the mean after it. Readings 1, 2, 3
    // give means 1, 1.5, 2 and sums 0, 0.5, 2, hence a deviation of sqrt(2 / 2) = 1.
    squaredDeviations += delta * (value - mean);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  if (used == 0) return 0.0;
  const std::string& type = settings.Text("CALC3:AVER:TYPE");
  if (type == "MEAS") return last;
  if (type == "MAX") return high;
  if (type == "MIN") return low;
  if (type == "DELT") return high - low;
  if (type == "SDEV") return used < 2 ? 0.0 : std::sqrt(squaredDeviations / static_cast<double>(used - 1));
  return mean;
}

double Measurement::Gaussian() {
  // Box-Muller on the engine's raw output: the standard fixes mt19937_64's sequence
  // but not normal_distribution's, and readings must repeat across libraries.
  constexpr double kScale = 1.0 / 18446744073709551616.0;
  // The shift keeps 53 bits, which a double holds exactly, and the scale becomes 2^-53. The added
  // half keeps u1 above zero, where the logarithm would be infinite.
  const double u1 = (static_cast<double>(m_random() >> 11) + 0.5) * (kScale * 2048.0);
  const double u2 = static_cast<double>(m_random() >> 11) * (kScale * 2048.0);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double Measurement::GateSeconds(const SettingsStore& settings) const {
  const std::string family = InfoFor(m_config.function).armFamily;
  if (family.empty()) return 0.1;
  const std::string& stop = settings.Text(family + ":ARM:STOP:SOUR");
  if (stop == "TIM") return settings.Number(family + ":ARM:STOP:TIM");
  // Ten digits correspond to a gate of 1 s and each digit fewer shortens it tenfold: 8 digits give
  // 0.01 s.
  if (stop == "DIG") return std::pow(10.0, settings.Number(family + ":ARM:STOP:DIG") - 10.0);
  return 0.01;
}

double Measurement::Sample(const SettingsStore& settings) {
  const double gate = GateSeconds(settings);
  // Noise shrinks as the gate grows: 0.01 s gives 2e-10 relative, about 2 mHz on 10 MHz. It is
  // drawn for every function, even those that ignore it, so moving or removing this call changes
  // all later readings of a seed.
  const double relativeNoise = 2e-12 / gate * Gaussian();
  // Clamping keeps the table index valid and off the zero frequency in element 0, by which Ratio
  // and Period would otherwise divide.
  const int first = std::clamp(m_config.first, 1, 3);
  const int second = std::clamp(m_config.second, 1, 3);
  const double frequency = kInputFrequency[first] * (1.0 + relativeNoise);
  switch (m_config.function) {
    case Function::Frequency: return frequency;
    case Function::Ratio: return frequency / kInputFrequency[second];
    case Function::Period: return 1.0 / frequency;
    case Function::RiseTime: return 2.5e-9 + 2e-11 * Gaussian();
    case Function::FallTime: return 2.8e-9 + 2e-11 * Gaussian();
    case Function::PositiveWidth:
    case Function::NegativeWidth: return 0.5 / kInputFrequency[1] + 5e-11 * Gaussian();
    case Function::Interval: return 2.5e-8 + 5e-11 * Gaussian();
    case Function::Phase: return 30.0 + 0.05 * Gaussian();
    case Function::Duty: return 0.5 + 1e-4 * Gaussian();
    case Function::Totalize:
      return std::round(kInputFrequency[1] * settings.Number("TOT:ARM:STOP:TIM") + 0.3 * Gaussian());
    case Function::VoltPeakToPeak: return kInputPeakToPeak[first] + 1e-3 * Gaussian();
    case Function::VoltMaximum: return kInputDcLevel + kInputPeakToPeak[first] / 2 + 1e-3 * Gaussian();
    case Function::VoltMinimum: return kInputDcLevel - kInputPeakToPeak[first] / 2 + 1e-3 * Gaussian();
    case Function::VoltCenter: return kInputDcLevel + 1e-3 * Gaussian();
  }
  return frequency;
}

}  // namespace sim
