#include "system/Prompter.h"

namespace sys {

std::vector<Answer> ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
  }
  return {Answer::Ok};
}

Prompt MakePrompt(std::string text, std::string caption, std::uint32_t style) {
  Prompt prompt;
  prompt.text = std::move(text);
  prompt.caption = std::move(caption);
  switch (style & 0xFu) {
    case MB_OKCANCEL: prompt.buttons = Buttons::OkCancel; break;
    case MB_ABORTRETRYIGNORE: prompt.buttons = Buttons::AbortRetryIgnore; break;
    case MB_YESNOCANCEL: prompt.buttons = Buttons::YesNoCancel; break;
    case MB_YESNO: prompt.buttons = Buttons::YesNo; break;
    case MB_RETRYCANCEL: prompt.buttons = Buttons::RetryCancel; break;
    default: prompt.buttons = Buttons::Ok; break;
  }
  switch (style & 0xF0u) {
    case MB_ICONERROR: prompt.icon = Icon::Error; break;
    case MB_ICONQUESTION: prompt.icon = Icon::Question; break;
    case MB_ICONWARNING: prompt.icon = Icon::Warning; break;
    case MB_ICONINFORMATION: prompt.icon = Icon::Information; break;
    default: prompt.icon = Icon::None; break;
  }
  const int defaultButton = static_cast<int>((style & 0xF00u) >> 8);
  prompt.defaultButton = defaultButton < static_cast<int>(ButtonsOf(prompt.buttons).size()) ? defaultButton : 0;
  return prompt;
}

}  // namespace sys
