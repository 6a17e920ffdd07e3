#pragma once

#include <initializer_list>
#include <string>

#include "frontpanel/measure/RunSetup.h"

namespace frontpanel::measure::fixtures {

// The panel's controls as START finds them: starts from the state of a freshly opened
// panel (every control at its initial value, CH2 disabled) and takes the user's changes.
class RunSettingsBuilder {
 public:
  explicit RunSettingsBuilder(controls::MeasureFunction function);

  // Checks a box and unchecks the others of its group, as the function buttons do.
  RunSettingsBuilder& Check(int id, std::initializer_list<int> uncheck = {});
  RunSettingsBuilder& Uncheck(int id);
  RunSettingsBuilder& Select(int id, int item, std::string text = {});
  RunSettingsBuilder& Type(int id, std::string text);
  RunSettingsBuilder& Disable(std::initializer_list<int> ids);
  RunSettingsBuilder& Channels(bool channel1, bool channel2);

  const RunSettings& Build() const { return m_settings; }

 private:
  RunSettings m_settings;
};

}  // namespace frontpanel::measure::fixtures
