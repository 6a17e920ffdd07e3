#pragma once

#include <QApplication>

#include <chrono>
#include <cstddef>
#include <functional>

#include "bench/SimulatedCounters.h"
#include "frontpanel/run/TickSource.h"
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

// Timer 1 held still: the benchmark calls the tick itself.
class HeldTicks final : public frontpanel::run::TickSource {
 public:
  void Start(std::chrono::milliseconds period, std::function<void()>) override { m_period = period; }
  void Kill() override {}
  bool IsActive() const override { return false; }
  std::chrono::milliseconds Period() const override { return m_period; }

 private:
  std::chrono::milliseconds m_period{0};
};

}  // namespace benchsupport
