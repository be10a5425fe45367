// Event delivery behind the exception barrier.
#include "platform/ui/application.h"

#include "platform/exception_barrier.h"

bool TApplication::notify(QObject *receiver, QEvent *event) {
  return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}
