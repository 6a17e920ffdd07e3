/*
 * Answers the steps' reads from the panel settings overlaid with the changes recorded so far, and
 * gathers those changes and the commands in one result. The order of steps therefore matters: a
 * correction made by one is what the next one reads.
 */
#include "frontpanel/measure/SetupWriter.h"

#include <algorithm>
#include <utility>

#include "frontpanel/measure/CNumbers.h"

namespace frontpanel::measure {

const ControlState& RunSettings::Control(int id) const {
  // One static default lets a missing control be returned by reference without dangling.
  static const ControlState kUntouched;
  const auto found = controls.find(id);
  return found == controls.end() ? kUntouched : found->second;
}

// Only a reference is kept, so the settings must outlive the writer.
SetupWriter::SetupWriter(const RunSettings& settings) : m_settings(settings) {}

bool SetupWriter::ChannelEnabled(int channel) const {
  // The range test comes first, so a channel other than 1 or 2 never indexes the two-element
  // array.
  return (channel == 1 || channel == 2) && m_settings.channelEnabled[channel - 1];
}

bool SetupWriter::IsChecked(int id) const {
  const auto& cleared = m_result.clearedChecks;
  return m_settings.Control(id).checked && std::find(cleared.begin(), cleared.end(), id) == cleared.end();
}

bool SetupWriter::IsEnabled(int id) const { return m_settings.Control(id).enabled; }

int SetupWriter::Item(int id) const { return m_settings.Control(id).item; }

std::string SetupWriter::Text(int id) const {
  for (const auto& [editId, text] : m_result.editTexts) {
    if (editId == id) {
      return text;
    }
  }
  return m_settings.Control(id).text;
}

double SetupWriter::Value(int id) const { return ParseAtof(Text(id)); }

// After SetText(id, "2") this gives 2, whatever the panel's own text says.
int SetupWriter::IntValue(int id) const { return ParseAtoi(Text(id)); }

void SetupWriter::Send(std::string command) { m_result.commands.push_back(std::move(command)); }

void SetupWriter::SetText(int id, std::string text) {
  for (auto& [editId, written] : m_result.editTexts) {
    if (editId == id) {
      written = std::move(text);
      return;
    }
  }
  m_result.editTexts.emplace_back(id, std::move(text));
}

void SetupWriter::ClearCheck(int id) {
  if (std::find(m_result.clearedChecks.begin(), m_result.clearedChecks.end(), id) == m_result.clearedChecks.end()) {
    m_result.clearedChecks.push_back(id);
  }
}

}  // namespace frontpanel::measure
