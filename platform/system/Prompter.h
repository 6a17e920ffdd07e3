#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// Message-box styles and answers with their Windows values, so a caller can write a box
// the way the behaviour describes it (MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2).
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr std::uint32_t MB_ICONERROR = 0x10;  // also MB_ICONHAND, MB_ICONSTOP
inline constexpr std::uint32_t MB_ICONHAND = MB_ICONERROR;
inline constexpr std::uint32_t MB_ICONSTOP = MB_ICONERROR;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;  // also MB_ICONWARNING
inline constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;  // also MB_ICONASTERISK
inline constexpr std::uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr std::uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;

enum class Icon { None, Error, Question, Warning, Information };
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };  // IDOK ... IDNO

struct Prompt {
  std::string text;     // line breaks ("\n" or "\r\n") start new lines
  std::string caption;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  int defaultButton = 0;  // index into ButtonsOf(buttons)

  friend bool operator==(const Prompt&, const Prompt&) = default;
};

// The Prompt of a MessageBox call with Windows style bits; a default button beyond the
// box's buttons falls back to the first, as on Windows.
Prompt MakePrompt(std::string text, std::string caption, std::uint32_t style);

// The buttons of a box, left to right: YesNo gives {Yes, No}.
std::vector<Answer> ButtonsOf(Buttons buttons);

// The one way the programs ask the user something: shows a modal box and returns the
// button chosen (closing the box counts as Cancel where there is one, else as the only
// or default button). The Qt programs hand in a box on QMessageBox; tests a scripted fake.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer Ask(const Prompt& prompt) = 0;

  Answer MessageBox(std::string text, std::string caption, std::uint32_t style) {
    return Ask(MakePrompt(std::move(text), std::move(caption), style));
  }
};

}  // namespace sys
