// The SQL log of a connection: viewer messages, the daily file, commands.
#include "data/sql_log.h"

#include "foundation/connect_ini.h"
#include "foundation/date_routines.h"
#include "foundation/internal_warning.h"
#include "foundation/mail_routines.h"
#include "foundation/path_routines.h"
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
  if (settings_->Prot2File) appendToFile(fileLine);
  if (raise) throw Exception(QStringLiteral("Fehler im PondoServer:") + kCrLf + kCrLf + line);
}

void TnmqSqlLog::appendToFile(const QString &line) {
  const QString file = fileName();
  if (!holdFolderOf(file)) return;
  const QString name = getFileName(file);
  bool written = false;
  // A link in place of the file is not followed: it is no file to write.
  if (!folder_.Holds(name) || folder_.HoldsFile(name)) {
    try {
      written = AppendTextLine(folder_.HeldPath() + name, line);
    } catch (const Exception &) {  // the file cannot be opened or made: said below
      written = false;
    }
  }
  if (!written)
    reportFileTrouble(QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht geschrieben werden."));
}

// The folder of the file, made when missing and opened once per folder; a
// symbolic link in its place is refused.
bool TnmqSqlLog::holdFolderOf(const QString &file) {
  const QString folder = getFilePath(file);
  if (folder == checkedFolder_) return folder_.IsOpen();
  checkedFolder_ = folder;
  if (!folder_.Open(folder, TFolderMake::All, 0700)) reportFileTrouble(folder_.Refusal());
  return folder_.IsOpen();
}

void TnmqSqlLog::reportFileTrouble(const QString &text) {
  if (text == reportedTrouble_) return;
  reportedTrouble_ = text;
  LogInternalWarning(text + QStringLiteral(" Das SQL-Protokoll wird nur an das SQL-Log-Fenster gesendet."));
}

void TnmqSqlLog::sendCommand(const QString &command, const QString &text) const {
  if (!on()) return;
  SendCopyDataMessage(sqlLogViewerName(), QStringLiteral("COMMAND#") + command + kCrLf + text, tag_, true);
}
