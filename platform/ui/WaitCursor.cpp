/*
 * Pushes and pops Qt's override cursor stack, so nested objects unwind correctly.
 */
#include "ui/WaitCursor.h"

#include <QApplication>

namespace ui {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace ui
