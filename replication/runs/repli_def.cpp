// The run of one replication definition: its lines read, each line's SQL
// restricted by its parameters and exported with its record trees, the run
// protocol file and the process-wide results; and the definition list.
#include "replication/runs/repli_def.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/clipboard.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/file_names.h"
#include "foundation/file_text.h"
#include "foundation/ini_routines.h"
#include "foundation/macro_values_only.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/progress_controls.h"
#include "foundation/progress_dialog.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/sql_text_tests.h"
#include "foundation/text_values.h"
#include "foundation/txt_file.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/scope_exit.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/dataset/field.h"
#include "replication/file/archives.h"
#include "replication/checks/definition_statement_check.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/import/manager_tables.h"
#include "replication/trees/online_replication.h"
#include "replication/rules/replication_direction.h"
#include "replication/trees/trans_replica.h"
#include "replication/export/transport_export.h"
#include "replication/export/transport_parts.h"

QString repliProtocolText;
QString repliResultText;
TFailureText repliImportFailure;
int repliCount = 0;
int repliRecordCount = 0;
int repliFileCount = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A sidecar holds the 32 hex digits of its file's MD5 (md5_sidecar.h).
constexpr qint64 kSidecarBytes = 32;

// A value that names a client or user: not empty, not "-1", no sign.
bool isSidValue(const QString &value) {
  return !value.isEmpty() && value != QStringLiteral("-1") && !value.startsWith(QLatin1Char('-'));
}

