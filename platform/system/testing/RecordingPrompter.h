#pragma once

#include "system/Prompter.h"

#include <deque>
#include <vector>

namespace sys::testing {

// A Prompter for tests: records every prompt and answers from a script, in order. With
// the script used up it answers the box's default button, as pressing Enter would. A
// scripted answer that is not among the box's buttons is a fault of the test or of the
// code under test and throws std::logic_error.
class RecordingPrompter final : public Prompter {
 public:
  RecordingPrompter() = default;
  explicit RecordingPrompter(std::vector<Answer> script);

  void Script(Answer answer) { m_script.push_back(answer); }

  Answer Ask(const Prompt& prompt) override;

  const std::vector<Prompt>& Prompts() const { return m_prompts; }
  std::size_t PendingAnswers() const { return m_script.size(); }

 private:
  std::deque<Answer> m_script;
  std::vector<Prompt> m_prompts;
};

}  // namespace sys::testing
