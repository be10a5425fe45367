// The screen cursor as Qt's override cursor; works without a GUI
// application too (the value is kept, nothing is shown).
#include "platform/screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

TCursor current = crDefault;

Qt::CursorShape shapeOf(TCursor cursor) {
  switch (cursor) {
    case crHourGlass: return Qt::WaitCursor;
    case crSQLWait: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

bool haveGui() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

}  // namespace

TCursor screenCursor() { return current; }

void setScreenCursor(TCursor cursor) {
  if (cursor == current) return;
  if (haveGui()) {
    if (current != crDefault) QGuiApplication::restoreOverrideCursor();
    if (cursor != crDefault) QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
  }
  current = cursor;
}