// A user sid reaches the statement as a number, anything else quoted.
QString sidLiteral(const QString &value) {
  if (isInteger(value, false)) return value;
  return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The line's export writes rows of one of the installation's own tables.
bool writesManagerTable(const QString &lineSql) {
  const QStringList tables = definitionLineTables(lineSql);
  return std::any_of(tables.begin(), tables.end(), [](const QString &table) { return isManagerTable(table); });
}

int writeModeOf(const QString &text, int otherwise) {
  const QString mode = text.trimmed().toUpper();
  if (mode == QStringLiteral("U")) return 0;
  if (mode == QStringLiteral("D")) return 1;
  if (mode == QStringLiteral("A")) return 2;
  return otherwise;
}

QString protocolName(const QString &name) {
  QString path = name, safe, fileName;
  makeFilePathSafe(path, true, safe);
  BuildProtocolFileName(safe, QString(), fileName);
  return gloParamStr(QStringLiteral("GloProtPath")) + fileName;
}

// The line's file: the base name with "_" + definition number + "_" + the
// line number in three digits before the extension.
QString lineFileName(const QString &base, const QString &defNumber, int line) {
  const int dot = base.lastIndexOf(QLatin1Char('.'));
  return base.left(dot) + QLatin1Char('_') + defNumber + QLatin1Char('_') +
         QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0')) + base.mid(dot);
}

QString withSlash(const QString &folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

void setCountLabel(TnmqProgressLabel *label, TnmqProgressBar *bar) {
  if (label && bar) label->SetCaption(QString::number(bar->Position()) + QLatin1Char('/') + QString::number(bar->Max()));
}

// The arguments and state of one definition run.
class RepliDefRun {
 public:
  struct Args : RepliDefRequest {
    TDateTime *lastRepliDate;
  };

  RepliDefRun(const Args &args, TTransReplica &replica) : a_(args), rep_(replica) {}

  bool Run() {
    QString bez, s17Sid;
    readDefinition(bez, s17Sid);
    rep_.Title = QStringLiteral("TransRepli ") + bez;
    if (rep_.OnlineMode) {
      rep_.ProtocolFileName = protocolName(rep_.Title);
    } else {
      rep_.ProtocolFileName = protocolName(QStringLiteral("REPLI_") + a_.filePart);
      rep_.BaseFileName = outputFolder() + QStringLiteral("REPLI_") + a_.filePart + QStringLiteral(".trp");
    }
    if (QFileInfo::exists(rep_.ProtocolFileName)) QFile::remove(rep_.ProtocolFileName);
    bool result = false;
    int lineCount = -1;
    if (isNumber(s17Sid)) {
      TempDatasource lines(a_.remoteServer, false);
      const QString sql = QStringLiteral("select * from kvd_s1710 s1710 \r\nwhere \r\n  s1710.s17_sid = ") +
                          s17Sid + QStringLiteral("  and s1710.deleted > -1 \r\n  and s1710.inaktiv = 0 \r\n"
                                                  "order by s1710.lfdnr");
      if (data_request(a_.remoteServer, lines.get(), sql) == 0) {
        lineCount = lines->RecordCount();
        result = lineCount == 0 || runLines(lines.get(), bez, lineCount);
      }
    }
    // Lines lost with the protocol file fail the run: they stay in its
    // protocol text, after what the file holds.
    if (!unwritten_.isEmpty()) result = false;
    repliCount = lineCount;
    repliResultText = QString::number(lineCount) +
                      (result ? QStringLiteral(" Export-Abfragen, Ok") : QStringLiteral(" Export-Abfragen, Fehler"));
    if (!rep_.OnlineMode && QFileInfo::exists(rep_.ProtocolFileName))
      repliProtocolText += framedFileText(rep_.ProtocolFileName);
    if (!unwritten_.isEmpty()) repliProtocolText += unwritten_.join(kCrLf) + kCrLf;
    return result;
  }

 private:
  static bool isNumber(const QString &text) { return isInteger(text.trimmed(), false); }

  // The definition's name and group in one look-up. The group, a number,
  // comes last; a name holding the separator comes quoted.
  void readDefinition(QString &bez, QString &s17Sid) {
    const QString both = dbLookup(a_.remoteServer, QStringLiteral("kvd_s1711"), QString(), a_.sid,
                                  QStringLiteral("sid"), QStringLiteral("bez;s17_sid"), QStringLiteral(";"));
    const int split = int(both.lastIndexOf(QLatin1Char(';')));
    if (split < 0) return;
    bez = both.left(split);
    if (bez.contains(QLatin1Char(';'))) bez = stripQuotes(bez, QStringLiteral("'"), true);
    s17Sid = both.mid(split + 1);
  }

  // The folder the files are written into.
  QString outputFolder() const {
    return a_.heldOutputFolder.isEmpty() ? withSlash(a_.outputFolder) : a_.heldOutputFolder;
  }

  // A text as messages and protocols show it: a file written through the
  // held folder is named in the output folder.
  QString shown(QString text) const {
    if (!a_.heldOutputFolder.isEmpty()) text.replace(a_.heldOutputFolder, withSlash(a_.outputFolder));
    return text;
  }

  void log(const QString &text) { append(text, true); }
  void line(const QString &text) { append(text, false); }

  // A line of the run's protocol file. One the file does not take is kept
  // for the run's protocol text; the first says why, also on the error
  // channel.
  void append(const QString &text, bool logLine) {
    const QString &file = rep_.ProtocolFileName;
    QString reason;
    if (logLine ? AppendLogLine(file, text, &reason) : AppendTextLine(file, text, &reason)) return;
    if (unwritten_.isEmpty()) {
      const QString fault = protocolFileFault(file, reason);
      showError(fault);
      unwritten_ << fault;
    }
    unwritten_ << (logLine ? QStringLiteral("--> ") + nowStr() + QLatin1Char(' ') + text : text);
  }

  bool runLines(TnmqDatasource *lines, const QString &bez, int lineCount) {
    if (validDate(*a_.lastRepliDate) == 0.0) *a_.lastRepliDate = EncodeDate(1800, 1, 1);
    TDateTime imported = 0.0;
    if (!importedSinceLastRun(imported)) return false;
    if (rep_.OnlineMode && !openOnline()) return false;
    from_ = exportLowerBound(*a_.lastRepliDate, imported, margin_);
    setGloParamStr(QStringLiteral("GloLastTransRepliDate"), dateToStr(from_));
    hourGlassOn();
    TfrmProgressDlg *dialog = nullptr;
    // A line that throws must not leave the dialog's level, the wait cursor
    // or the direct connection open for the program's next pass.
    const TScopeExit cleanUp([&] {
      if (dialog) dialog->EndProgress();
      hourGlassOff();
      if (rep_.OnlineMode) rep_.directConnectClose();
    });
    if (rep_.OnlineMode && rep_.Online()) rep_.Online()->LogStart(*a_.lastRepliDate);
    if (a_.lineBar) {
      a_.lineBar->SetMax(lineCount);
      a_.lineBar->SetPosition(0);
      setCountLabel(a_.countLabel, a_.lineBar);
    } else {
      dialog = BeginProgress(a_.form, QStringLiteral("Transport-Replikation"), bez + QStringLiteral("..."),
                             lineCount, true);
    }
    // A file export runs its lines on the own connection, in its dialect;
    // only online the replication database may speak another.
    mssql_ = rep_.OnlineMode ? rep_.ReplicaIsMSSQL(a_.remoteServer) : IsMSSQL(a_.remoteServer);
    bool result = true;
    int number = 0;
    for (lines->first(); !lines->eof() && result; lines->next()) {
      result = runLineFramed(lines, ++number, lineCount);
      if (!stepProgress(dialog)) break;
    }
    if (number < lineCount || !result)
      log(gloCancel() ? protocolText(u"Abbruch durch Benutzer") : protocolText(u"Abbruch nach Fehler"));
    if (rep_.OnlineMode && rep_.Online()) rep_.Online()->LogEnd(number >= lineCount && result);
    return result && !gloCancel();
  }

  // The earliest change that imports wrote since the last replication
  // (less the margin), which that export may have missed; 0 when none.
  bool importedSinceLastRun(TDateTime &imported) {
    QString error;
    if (importedSinceLastRepli(a_.remoteServer, *a_.lastRepliDate, a_.useInsDate, margin_, imported, error))
      return true;
    failBox(protocolText(u"Die verspätet importierten Änderungen konnten nicht gelesen werden: %1", error));
    return false;
  }

  // The direct connection and, as server side, the clients' oldest delivery
  // date: the earlier of it and the own date is the one used.
  bool openOnline() {
    if (!rep_.directConnectOpen(a_.remoteServer)) return false;
    if (!a_.serverSide) return true;
    TDateTime server = 0.0;
    if (!getLastReplidateFromServer(rep_.Online()->DatasourceA(), server, *a_.lastRepliDate, rep_.ProtocolFileName)) {
      rep_.directConnectClose();
      return false;
    }
    const TDateTime used = std::min(double(server), double(*a_.lastRepliDate));
    line(QStringLiteral("Datum letzte Replikation: Client ") + dateToStr(*a_.lastRepliDate) +
         QStringLiteral(", Server ") + dateToStr(server) + QStringLiteral(", verwendet ") + dateToStr(used));
    *a_.lastRepliDate = used;
    return true;
  }

  // False when the person confirmed a cancel.
  bool stepProgress(TfrmProgressDlg *dialog) {
    if (a_.lineBar) {
      if (a_.recordBar) a_.recordBar->SetPosition(0);
      a_.lineBar->StepIt();
      setCountLabel(a_.countLabel, a_.lineBar);
      return true;
    }
    if (dialog && !dialog->Step() && askYesNo(QStringLiteral("Wollen Sie den Export abbrechen?"))) {
      setGloCancel(true);
      return false;
    }
    return true;
  }

  bool runLineFramed(TnmqDatasource *lines, int number, int lineCount) {
    try {
      return runLine(lines, number, lineCount);
    } catch (const Exception &e) {
      const QString text = protocolText(u"Fehler bei der Transport-Replikation: %1", shown(e.Message()));
      if (rep_.ReportErrors) showError(text);
      else log(text);
      return false;
    }
  }

  QString lineParam(const QString &params, const QString &key, const QString &def) {
    QString value;
    return getTextValue(params, key, def, kCrLf, value);
  }

  bool runLine(TnmqDatasource *lines, int number, int lineCount) {
    QString sql = lines->asString(QStringLiteral("inhalt"));
    const QString params = lines->asString(QStringLiteral("params"));
    const QString direction = lineDirection(params);
    // All directions hold for application tables; the installation's own
    // go only where the line sends them, as the receiver takes them only so.
    if ((!a_.allDirections || writesManagerTable(sql)) && !lineLeavesSide(direction, a_.serverSide)) {
      line(QStringLiteral("Keine Daten übertragen wegen ") + direction + kCrLf + sql);
      return true;
    }
    if (!lineStatementAllowed(sql)) return false;
    // All the line's run expands gives values only, and every statement it
    // prepares is one SELECT. A refusal fails the line, also where a caller
    // on the way caught it.
    TMacroValuesOnly valuesOnly(expandedStatementFault);
    bool ok = false;
    try {
      ok = runAllowedLine(lines, sql, params, number, lineCount);
    } catch (const EMacroValuesOnly &) {
      // noted in the scope
    }
    if (valuesOnly.Fault().isEmpty()) return ok;
    refuseLine(valuesOnly.Fault(), sql);
    return false;
  }

  bool runAllowedLine(TnmqDatasource *lines, QString sql, const QString &params, int number, int lineCount) {
    rep_.WriteMode = writeModeOf(lineParam(params, QStringLiteral("WRITEMODE"), QString()), rep_.DefaultWriteMode);
    QString prefix;
    const bool dated = lineParam(params, QStringLiteral("ADD_LAST_TRANS_REPLI_DATE"), QString()).startsWith(QLatin1Char('1'));
    // Online mode needs the line in both dialects, one for each database.
    QString msSqlSql = sql;
    if (dated) {
      prefix = sqlGetFromAlias(sql, 1, true);
      if (!prefix.isEmpty()) prefix += QLatin1Char('.');
      msSqlSql = sqlAddWhere(sql, dateCondition(prefix, true), false);
      sql = sqlAddWhere(sql, dateCondition(prefix, rep_.OnlineMode ? false : mssql_, treeTable(sql, params)), false);
    }
    const QString client = clientCondition(lineParam(params, QStringLiteral("md_filter"), QStringLiteral("1")),
                                           dated ? prefix : QString());
    sql = sqlAddWhere(sql, client, false);
    msSqlSql = sqlAddWhere(msSqlSql, client, false);
    if (a_.nameLabel) a_.nameLabel->SetCaption(lines->asString(QStringLiteral("bez")));
    QCoreApplication::processEvents();
    const bool last = number == lineCount;
    if (rep_.OnlineMode)
      return rep_.onlineLineReplication(a_.remoteServer, sql, a_.runTime, last, a_.recordBar, msSqlSql);
    const QString comment = rep_.Title + QStringLiteral(" (") + QString::number(lines->recno()) + QLatin1Char(')');
    return exportLine(sql, params, comment, number, last);
  }

  // A line runs only as one SELECT, read as the data layer will send it;
  // anything else fails the line.
  bool lineStatementAllowed(const QString &sql) {
    QString sent = sql, result;
    ApplyDialectMarkers(a_.remoteServer, sent);
    removeSqlComments(sent, true, false, result);
    const QString fault = definitionStatementFault(sent);
    if (fault.isEmpty()) return true;
    refuseLine(fault, sql);
    return false;
  }

  void refuseLine(const QString &fault, const QString &sql) {
    const QString text =
        protocolText(u"Die SQL-Anweisung der Definitionszeile wird nicht ausgeführt: %1", fault) + kCrLf + sql;
    if (rep_.ReportErrors) showError(text);
    else log(text);
  }

  // The rows changed within the bounds; with a tree table, also its roots
  // below which a row of the tree changed.
  QString dateCondition(const QString &prefix, bool mssql, const QString &tree = QString()) {
    const TDateTime from = from_;
    const QString changedColumn = a_.useInsDate ? QStringLiteral("ins_date") : QStringLiteral("upd_date");
    const auto range = [&](const QString &column) {
      return SqlDateRangeCondition(a_.remoteServer, column, mssql, from, a_.runTime);
    };
    QString condition = QStringLiteral("(") + range(prefix + changedColumn) + QStringLiteral(") or (") +
                        range(prefix + QStringLiteral("del_date")) + QStringLiteral(")");
    if (tree.isEmpty()) return condition;
    const QString details = TransReplicaChangeCondition(a_.remoteServer, tree, prefix,
                                                        {changedColumn, QStringLiteral("del_date")}, range);
    return details.isEmpty() ? condition : condition + QStringLiteral(" or ") + details;
  }

  // The table whose record tree a root drags along when one of its rows
  // changed: the line's table in file mode. Online, a line copies its own
  // rows only. The modes whose header WHERE marks deleted or replaces what
  // it selects on the receiving side (2, 4, 5) keep to the roots' own
  // dates, so that no receiver loses more than the roots sent to it.
  QString treeTable(const QString &sql, const QString &params) {
    if (rep_.OnlineMode) return QString();
    const int mode = lineParam(params, QStringLiteral("ImportMode"), QStringLiteral("8")).trimmed().toInt();
    if (mode == 2 || mode == 4 || mode == 5) return QString();
    return sqlGetFromTable(sql, 1, false);
  }

  QString clientCondition(const QString &filter, const QString &p) {
    const QString client = gloParamStr(QStringLiteral("GloMandantSID"));
    if (!isSidValue(client)) return QString();
    QString mode = filter.toUpper();
    if (mode == QStringLiteral("1")) mode = QStringLiteral("BOTH");
    if (mode == QStringLiteral("SYSTEM")) return QStringLiteral("(") + p + QStringLiteral("mandant = -1)");
    if (mode == QStringLiteral("MANDANT")) return QStringLiteral("(") + p + QStringLiteral("mandant = ") + client + QLatin1Char(')');
    if (mode == QStringLiteral("BOTH"))
      return QStringLiteral("(") + p + QStringLiteral("mandant = -1 or ") + p + QStringLiteral("mandant = ") + client + QLatin1Char(')');
    return QString();
  }

  bool exportLine(const QString &sql, const QString &params, const QString &comment, int number, bool last) {
    TempDatasource ds(a_.remoteServer);  // freed also when the line raises
    const QString query = a_.infoMode ? sqlCountStatement(sql) : sql;
    const QString table = sqlGetFromTable(sql, 1, false);
    const QString tree = GetTransReplicaDefinition(table, QString(), false, true, QString());
    setGloParamStr(QStringLiteral("GloReconcileText"), QString());
    bool hasRows = false;
    if (tree.split(QLatin1Char(';')).size() < 2) {
      ds->SetRemoteServer(a_.remoteServer);
      ds->SetDataMode(1);
      ds->setDatasetOption(QStringLiteral("CursorLocation"), QStringLiteral("UseServer"));
      ds->setSQL(query);
      ds->open();  // answers a failed client filter, not whether rows came
      // No first row after the open: no rows, without the count's statement.
      hasRows = ds->DataSet()->Active() && !ds->eof() && ds->RecordCount() > 0;
    } else {
      hasRows = data_request(a_.remoteServer, ds.get(), query, comment) == 0 && ds->RecordCount() > 0;
    }
    bool ok = true;
    const QString error = gloParamStr(QStringLiteral("GloReconcileText"));
    if (hasRows && a_.infoMode) {
      ds->first();
      repliRecordCount += ds->DataSet()->Fields()[0]->AsInteger();
    } else if (hasRows) {
      ok = exportRows(ds.get(), sql, table, params, comment, number, last);
    } else if (error.isEmpty()) {
      log(QStringLiteral("Keine Daten ") + kCrLf + sql);
    } else {
      ok = false;
      if (a_.infoMode) {
        showError(QStringLiteral("SQL-Fehler : ") + error + kCrLf + kCrLf + sql);
        copyToClipboard(sql);
      }
      log(error + kCrLf + sql);
    }
    QCoreApplication::processEvents();
    return ok && !gloCancel();
  }

  bool exportRows(TnmqDatasource *ds, const QString &sql, const QString &table, const QString &params,
                  const QString &comment, int number, bool last) {
    const int count = ds->RecordCount();
    log(QString::number(count) + QStringLiteral(" Datensätze ") + kCrLf + sql);
    repliRecordCount += count;
    QString file = lineFileName(rep_.BaseFileName, a_.defNumber, number);
    // A tree that does not parse must fail the line, or the participant's
    // last replication would move past rows never sent.
    if (!rep_.Parse(a_.remoteServer, table, QString())) return false;
    if (a_.recordBar) {
      a_.recordBar->SetMax(count);
      a_.recordBar->SetPosition(0);
    }
    // The line's files, each within what the receiver unpacks.
    TTransportParts parts(file, fileBound(), [this](const QString &name) { return shown(name); });
    QString error;
    if (!parts.Open(error)) {
      failBox(error);
      return false;
    }
    QString protName;
    BuildProtocolFileName(file, gloParamStr(QStringLiteral("GloProtPath")), protName);
    std::unique_ptr<TProtFile> prot;
    errno = 0;
    if (!OpenProtocol(prot, protName, QStringLiteral("Transport-Export"), comment, parts.ShownName(),
                      gloParamStr(QStringLiteral("GloUserCaption")), sql, false, last)) {
      failBox(protocolFileFault(protName, lastSystemErrorText()));
      return false;
    }
    bool ok = true;
    int mode = 8;
    const QString modeText = lineParam(params, QStringLiteral("ImportMode"), QString());
    if (!modeText.isEmpty()) {
      bool numeric = false;
      mode = modeText.toInt(&numeric);
      if (!numeric) {
        showError(protocolText(u"Falscher Importmodus \"%1\"", modeText));
        ok = false;
      }
    }
    if (ok) {
      rep_.Parts = &parts;
      rep_.Protocol = prot.get();
      setGloError(QString());
      ok = rep_.transportExportReplica(ds, file, QString(), comment, true, true, last, false, mode, nullptr);
      rep_.Parts = nullptr;
      rep_.Protocol = nullptr;
      if (gloCancel()) ok = false;
      // Why a row could not be written (a full disk, say), as the export
      // left it.
      if (parts.Overflowed()) failBox(overflowText(parts));
      else if (!ok && !gloCancel() && !gloError().isEmpty()) failBox(shown(gloError()));
    }
    if (!prot->CloseProtocol(false)) {
      failBox(protocolFileFault(prot->sFileName, prot->SystemErrorText()));
      ok = false;
    }
    if (ok && !parts.Finish(error)) {
      failBox(error);
      ok = false;
    }
    if (ok && a_.writtenFiles) *a_.writtenFiles << parts.Names();
    return ok;
  }

  // The largest transport file the receiver unpacks: the unpack bounds of
  // this installation's ini, which a receiver with the same bounds holds
  // to (the archive's bound takes the sidecar too).
  qint64 fileBound() const {
    if (a_.maxFileBytes > 0) return a_.maxFileBytes;
    const TUnpackLimits limits = unpackLimits();
    return std::min(limits.maxEntryBytes, limits.maxArchiveBytes - kSidecarBytes);
  }

  QString overflowText(const TTransportParts &parts) const {
    const TUnpackLimits limits = unpackLimits();
    const qint64 bound =
        a_.maxFileBytes > 0 ? a_.maxFileBytes : std::min(limits.maxEntryBytes, limits.maxArchiveBytes);
    const QString receiver = a_.receiver.isEmpty() ? QStringLiteral("der Empfänger")
                                                   : QStringLiteral("der Teilnehmer ") + a_.receiver;
    return protocolText(u"Der Satz der Tabelle %1 mit dem Schlüssel %2 ergibt mit dem, was mit ihm gehen muss, allein "
                        u"eine Transportdatei von mehr als %3; so große Dateien entpackt %4 nicht (UnpackMaxEntryMB, "
                        u"UnpackMaxArchiveMB). Der Export wird nicht gesendet.",
                        parts.OverflowTable(), parts.OverflowKey(), transportBoundText(bound), receiver);
  }

  void failBox(const QString &text) {
    showError(text);
    log(text);
  }

  Args a_;
  TTransReplica &rep_;
  QStringList unwritten_;  // what the run's protocol file did not take
  bool mssql_ = false;
  const int margin_ = exportDateMarginMinutes();
  TDateTime from_ = 0.0;  // the lower bound of the date restriction
};

}  // namespace

QString repliProtocolFileName(const QString &name) { return protocolName(name); }

bool transportExportRepliDef(const RepliDefRequest &request, TDateTime &lastRepliDate) {
  TTransReplica replica;
  replica.ServerSide = request.serverSide;
  replica.ReportErrors = request.reportErrors;
  replica.CompareUpdDates = request.compareUpdDates;
  replica.OnlineMode = request.outputFolder.trimmed().isEmpty();
  const QString settings = replica.SettingsFile();
  const QString mode = QFileInfo::exists(settings)
                           ? readIniStr(settings, QStringLiteral("Replica"), QStringLiteral("writemode"))
                           : QString();
  replica.DefaultWriteMode = writeModeOf(mode, 1);
  replica.WriteMode = replica.DefaultWriteMode;
  RepliDefRun::Args args{request, &lastRepliDate};
  if (args.runTime == 0.0) args.runTime = Now();
  RepliDefRun run(args, replica);
  return run.Run();
}

bool get_S17_Rep_Layouts(TnmqCustomConnection *remoteServer, TnmqDatasource *datasource, const QString &userSid,
                         const QString &condition) {
  try {
    QString sql = QStringLiteral("select s1711.* \r\nfrom \r\n  kvd_s1711 s1711 \r\n");
    if (isSidValue(userSid)) {
      sql += QStringLiteral("    LEFT JOIN kvd_s5040 s5040 ON \r\n      s5040.obj_id = s1711.id \r\n"
                            "      and  (nvl(S5040.MODUS,0) = 0 \r\n"
                            "            or ((S5040.MODUS = 1 or S5040.MODUS = 4) and S5040.S50_SID = ") +
             sidLiteral(userSid) + QStringLiteral(")) \r\nwhere \r\n  s1711.typ = 3 \r\n");
    } else {
      sql += QStringLiteral("where \r\n  (s1711.typ = 3) \r\n");
    }
    if (!condition.trimmed().isEmpty()) sql = sqlAddWhere(sql, condition, false);
    sql += QStringLiteral("order by \r\n  s1711.tv_lvl, s1711.tv_pos");
    TnmqCustomConnection *connection = datasource->Connection() ? datasource->Connection() : remoteServer;
    data_request(connection, datasource, sql, QStringLiteral("Replikationsdefinitionen"));
    return datasource->RecordCount() > 0;
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("get_S17_Rep_Layouts()"));
    return false;
  }
}
