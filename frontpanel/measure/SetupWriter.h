#pragma once

#include <string>
#include <utility>

#include "frontpanel/measure/RunSetup.h"

namespace frontpanel::measure {

// Collects the set-up of one run while the steps read the panel's settings: the commands
// in order, the edit texts START writes back, the cleared check boxes. Reads of an edit
// box see the texts written before, as the panel's own data would.
class SetupWriter {
 public:
  explicit SetupWriter(const RunSettings& settings);

  controls::MeasureFunction Function() const { return m_settings.function; }
  bool ChannelEnabled(int channel) const;
  bool IsChecked(int id) const;
  bool IsEnabled(int id) const;
  // Zero-based selection of a drop list; -1 when nothing is selected.
  int Item(int id) const;
  // The text of an edit box (after any correction) or of a drop list's selection.
  std::string Text(int id) const;
  double Value(int id) const;
  int IntValue(int id) const;

  void Send(std::string command);
  // Writes an edit box's text; a second write to the same box replaces the first.
  void SetText(int id, std::string text);
  void ClearCheck(int id);
  RunSetup& Result() { return m_result; }

  RunSetup Take() { return std::move(m_result); }

 private:
  const RunSettings& m_settings;
  RunSetup m_result;
};

}  // namespace frontpanel::measure
