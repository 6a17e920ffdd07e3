#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "sim/Functions.h"
#include "sim/Settings.h"

namespace sim {

// The measuring part of the counter: what it is set to measure, whether it runs
// continuously, whether a measurement waits for external arming edges, and the latest
// reading. Readings are plausible values for the signals the simulated inputs carry
// (10 MHz on input 1, 1 MHz on input 2, 1.5 GHz on input 3, ...) with seeded noise
// whose size follows the gate, so equal seeds give equal readings.
//
// Measurements complete as soon as their arming allows; the gate time shapes the
// noise, not the timing, so a controller never waits on the simulator for nothing.
class Measurement {
 public:
  explicit Measurement(std::uint64_t seed);

  void Reset();  // *RST: frequency on input 1, running continuously, no reading
  void Configure(const Configuration& configuration);  // also drops the latest reading
  const Configuration& Config() const { return m_config; }

  void SetContinuous(bool on, const SettingsStore& settings);
  bool Continuous() const { return m_continuous; }
  void Initiate(const SettingsStore& settings);  // INIT: one measurement
  void Abort();

  // Brings the run in line with changed settings: arming switched to immediate
  // completes a waiting measurement; a continuous run switched to external arming
  // starts waiting for edges.
  void Update(const SettingsStore& settings);

  bool Waiting() const { return m_edgesNeeded > 0; }
  int EdgesNeeded() const { return m_edgesNeeded; }
  // An external arming edge; returns true when it completed a measurement.
  bool ArmEdge(const SettingsStore& settings);

  // The reading FETCh? answers: a fresh one while running continuously with immediate
  // arming, otherwise the latest completed one (nullopt when there is none).
  std::optional<double> Fetch(const SettingsStore& settings);

  // Statistics of CALC3 over a new block of readings.
  double Statistics(const SettingsStore& settings);

  bool LimitFailed() const { return m_limitFailed; }

 private:
  int EdgesFor(const SettingsStore& settings) const;
  void Complete(const SettingsStore& settings);
  double Sample(const SettingsStore& settings);
  double Gaussian();
  double GateSeconds(const SettingsStore& settings) const;

  std::mt19937_64 m_random;
  Configuration m_config;
  bool m_continuous = true;
  int m_edgesNeeded = 0;
  std::optional<double> m_latest;
  bool m_limitFailed = false;
};

}  // namespace sim
