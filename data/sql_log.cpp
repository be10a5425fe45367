// The SQL log of a connection: viewer messages, the daily file, commands.
#include "data/sql_log.h"

#include "foundation/connect_ini.h"
#include "foundation/date_routines.h"
#include "foundation/mail_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_log_viewer.h"
#include "foundation/string_routines.h"
#include "foundation/txt_file.h"
#include "platform/exceptions.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

bool TnmqSqlLog::on() const { return settings_ && settings_->ProtUse; }

QString TnmqSqlLog::fileName() const {
  return settings_ ? settings_->ProtFile + todayFileStr() + QStringLiteral(".txt") : QString();
}

QString TnmqSqlLog::prefixed(const QString &line, bool counted) {
  const int width = settings_->ProtLfdnrLen;
  const QString number = counted ? padRight(QString::number(++counter_), width, QStringLiteral(" "))
                                 : QString(qMax(width, 0), QLatin1Char(' '));
  return number + QLatin1Char(' ') + nowStr() + QStringLiteral("   ") + line;
}

void TnmqSqlLog::write(const QString &line, bool counted, bool raise) {
  if (!on()) return;
  SendCopyDataMessage(sqlLogViewerName(), (counted ? QStringLiteral("1#") : QStringLiteral("0#")) + line,
                      tag_, true);
  if (isEmpty(line) && !settings_->Prot2File) return;
  const QString fileLine = isEmpty(line) ? line : prefixed(line, counted);
  if (settings_->Prot2File) AppendTextLine(fileName(), fileLine);
  if (raise) throw Exception(QStringLiteral("Fehler im PondoServer:") + kCrLf + kCrLf + line);
}

void TnmqSqlLog::sendCommand(const QString &command, const QString &text) const {
  if (!on()) return;
  SendCopyDataMessage(sqlLogViewerName(), QStringLiteral("COMMAND#") + command + kCrLf + text, tag_, true);
}
