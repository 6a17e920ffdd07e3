/*
 * Checks how QtPrompter turns message box styles into buttons, icons and answers. MessageBox
 * blocks in a modal loop until the box is answered, so a test first queues an action with
 * WhenBoxOpens and then makes the call. The timer fires inside that loop, acts on the open box and
 * so lets the call return. Queued after the call, the action would come too late.
 */
#include "ui/QtPrompter.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "QtTestApplication.h"

namespace ui {
namespace {

using sys::Answer;

// Acts on the box once it is open: the test drives the modal loop from a timer.
void WhenBoxOpens(std::function<void(QMessageBox&)> action, QString* seenText = nullptr,
                  QMessageBox::Icon* seenIcon = nullptr) {
  // A zero timer waits for an event loop, here the one MessageBox runs. The pointers are used
  // then, so their targets must outlive that call.
  QTimer::singleShot(0, [action = std::move(action), seenText, seenIcon] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Text and icon are copied before the action, which closes the box.
    if (seenText != nullptr) *seenText = box->text();
    if (seenIcon != nullptr) *seenIcon = box->icon();
    action(*box);
  });
}

TEST(QtPrompterTest, TheDefaultButtonGivesItsAnswer) {
  testsupport::QtApplication();
  struct Case {
    std::uint32_t style;
    Answer expected;
    QMessageBox::Icon icon;
  };
  // MB_DEFBUTTON2 and 3 count through the buttons in the order of the style's name: with
  // MB_ABORTRETRYIGNORE the second is Retry. Without such a flag the first is the default.
  const Case cases[] = {
      {sys::MB_OK | sys::MB_ICONERROR, Answer::Ok, QMessageBox::Critical},
      {sys::MB_YESNO | sys::MB_ICONQUESTION, Answer::Yes, QMessageBox::Question},
      {sys::MB_YESNO | sys::MB_DEFBUTTON2 | sys::MB_ICONINFORMATION, Answer::No, QMessageBox::Information},
      {sys::MB_OKCANCEL | sys::MB_DEFBUTTON2 | sys::MB_ICONWARNING, Answer::Cancel, QMessageBox::Warning},
      {sys::MB_YESNOCANCEL | sys::MB_DEFBUTTON3, Answer::Cancel, QMessageBox::NoIcon},
      {sys::MB_ABORTRETRYIGNORE | sys::MB_DEFBUTTON2, Answer::Retry, QMessageBox::NoIcon},
      {sys::MB_RETRYCANCEL, Answer::Retry, QMessageBox::NoIcon},
      {sys::MB_OK | sys::MB_DEFBUTTON3, Answer::Ok, QMessageBox::NoIcon},  // beyond the buttons: the first
  };
  for (const Case& c : cases) {
    QtPrompter prompter;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenBoxOpens([](QMessageBox& box) { box.defaultButton()->click(); }, &text, &icon);
    EXPECT_EQ(prompter.MessageBox("line one\r\nline two", "Q3850C_AP", c.style), c.expected) << std::hex << c.style;
    EXPECT_EQ(text.toStdString(), "line one\nline two");
    EXPECT_EQ(icon, c.icon) << std::hex << c.style;
  }
}

TEST(QtPrompterTest, EscapeAnswersCancelWhereThereIsOneElseTheDefault) {
  testsupport::QtApplication();
  struct Case {
    std::uint32_t style;
    Answer expected;
  };
  // Left to itself, Qt takes No as the escape button of a Yes/No box. The last row expects Yes, so
  // the default has to be made the escape button explicitly.
  const Case cases[] = {
      {sys::MB_OK, Answer::Ok},
      {sys::MB_OKCANCEL, Answer::Cancel},
      {sys::MB_YESNOCANCEL, Answer::Cancel},
      {sys::MB_YESNO | sys::MB_DEFBUTTON2, Answer::No},
      {sys::MB_YESNO, Answer::Yes},
  };
  for (const Case& c : cases) {
    QtPrompter prompter;
    WhenBoxOpens([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(prompter.MessageBox("text", "caption", c.style), c.expected) << std::hex << c.style;
  }
}

TEST(QtPrompterTest, AnyClickedButtonGivesItsOwnAnswer) {
  testsupport::QtApplication();
  QtPrompter prompter;
  // Ignore is not the default here, so the answer can only come from the button clicked.
  WhenBoxOpens([](QMessageBox& box) { box.button(QMessageBox::Ignore)->click(); });
  EXPECT_EQ(prompter.MessageBox("text", "caption", sys::MB_ABORTRETRYIGNORE), Answer::Ignore);
}

}  // namespace
}  // namespace ui
