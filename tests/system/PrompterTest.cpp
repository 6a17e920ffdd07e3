#include "system/Prompter.h"
#include "system/testing/RecordingPrompter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using sys::Answer;
using sys::Buttons;
using sys::Icon;
using sys::testing::RecordingPrompter;

TEST(MakePrompt, ReadsTheWindowsStyleBits) {
  struct Case {
    std::uint32_t style;
    Icon icon;
    Buttons buttons;
    int defaultButton;
  };
  const Case cases[] = {
      {sys::MB_OK, Icon::None, Buttons::Ok, 0},
      {sys::MB_OK | sys::MB_ICONERROR, Icon::Error, Buttons::Ok, 0},
      {sys::MB_ICONSTOP | sys::MB_OKCANCEL, Icon::Error, Buttons::OkCancel, 0},
      {sys::MB_YESNO | sys::MB_ICONINFORMATION | sys::MB_DEFBUTTON2, Icon::Information, Buttons::YesNo, 1},
      {sys::MB_YESNOCANCEL | sys::MB_ICONQUESTION | sys::MB_DEFBUTTON3, Icon::Question, Buttons::YesNoCancel, 2},
      {sys::MB_ABORTRETRYIGNORE | sys::MB_ICONEXCLAMATION, Icon::Warning, Buttons::AbortRetryIgnore, 0},
      {sys::MB_RETRYCANCEL | sys::MB_ICONASTERISK | sys::MB_DEFBUTTON2, Icon::Information, Buttons::RetryCancel, 1},
      {sys::MB_OK | sys::MB_DEFBUTTON3, Icon::None, Buttons::Ok, 0},  // no third button: the first
  };
  for (const Case& c : cases) {
    const sys::Prompt prompt = sys::MakePrompt("text", "caption", c.style);
    EXPECT_EQ(prompt.icon, c.icon) << std::hex << c.style;
    EXPECT_EQ(prompt.buttons, c.buttons) << std::hex << c.style;
    EXPECT_EQ(prompt.defaultButton, c.defaultButton) << std::hex << c.style;
  }
}

TEST(RecordingPrompter, AnswersFromTheScriptThenWithTheDefaultButton) {
  RecordingPrompter prompter{{Answer::No}};

  EXPECT_EQ(prompter.MessageBox("Keep waiting?", "Waiting for an External Trigger",
                                sys::MB_YESNO | sys::MB_ICONINFORMATION | sys::MB_DEFBUTTON2),
            Answer::No);
  EXPECT_EQ(prompter.MessageBox("Again?", "Waiting for an External Trigger",
                                sys::MB_YESNO | sys::MB_ICONINFORMATION | sys::MB_DEFBUTTON2),
            Answer::No);
  EXPECT_EQ(prompter.MessageBox("Database working folder not found.", "Database check", sys::MB_OK), Answer::Ok);

  ASSERT_EQ(prompter.Prompts().size(), 3u);
  EXPECT_EQ(prompter.Prompts()[0], (sys::Prompt{"Keep waiting?", "Waiting for an External Trigger",
                                                Icon::Information, Buttons::YesNo, 1}));
  EXPECT_EQ(prompter.Prompts()[2].caption, "Database check");
}

TEST(RecordingPrompter, AnswerThatIsNotAButtonOfTheBoxIsAFault) {
  RecordingPrompter prompter{{Answer::Yes}};
  EXPECT_THROW(prompter.MessageBox("Lost file", "Error", sys::MB_OK | sys::MB_ICONERROR), std::logic_error);
  EXPECT_EQ(prompter.Prompts().size(), 1u);
}

}  // namespace
