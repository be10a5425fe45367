// Internal warnings through an installable sink, and component paths.
#include "foundation/internal_warning.h"

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <cstdio>

namespace {

// Atomic so installing and reading the pointer from different threads do not race; it does not
// keep the sink alive.
std::atomic<TInternalWarningSink *> installedSink{nullptr};

void writeToStandardError(const QString &line) {
  // Flushed at once so the line reaches standard error even if the process ends right after.
  const QByteArray bytes = QStringLiteral("interne Warnung: ").toUtf8() + line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

// The owner of a component: its parent, and for a window without one the
// application, which owns the forms.
const QObject *ownerOf(const QObject *object) {
  if (object->parent()) return object->parent();
  // The application itself has no owner, which ends the walk in ComponentPath.
  if (object->isWidgetType() && object != QCoreApplication::instance())
    return QCoreApplication::instance();
  return nullptr;
}

}  // namespace

TInternalWarningSink *setInternalWarningSink(TInternalWarningSink *sink) {
  // The previous sink is answered so the caller can reinstall it later.
  return installedSink.exchange(sink);
}

void LogInternalWarning(const QString &text, const QObject *component,
                        const QObject *component2, bool force) {
  const QString line = text + QLatin1Char(' ') + ComponentPath(component) + QLatin1Char(' ') +
                       ComponentPath(component2);
  if (TInternalWarningSink *sink = installedSink.load())
    sink->InternalWarning(line, force);
  else
    writeToStandardError(line);
}

QString ComponentPath(const QObject *object) {
  if (!object) return QString();
  QString path = object->objectName();
  for (const QObject *owner = ownerOf(object); owner; owner = ownerOf(owner))
    path = owner->objectName() + QLatin1Char('.') + path;
  return path;
}
