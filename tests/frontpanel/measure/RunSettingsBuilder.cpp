/*
 * Builds the control snapshot that the set-up tests feed to BuildRunSetup. The constructor fills
 * in the opening state, then chained calls overwrite single controls in place, so the last call on
 * a control wins. Nothing is validated, which lets a test enter texts such as "fast".
 */
#include "RunSettingsBuilder.h"

#include <utility>

#include "frontpanel/controls/ControlIds.h"

namespace frontpanel::measure::fixtures {

using namespace controls;

// The function and the buttons are independent: passing Ratio leaves IDC_FREQ checked until
// Check(IDC_RATIO, {IDC_FREQ}) moves the mark.
RunSettingsBuilder::RunSettingsBuilder(MeasureFunction function) {
  m_settings.function = function;
  m_settings.channelEnabled[0] = true;
  m_settings.channelEnabled[1] = false;
  // Function buttons pre-checked on their pages.
  for (const int id : {IDC_FREQ, IDC_PERIOD, IDC_PHASE}) {
    m_settings.controls[id].checked = true;
  }
  // Drop lists at their initial selection.
  for (const auto& [id, item] : std::initializer_list<std::pair<int, int>>{
           {IDC_FREQ_CHANNEL, 0}, {IDC_RATIO_CHANNELS, 0}, {IDC_PERIOD_CHANNEL, 0}, {IDC_EDGE_SLOPE, 0},
           {IDC_WIDTH_POLARITY, 0}, {IDC_VOLT_CHANNEL, 0}, {IDC_VOLT_MODE, 0}, {IDC_VOLT_SHOW, 0},
           {IDC_TIMEBASE_SOURCE, 0}, {IDC_GATE, 0}, {IDC_START_SLOPE, 0}, {IDC_STOP_SOURCE, 0},
           {IDC_TOTAL_STOP_SOURCE, 0}, {IDC_ARM, 0}, {IDC_ARM_SLOPE, 0}, {IDC_TOTAL_GATE, 0},
           {IDC_UPPER_UNIT, 2}, {IDC_LOWER_UNIT, 2}, {IDC_ON_FAIL, 0}, {IDC_SCALE_UNIT, 2},
           {IDC_OFFSET_UNIT, 2}, {IDC_STATS_SHOW, 0}, {IDC_STATS_USE, 0}, {IDC_STATS_SINGLE, 0},
           {IDC_CH1_LEVEL_MODE, 0}, {IDC_CH2_LEVEL_MODE, 0}, {IDC_CH1_SLOPE, 0}, {IDC_CH2_SLOPE, 0},
           {IDC_CH1_SENS, 0}, {IDC_CH2_SENS, 0}, {IDC_CH1_COUPLING, 0}, {IDC_CH2_COUPLING, 0},
           {IDC_CH1_IMPEDANCE, 0}, {IDC_CH2_IMPEDANCE, 0}}) {
    // Unit lists start at item 2, which the set-up cases show as plain hertz for a frequency limit
    // but microseconds for a period limit.
    m_settings.controls[id].item = item;
  }
  for (const int id : {IDC_CH1_PERCENT, IDC_CH2_PERCENT}) {
    // Item and text must stay in step: 4 goes with "50", as the cases pair 0 with "10" and 8 with
    // "90".
    m_settings.controls[id].item = 4;
    m_settings.controls[id].text = "50";
  }
  // Edit boxes with their initial text.
  for (const auto& [id, text] : std::initializer_list<std::pair<int, const char*>>{
           {IDC_GATE_TIME, "0.1"}, {IDC_STOP_TIME, "0.1"}, {IDC_GATE_DIGITS, "4"},
           {IDC_SCALE_FACTOR, "1"}, {IDC_STATS_COUNT, "100"}}) {
    m_settings.controls[id].text = text;
  }
}

// Unchecking comes last, so an id that is also in the uncheck list ends up unchecked.
RunSettingsBuilder& RunSettingsBuilder::Check(int id, std::initializer_list<int> uncheck) {
  m_settings.controls[id].checked = true;
  for (const int other : uncheck) {
    m_settings.controls[other].checked = false;
  }
  return *this;
}

RunSettingsBuilder& RunSettingsBuilder::Uncheck(int id) {
  m_settings.controls[id].checked = false;
  return *this;
}

// Replaces the text as well: leaving out the argument empties it, so percentage lists need their
// text passed.
RunSettingsBuilder& RunSettingsBuilder::Select(int id, int item, std::string text) {
  m_settings.controls[id].item = item;
  m_settings.controls[id].text = std::move(text);
  return *this;
}

RunSettingsBuilder& RunSettingsBuilder::Type(int id, std::string text) {
  m_settings.controls[id].text = std::move(text);
  return *this;
}

RunSettingsBuilder& RunSettingsBuilder::Disable(std::initializer_list<int> ids) {
  for (const int id : ids) {
    m_settings.controls[id].enabled = false;
  }
  return *this;
}

RunSettingsBuilder& RunSettingsBuilder::Channels(bool channel1, bool channel2) {
  m_settings.channelEnabled[0] = channel1;
  m_settings.channelEnabled[1] = channel2;
  return *this;
}

}  // namespace frontpanel::measure::fixtures
