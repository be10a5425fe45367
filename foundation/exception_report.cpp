// Reports of caught exceptions, the message output's sink of internal
// warnings, internal errors and debug lines.
#include <QObject>
#include <cstdio>
#include <exception>

#include "foundation/message_output.h"
#include "foundation/sql_log_viewer.h"
#include "foundation/system_information.h"
#include "platform/exceptions.h"
#include "platform/local_message.h"

namespace {

QString lastExceptionMessage;

constexpr int kInternalWarningTag = 1;

// Forced or under a debugger: a debug-window line of the global object;
// otherwise the SQL-log window, which needs no global object.
class TMessageOutputWarningSink : public TInternalWarningSink {
 public:
  void InternalWarning(const QString &line, bool force) override {
    if ((force || debuggerActive()) && nmqWinIO()) {
      nmqWinIO()->InternalWarning(line);
      return;
    }
    sendLocalMessage(sqlLogViewerName(), kInternalWarningTag, QStringLiteral("interne Warnung: ") + line);
  }
};

}  // namespace

QString exceptionReportText(const Exception &e, const QObject *control, const QString &where) {
  QString text = QString::fromLatin1(e.ClassName());
  if (control) {
    text += QStringLiteral(" in ") + QString::fromLatin1(control->metaObject()->className());
    if (control->isWidgetType()) text += QStringLiteral(" : ") + control->objectName();
  }
  if (!where.isEmpty()) text += QStringLiteral(" from ") + where;
  return text + QStringLiteral("\r\n") + e.Message();
}

void ReportException(const Exception &e, const QObject *control, const QString &where,
                     const QString &, bool reraise) {
  const QString text = exceptionReportText(e, control, where);
  lastExceptionMessage = e.Message();
  if (qstrcmp(e.ClassName(), "EAbort") != 0) showError(text);
  if (!reraise) return;
  // Rethrowing the exception in flight keeps its class; outside a handler
  // only the base class can be thrown again.
  if (std::current_exception()) throw;
  throw Exception(e.Message());
}

QString takeLastExceptionMessage() {
  QString message;
  message.swap(lastExceptionMessage);
  return message;
}

TInternalWarningSink &messageOutputWarningSink() {
  static TMessageOutputWarningSink sink;
  return sink;
}

void LogInternalError(const QString &text, bool raise) {
  // Before the global object exists (or after it is gone) the error still
  // reaches the developer.
  if (nmqWinIO())
    nmqWinIO()->Error(text);
  else
    debugOutput(QStringLiteral("Fehler : ") + text);
  if (!raise) return;
  try {
    throw Exception(QStringLiteral("InternalError : ") + text);
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("InternalError"), QString(), true);
  }
}

void LogDebugLine(const QString &text, const QObject *component) {
  if (!debuggerActive() && !(nmqWinIO() && nmqWinIO()->ShowDebugInfos)) return;
  const QString line = ComponentPath(component) + QStringLiteral(": ") + text;
  if (nmqWinIO())
    nmqWinIO()->DebugLine(line);
  else
    debugOutput(line);
}

void traceIfDebugging(const Exception &e, const QString &where, const QString &detail) {
  if (!debuggerActive()) return;
  LogInternalWarning(e.Message() + QLatin1Char(' ') + where + QLatin1Char(' ') + detail);
}

void debugOutput(const QString &text) {
  const QByteArray bytes = text.toLocal8Bit() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}
