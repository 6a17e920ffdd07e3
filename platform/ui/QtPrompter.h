#pragma once

#include "system/Prompter.h"

class QWidget;

namespace ui {

// Message boxes on QMessageBox: the prompt's icon, buttons and default button, modal to
// the owner window (or to the application when there is none). Closing the box with Esc
// or the title bar answers Cancel where the box has it, else its default button.
class QtPrompter final : public sys::Prompter {
 public:
  explicit QtPrompter(QWidget* owner = nullptr) : m_owner(owner) {}

  void SetOwner(QWidget* owner) { m_owner = owner; }
  sys::Answer Ask(const sys::Prompt& prompt) override;

 private:
  QWidget* m_owner;
};

}  // namespace ui
