#include "system/testing/RecordingPrompter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sys::testing {

RecordingPrompter::RecordingPrompter(std::vector<Answer> script) : m_script{script.begin(), script.end()} {}

Answer RecordingPrompter::Ask(const Prompt& prompt) {
  m_prompts.push_back(prompt);
  const std::vector<Answer> buttons = ButtonsOf(prompt.buttons);
  if (m_script.empty()) return buttons.at(static_cast<std::size_t>(prompt.defaultButton));
  const Answer answer = m_script.front();
  m_script.pop_front();
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    throw std::logic_error("scripted answer " + std::to_string(static_cast<int>(answer)) +
                           " is not a button of the box \"" + prompt.caption + "\"");
  }
  return answer;
}

}  // namespace sys::testing
