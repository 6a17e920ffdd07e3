/*
 * Shows a prompt as a QMessageBox and translates the result back into an answer. Ask turns the
 * prompt's button set into a list of answers and adds one button for each, so answers and buttons
 * share their indices; the default, the escape choice and the clicked button are all resolved
 * through that index.
 */
#include "ui/QtPrompter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace ui {

namespace {

QMessageBox::Icon IconOf(sys::Icon icon) {
  switch (icon) {
    case sys::Icon::Error: return QMessageBox::Critical;
    case sys::Icon::Question: return QMessageBox::Question;
    case sys::Icon::Warning: return QMessageBox::Warning;
    case sys::Icon::Information: return QMessageBox::Information;
    case sys::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ButtonOf(sys::Answer answer) {
  switch (answer) {
    case sys::Answer::Ok: return QMessageBox::Ok;
    case sys::Answer::Cancel: return QMessageBox::Cancel;
    case sys::Answer::Abort: return QMessageBox::Abort;
    case sys::Answer::Retry: return QMessageBox::Retry;
    case sys::Answer::Ignore: return QMessageBox::Ignore;
    case sys::Answer::Yes: return QMessageBox::Yes;
    case sys::Answer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QString TextOf(const std::string& text) {
  QString qtext = QString::fromStdString(text);
  // Qt breaks lines at a bare newline, so the carriage returns are removed.
  qtext.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return qtext;
}

}  // namespace

sys::Answer QtPrompter::Ask(const sys::Prompt& prompt) {
  QMessageBox box(IconOf(prompt.icon), TextOf(prompt.caption), TextOf(prompt.text), QMessageBox::NoButton, m_owner);
  box.setTextFormat(Qt::PlainText);
  const std::vector<sys::Answer> answers = sys::ButtonsOf(prompt.buttons);
  std::vector<QAbstractButton*> buttons;
  for (sys::Answer answer : answers) buttons.push_back(box.addButton(ButtonOf(answer)));

  // A negative or too large default falls back to the first button. This relies on ButtonsOf
  // returning at least one answer.
  const std::size_t defaultIndex =
      prompt.defaultButton >= 0 && static_cast<std::size_t>(prompt.defaultButton) < answers.size()
          ? static_cast<std::size_t>(prompt.defaultButton)
          : 0;
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons[defaultIndex]));
  // Qt does not pick an escape button for every button set, so one is named explicitly; a Yes/No
  // box uses its default.
  std::size_t escapeIndex = defaultIndex;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (answers[i] == sys::Answer::Cancel) escapeIndex = i;
  }
  box.setEscapeButton(buttons[escapeIndex]);

  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return answers[i];
  }
  // Reached when the clicked button is none of those added, and then counts as escaping.
  return answers[escapeIndex];
}

}  // namespace ui
