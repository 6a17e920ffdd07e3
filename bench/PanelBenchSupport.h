#pragma once

#include <QApplication>

#include <cstddef>

#include "bench/SimulatedCounters.h"
#include "system/Prompter.h"

namespace benchsupport {

// The one application object of a panel benchmark; off-screen unless a platform is named.
inline QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "q3850c-bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(argc, argv);
  return application;
}

// Message boxes nobody watches: each is counted and answered with its default button.
class AnsweringPrompter final : public sys::Prompter {
 public:
  sys::Answer Ask(const sys::Prompt& prompt) override {
    ++count;
    return sys::ButtonsOf(prompt.buttons).at(static_cast<std::size_t>(prompt.defaultButton));
  }
  int count = 0;
};

}  // namespace benchsupport
