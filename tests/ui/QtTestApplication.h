#pragma once

#include <QApplication>

namespace testsupport {

// The one QApplication of a test program, made on first use. The tests run on the
// offscreen platform unless the caller chose another one, so they need no display.
inline QApplication& QtApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "q3850c-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

}  // namespace testsupport
