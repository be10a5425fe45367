// copyToClipboard over QClipboard.
#include "foundation/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void copyToClipboard(const QString &text) {
  // Without a QGuiApplication instance (a console run, or none created yet) there is no clipboard,
  // so the call returns quietly.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}
