#pragma once

#include <QApplication>

namespace testsupport {

// The one QApplication of a test program, made on first use (tests run with the
// offscreen platform, which CTest sets).
inline QApplication& QtApplication() {
  static int argc = 1;
  static char name[] = "q3850c-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

}  // namespace testsupport
