// Online replication. Map of this file: opening and closing the direct
// connection, the protocol entries, the server's last delivery date, and
// the replication of one line.
#include "replication/trees/online_replication.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <vector>

#include "data/ado_connection.h"
#include "data/apply_updates.h"
#include "data/connect_with_login.h"
#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/db_logger.h"
#include "data/db_utils.h"
#include "data/odac_connection.h"
#include "data/record_copy.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/file_names.h"
#include "foundation/file_routines.h"
#include "foundation/file_text.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/password_cipher.h"
#include "foundation/progress_controls.h"
#include "foundation/prot_file.h"
#include "foundation/system_information.h"
#include "foundation/txt_file.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time_format.h"
#include "platform/exceptions.h"
#include "replication/rules/latest_change.h"
#include "replication/trees/trans_replica.h"

namespace {

const QString crlf = QStringLiteral("\r\n");
// Needed rows read and saved together: one statement per side and one
// save per batch instead of three per row, within every dialect's limit
// of values in a list.
constexpr size_t kBatchRows = 500;
// What a batch may hold of long values (CLOBs and BLOBs, both sides'
// together, as the engines count them): a batch and the copies it saves
// hold a few values' worth, and a row of a longer one goes alone.
constexpr qint64 kBatchBytes = 4 << 20;
// A part's source rows whose long values pass this are let go before its
// save; smaller ones stay for the next part, whose read of the same shape
// then costs less.
constexpr qint64 kLetGoBytes = 1 << 20;
// The select item of those sizes.
const QString kLongBytes = QStringLiteral("NMQ_LONG_BYTES");

QString protocolCode(bool serverSide) {
  return serverSide ? QStringLiteral("REPLI_NOTEBOOK_SERVER") : QStringLiteral("REPLI_NOTEBOOK_CLIENT");
}

// The size of a row's long values as the engine has it without handing
// them over (characters of a CLOB, bytes of a BLOB), as the select item
// kLongBytes; none without long columns.
QStringList longBytesItem(const QStringList &longColumns, bool mssql) {
  if (longColumns.isEmpty()) return {};
  QStringList sizes;
  for (const QString &column : longColumns)
    sizes << (mssql ? QStringLiteral("coalesce(datalength(%1), 0)") : QStringLiteral("coalesce(dbms_lob.getlength(%1), 0)"))
                 .arg(column);
  return {sizes.join(QStringLiteral(" + ")) + QStringLiteral(" as ") + kLongBytes};
}

// The sizes a row read with longBytesItem has; 0 without them.
qint64 longBytesOf(const TDataSet *row) {
  const TField *bytes = row->FindField(kLongBytes);
  return bytes ? qint64(bytes->AsFloat()) : 0;
}

}  // namespace

// The datasources of an open direct connection, made in this order and
// freed together: A and C on the replication database's provider, B and D
// on the own database's "p0", standard filters on.
struct TOnlineReplication::Datasources {
  Datasources(TnmqCustomConnection *direct, const QString &directProvider, TnmqCustomConnection *own)
      : a(direct, false, directProvider), c(direct, false, directProvider), b(own, false), d(own, false) {
    // A row copy overwrites the row of its key whatever its state: one
    // marked deleted (import mode 4 marks the root rows first) or inactive
    // must be found, or the copy would append its key a second time.
    c->nmqStandardFieldParams()->SetShowDeleted(true);
    c->nmqStandardFieldParams()->SetShowInactive(true);
  }
  TempDatasource a, c, b, d;
};

TOnlineReplication::TOnlineReplication(TTransReplica &replica) : replica_(replica) {}

TOnlineReplication::~TOnlineReplication() { Close(); }

TnmqDatasource *TOnlineReplication::DatasourceA() const { return sides_ ? sides_->a.get() : nullptr; }

// ---- Opening and closing ------------------------------------------------------------

bool TOnlineReplication::Open(TnmqCustomConnection *ownConnection) {
  const QString settings = replica_.SettingsFile();
  if (!checkFileExists(settings)) return false;
  own_ = ownConnection;
  replica_.OnlineMode = true;
  hourGlassOn();
  const QString section = QStringLiteral("login");
  QString user = readIniStr(settings, section, QStringLiteral("User"));
  QString alias = readIniStr(settings, section, QStringLiteral("Alias"));
  bool ok = false;
  try {
    QString password = DecryptText(readIniStr(settings, section, QStringLiteral("Passw")), QString(), true);
    if (user.isEmpty()) user = gloParamStr(QStringLiteral("GloUser"));
    if (password.isEmpty()) password = gloParamStr(QStringLiteral("GloPassw"));
    replica_.OraLogin = readIniBool(settings, section, QStringLiteral("OraLogin"), false);
    if (replica_.OraLogin) direct_ = std::make_unique<TnmqODACConnection>();
    else direct_ = std::make_unique<TnmqADOConnection>();
    direct_->setObjectName(QStringLiteral("DirectConnection"));
    // It logs in with the settings file's own user and alias, never through
    // an alias handed to a remote server.
    direct_->SetSettingsSwitch(false);
    if (direct_->LoadFromConnectionFile(settings) != 0)
      throw Exception(QStringLiteral("Fehler bei der Initialisierung der Direkt-Connnection zur Replikationsdatenbank"));
    direct_->SetProtUse((own_ && own_->GetProtUse()) ||
                        readIniBool(settings, QStringLiteral("Debug"), QStringLiteral("ProtUse"), false));
    if (replica_.OraLogin)
      ok = openOracle(user, password, alias, readIniBool(settings, section, QStringLiteral("ShowDialog"), false));
    else
      ok = openMsSql(readIniStr(settings, section, QStringLiteral("UDLFile")));
    replica_.ReadCursorUseServer =
        readIni(settings, QStringLiteral("Replica"), QStringLiteral("MSSQLReadCursorUseServer"), QStringLiteral("1")) ==
        QStringLiteral("1");
    replica_.WriteCursorUseServer =
        readIni(settings, QStringLiteral("Replica"), QStringLiteral("MSSQLWriteCursorUseServer"), QStringLiteral("0")) ==
        QStringLiteral("1");
    if (ok && direct_->GetProtUse()) direct_->InitAppParams();
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("directConnectOpen User: ") + user + QStringLiteral(", Alias: ") + alias);
    ok = false;
  }
  if (!ok) Close();
  hourGlassOff();
  return ok;
}

bool TOnlineReplication::openOracle(const QString &user, const QString &password, const QString &alias,
                                    bool showDialog) {
  sides_ = std::make_unique<Datasources>(direct_.get(), QStringLiteral("pDOA"), own_);
  QString u = user, p = password, a = alias;
  return ConnectWithLogin(direct_.get(), u, p, a, showDialog, true);
}

bool TOnlineReplication::openMsSql(const QString &udlFile) {
  // A relative name (also none) is taken in the settings file's folder.
  const QString folder = QFileInfo(replica_.SettingsFile()).absolutePath() + QLatin1Char('/');
  const QString udl = QDir::isAbsolutePath(udlFile) ? udlFile : folder + udlFile;
  if (!QFileInfo(udl).isFile()) {
    showError(QStringLiteral("Die Datei ") + udl + QStringLiteral(" wurde nicht gefunden."));
    return false;
  }
  sides_ = std::make_unique<Datasources>(direct_.get(), QStringLiteral("pADO"), own_);
  auto *ado = static_cast<TnmqADOConnection *>(direct_.get());
  ado->SetUdlFile(udl, QString());
  return ado->ConnectUDL() == 0;
}

void TOnlineReplication::Close() {
  if (!direct_ && !sides_) return;
  hourGlassOn();
  sides_.reset();
  if (direct_) direct_->disconnect();
  direct_.reset();
  hourGlassOff();
}

// ---- Record-tree copies ----------------------------------------------------------------

// One row by its key value, which is bound: overwritten when the
// replication database has it, appended otherwise, then saved.
bool TOnlineReplication::copyRow(TDataSet *source, const QString &table, const QString &keyColumn) {
  const TField *key = source->FindField(keyColumn);
  const QString value = key ? key->AsString() : QString();
  const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + keyColumn +
                      QStringLiteral(" = :KEY");
  TnmqDatasource *c = sides_->c.get();
  if (data_request(direct_.get(), c, sql, QString(), QStringList{value.isEmpty() ? QStringLiteral("-9999") : value},
                   true) != 0)
    return false;
  const bool exists = c->RecordCount() > 0;
  if (exists) c->DataSet()->Edit();
  if (!RecordCopy(source, c->DataSet(), !exists, QString(), false, true)) {
    c->DataSet()->Cancel();  // a half-copied row is never saved
    return false;
  }
  apply_updates_ds(direct_.get(), c, false);
  return gloParamStr(QStringLiteral("GloReconcileNum")).toInt() == 0;
}

bool TOnlineReplication::CopyRows(TnmqDatasource *rows, const QString &table, const QString &keyColumn,
                                  bool singleRecord) {
  if (!direct_ || !sides_ || !rows) return false;
  if (singleRecord) return rows->eof() || copyRow(rows->DataSet(), table, keyColumn);
  for (rows->first(); !rows->eof(); rows->next())
    if (!copyRow(rows->DataSet(), table, keyColumn)) return false;
  return true;
}

bool TOnlineReplication::SoftDeleteRoot(const QString &tableWithAlias, const QString &table, const QString &where,
                                        const QStringList &values) {
  if (direct_ && SoftDeleteSql(direct_.get(), tableWithAlias, where, values)) return true;
  showError(QStringLiteral("Fehler bei data_delete: ") + gloParamStr("GloReconcileText") + crlf +
            QStringLiteral("Table: ") + table + crlf + QStringLiteral("Where: ") + where);
  return false;
}

// ---- Protocol entries -----------------------------------------------------------------

void TOnlineReplication::logEntry(const QString &info1, const QString &info2, const QString &info3, int count1,
                                  int count2, int count3, int count4, const QString &remark) {
  if (!direct_ || !sides_) return;
  TnmqExProtokoll protocol;
  protocol.AddDBLogger(direct_.get(), sides_->a.get(), 30);
  protocol.Open(QUuid::createUuid().toString(QUuid::WithoutBraces));
  protocol.Log(1, protocolCode(replica_.ServerSide), QStringLiteral("Notebook-Replikation"), nullptr, QVariant(), info1,
               info2, info3, getComputerName(), count1, count2, count3, count4, remark);
  protocol.CloseAll();
}

void TOnlineReplication::LogStart(TDateTime lastDate) {
  logEntry(QString(), QString(), FormatDateTime(QStringLiteral("yyyymmdd"), lastDate), 0, 0, 0, -1, QString());
}

void TOnlineReplication::LogEnd(bool allLinesPassed) {
  const QString framed = QFileInfo::exists(replica_.ProtocolFileName) ? framedFileText(replica_.ProtocolFileName)
                                                                       : QString();
  logEntry(QString::number(replica_.ProcessedCount) + QStringLiteral(" Datensätze verarbeitet"),
           QString::number(replica_.ChangedCount) + QStringLiteral(" Datensätze geändert"),
           QString::number(replica_.FailedCount) + QStringLiteral(" Fehler"), replica_.ProcessedCount,
           replica_.ChangedCount, replica_.FailedCount, allLinesPassed ? 1 : 0, framed);
}

// ---- The server's last delivery date ---------------------------------------------------

QString lastReplidateSql(TDateTime clientDate) {
  const QStringList lines{
      QStringLiteral("select "),
      QStringLiteral("  min(von_Date) as Lastdate "),
      QStringLiteral("from "),
      QStringLiteral("  (--kleinstes Von-Lieferdatum je Repli-Computer, der nach Stichtag geliefert hat "),
      QStringLiteral("   --INFO_3 = letztes Von-Lieferdatum im Format JJJJMMTT "),
      QStringLiteral("    select distinct "),
      QStringLiteral("      info_4 "),
      QStringLiteral("     ,min(info_3) as von_Date   "),
      QStringLiteral("    from "),
      QStringLiteral("      kvd_D91 d91 "),
      QStringLiteral("    where "),
      QStringLiteral("          d91.ins_date > '") + FormatDateTime(QStringLiteral("dd.mm.yyyy"), clientDate) +
          QStringLiteral("' "),
      QStringLiteral("      and d91.deleted = 0   "),
      QStringLiteral("      and d91.code = 'REPLI_NOTEBOOK_CLIENT' "),
      QStringLiteral("      and (d91.info_4 <> '' OR d91.info_4 is not null) "),
      QStringLiteral("      and d91.count_4 = -1 "),
      QStringLiteral("    group by "),
      QStringLiteral("      d91.info_4  "),
  };
  return lines.join(crlf) + crlf + QStringLiteral("   ) b ");
}

bool getLastReplidateFromServer(TnmqDatasource *datasource, TDateTime &date, TDateTime clientDate,
                                const QString &protocolFile) {
  date = 0.0;
  if (!datasource) return false;
  const bool filters = datasource->nmqStandardFieldParams()->Enabled;
  datasource->nmqStandardFieldParams()->Enabled = false;
  const QString sql = lastReplidateSql(clientDate);
  auto *connection = qobject_cast<TnmqCustomConnection *>(datasource->GetRemoteServer());
  const bool ok = data_request(connection, datasource, sql,
                               QStringLiteral("Repli getLastReplidateFromServer"), QString(), true) == 0;
  if (ok) {
    const QString last = datasource->DataSet()->Active() && !datasource->eof()
                             ? datasource->asString(QStringLiteral("Lastdate")).trimmed()
                             : QString();
    date = clientDate;
    const QDate read = QDate::fromString(last, QStringLiteral("yyyyMMdd"));
    if (!last.isEmpty() && read.isValid()) {
      const TDateTime candidate = EncodeDate(read.year(), read.month(), read.day());
      if (validDate(candidate) != 0.0) date = candidate;
    }
  } else {
    AppendLogLine(protocolFile, QStringLiteral("Fehler beim Ermitteln der letzten Serverzeit: ") +
                                    gloParamStr("GloReconcileText") + crlf + sql);
  }
  datasource->nmqStandardFieldParams()->Enabled = filters;
  return ok;
}

// ---- One line -----------------------------------------------------------------------

// The copy of one line: source keys S and rows R on the side that gives,
// destination keys T and rows W on the side that receives.
class TOnlineReplication::Line {
 public:
  // The server side takes from the replication database, a client gives to it.
  Line(TOnlineReplication &o, TProtFile &protocol, TnmqProgressBar *bar)
      : r_(o.replica_),
        p_(protocol),
        bar_(bar),
        source_(r_.ServerSide ? o.direct_.get() : o.own_),
        target_(r_.ServerSide ? o.own_ : o.direct_.get()),
        s_(source_),
        t_(target_),
        row_(source_),
        w_(target_) {}

  bool Run(const QString &oracleSql, const QString &msSqlSql, TDateTime runTime);
  int updated = 0, appended = 0;

 private:
  // What the probe of a side's table found: the change dates it has and
  // its long columns.
  struct Columns {
    QStringList dates, longs;
  };
  QString sqlFor(TnmqCustomConnection *connection, const QString &oracleSql, const QString &msSqlSql, TDateTime runTime,
                 const Columns &columns) const;
  bool probeColumns(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &sql, const QString &side,
                    Columns &columns);
  bool openSource(const QString &sql);
  bool sourceWins() const;
  // A source row as S gave it: its key, its latest change (dated: it has
  // one), its place in S, counted from 1, and the size of its long values;
  // once the destination's rows were weighed, with the size of its row's
  // and whether it holds the key.
  struct Needed {
    QString key;
    double change;
    bool dated;
    int place;
    qint64 bytes;
    bool inTarget = false;
  };
  QString batchSql(int count, const QString &selectList = QStringLiteral("*")) const;
  QHash<QString, int> rowsByKey(TnmqDatasource *ds) const;
  bool targetKeeps(const Needed &row, TDataSet *target) const;
  bool weighTargetRows(std::vector<Needed> &batch);
  bool copyBatch(std::vector<Needed> &batch);
  bool copyPart(std::vector<Needed> &part, bool weighed);
  bool copyNeededRows();
  bool stopAt(const Needed &row);
  bool refused(const QString &text);
  bool save();
  void error(const QString &text) {
    ++errors_;
    p_.AddMessage(text, 1);
  }
  bool copyInto(bool exists, const QString &key);

  TTransReplica &r_;
  TProtFile &p_;
  TnmqProgressBar *bar_;
  TnmqCustomConnection *source_, *target_;
  TempDatasource s_, t_, row_, w_;  // standard filters off
  QString table_, key_, prefix_;
  bool compare_ = false;
  Columns sourceColumns_, targetColumns_;
  int errors_ = 0;
  int processed_ = 0;  // rows of S walked, up to the one a failure stopped at
};

QString TOnlineReplication::Line::sqlFor(TnmqCustomConnection *connection, const QString &oracleSql,
                                         const QString &msSqlSql, TDateTime runTime, const Columns &columns) const {
  const bool mssql = connection->IsMSSQL();
  const QStringList items = QStringList{key_} + columns.dates + longBytesItem(columns.longs, mssql);
  QString sql = sqlSetSelectList(mssql ? msSqlSql : oracleSql, items.join(QStringLiteral(", ")));
  const QString range = SqlDateRangeCondition(connection, prefix_ + QStringLiteral("ins_date"), mssql, 0.0, runTime);
  return range.trimmed().isEmpty() ? sql : sqlAddWhere(sql, QStringLiteral("(") + range + QStringLiteral(")"), false);
}

// Which of upd_date and del_date a side's table has (read with its keys
// when the line compares; without either on a side, rows on both sides
// are never compared newer) and its long columns, whose sizes are read
// with its keys.
bool TOnlineReplication::Line::probeColumns(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &sql,
                                            const QString &side, Columns &columns) {
  const QString probe = sqlSetSelectList(sqlReplaceWhere(sql, QStringLiteral("1 = 2")), QStringLiteral("*"));
  if (data_request(connection, ds, probe, QStringLiteral("Online-Replikation ") + side, QString(), true) != 0) {
    error(QStringLiteral("Beim Laden der Daten trat ein Fehler auf: ") + gloParamStr("GloReconcileText") + crlf +
          probe);
    return false;
  }
  columns = {};
  if (compare_)
    for (const QString &date : {QStringLiteral("upd_date"), QStringLiteral("del_date")})
      if (ds->DataSet()->FindField(date)) columns.dates << date;
  for (const TField *field : ds->DataSet()->Fields())
    if (field->FieldKind() == fkData && IsBlobField(field)) columns.longs << field->FieldName();
  ds->close();
  return true;
}

// S read forward only, a few rows at a time: the source's keys are never
// held all at once.
bool TOnlineReplication::Line::openSource(const QString &sql) {
  TnmqDatasource *ds = s_.get();
  setGloParamStr(QStringLiteral("GloReconcileText"), QString());
  try {
    ds->SetRemoteServer(source_);
    ds->SetDataMode(1);
    ds->setDatasetOption(QStringLiteral("CursorLocation"), r_.ReadCursorUseServer ? QStringLiteral("UseServer")
                                                                                   : QStringLiteral("UseClient"));
    ds->setSQL(sql);
    ds->open();
  } catch (const Exception &e) {
    if (gloParamStr(QStringLiteral("GloReconcileText")).isEmpty())
      setGloParamStr(QStringLiteral("GloReconcileText"), e.Message());
    return false;
  }
  return ds->DataSet()->Active() && gloParamStr(QStringLiteral("GloReconcileText")).isEmpty();
}

// Whether R's row wins over W's, the destination's row read again with the
// batch, as the import decides: the later latest change (upd_date or
// del_date) wins, and at the same one the greater contents. A side without
// change dates never wins over the other.
bool TOnlineReplication::Line::sourceWins() const {
  TDateTime source = 0.0, target = 0.0;
  if (!latestChange(row_->DataSet(), source) || !latestChange(w_->DataSet(), target)) return false;
  if (source != target) return source > target;
  return compareContents(row_->DataSet(), w_->DataSet()) > 0;
}

// The rows of a batch of keys, in key order, with every key bound.
QString TOnlineReplication::Line::batchSql(int count, const QString &selectList) const {
  QStringList params;
  for (int i = 1; i <= count; ++i) params << QStringLiteral(":K") + QString::number(i);
  return QStringLiteral("select ") + selectList + QStringLiteral(" from ") + table_ + QStringLiteral(" where ") + key_ +
         QStringLiteral(" in (") + params.join(QStringLiteral(", ")) + QStringLiteral(") order by ") + key_;
}

// Record numbers of a datasource's rows by their key value.
QHash<QString, int> TOnlineReplication::Line::rowsByKey(TnmqDatasource *ds) const {
  QHash<QString, int> rows;
  TDataSet *set = ds->DataSet();
  const TField *key = set->FindField(key_);
  if (!key) return rows;
  rows.reserve(ds->RecordCount());
  for (ds->first(); !ds->eof(); ds->next()) rows.insert(key->AsString(), set->RecNo());
  return rows;
}

// Whether the destination's current row stays as it is when the line
// compares: it holds a later change than the source row (without change
// dates on a side, rows on both sides always stay).
bool TOnlineReplication::Line::targetKeeps(const Needed &row, TDataSet *target) const {
  const bool dates = !sourceColumns_.dates.isEmpty() && !targetColumns_.dates.isEmpty();
  TDateTime change = 0.0;
  return !(dates && row.dated && latestChange(target, change) && row.change >= double(change));
}

// Where the destination's table has long values: the keys of the batch
// that it holds, with their change dates and the size of their long
// values, read without the values. The sizes join the rows' own; with
// compare the rows the destination holds newer leave the batch.
bool TOnlineReplication::Line::weighTargetRows(std::vector<Needed> &batch) {
  QStringList keys;
  for (const Needed &n : batch) keys << n.key;
  const QStringList items =
      QStringList{key_} + targetColumns_.dates + longBytesItem(targetColumns_.longs, target_->IsMSSQL());
  if (data_request(target_, t_.get(), batchSql(int(batch.size()), items.join(QStringLiteral(", "))),
                   QStringLiteral("Online-Replikation Dest"), keys, true) != 0) {
    error(gloParamStr("GloReconcileText"));
    return stopAt(batch.front());
  }
  const QHash<QString, int> targetRows = rowsByKey(t_.get());
  TDataSet *t = t_->DataSet();
  std::erase_if(batch, [&](Needed &n) {
    const auto at = targetRows.constFind(n.key);
    if (at == targetRows.constEnd()) return false;
    t->SetRecNo(*at);
    n.bytes += longBytesOf(t);
    n.inTarget = true;
    return compare_ && targetKeeps(n, t);
  });
  return true;
}

// One batch of S's rows, in parts whose long values stay within
// kBatchBytes when the destination's are known; without long values in
// the destination's table the batch is one part.
bool TOnlineReplication::Line::copyBatch(std::vector<Needed> &batch) {
  if (targetColumns_.longs.isEmpty()) return copyPart(batch, false);
  if (!weighTargetRows(batch)) return false;
  std::vector<Needed> part;
  qint64 bytes = 0;
  // Keys an earlier part copied: the destination holds them now, though
  // it lacked them when the batch was weighed (a key S holds twice).
  QSet<QString> copied;
  for (Needed n : batch) {
    if (!part.empty() && bytes + n.bytes > kBatchBytes) {
      if (!copyPart(part, true)) return false;
      for (const Needed &done : part) copied.insert(done.key);
      part.clear();
      bytes = 0;
    }
    n.inTarget = n.inTarget || copied.contains(n.key);
    part.push_back(n);
    bytes += n.bytes;
  }
  return part.empty() || copyPart(part, true);
}

// The needed rows of a part of S's rows: the destination's rows of its
// keys are read first (once weighed, of the keys it holds), and with
// compare only the rows it lacks or holds no newer are read from the
// source; the copies go into W and are saved together, the source's rows
// let go before when they are long. A row that cannot be read or copied
// ends the line as failed; the rows copied before it are still saved, and
// the processed count stops there.
bool TOnlineReplication::Line::copyPart(std::vector<Needed> &batch, bool weighed) {
  QStringList keys;
  for (const Needed &n : batch)
    if (!weighed || n.inTarget) keys << n.key;
  const QString targetSql = keys.isEmpty() ? QStringLiteral("select * from ") + table_ + QStringLiteral(" where 1 = 2")
                                           : batchSql(int(keys.size()));
  if (data_request(target_, w_.get(), targetSql, QStringLiteral("Online-Replikation Dest"), keys, true) != 0) {
    error(gloParamStr("GloReconcileText"));
    return stopAt(batch.front());
  }
  QHash<QString, int> targetRows = rowsByKey(w_.get());
  if (compare_) {
    TDataSet *w = w_->DataSet();
    std::erase_if(batch, [&](const Needed &n) {
      const auto to = targetRows.constFind(n.key);
      if (to == targetRows.constEnd()) return false;
      w->SetRecNo(*to);
      return targetKeeps(n, w);
    });
    if (batch.empty()) return true;
  }
  keys.clear();
  qint64 bytes = 0;
  for (const Needed &n : batch) {
    keys << n.key;
    bytes += n.bytes;
  }
  const QString sql = batchSql(int(batch.size()));
  if (data_request(source_, row_.get(), sql, QStringLiteral("Online-Replikation Source Details"), keys, true) != 0) {
    error(QStringLiteral("Beim Laden der Daten trat ein Fehler auf: ") + gloParamStr("GloReconcileText") + crlf + sql);
    return stopAt(batch.front());
  }
  if (row_->RecordCount() == 0) return true;  // all gone since the keys were read
  const QHash<QString, int> sourceRows = rowsByKey(row_.get());
  bool ok = true;
  for (const Needed &n : batch) {
    const auto from = sourceRows.constFind(n.key);
    if (from == sourceRows.constEnd()) continue;  // gone since the keys were read
    const auto to = targetRows.constFind(n.key);
    const bool exists = to != targetRows.constEnd();
    if (exists && !compare_ && r_.WriteMode != 0) continue;  // "A": existing rows stay
    row_->DataSet()->SetRecNo(*from);
    if (exists) w_->DataSet()->SetRecNo(*to);  // appended rows go after the rows read
    if (exists && compare_ && !sourceWins()) continue;
    if (!copyInto(exists, n.key)) {
      ok = stopAt(n);
      break;
    }
    // A key that S holds twice finds its copy the second time.
    if (!exists) targetRows.insert(n.key, w_->DataSet()->RecNo());
  }
  if (bytes >= kLetGoBytes) row_->close();
  return save() && ok;
}

// The walk of S counts the failing row and the one after it, as it had
// gone on to that before it stopped.
bool TOnlineReplication::Line::stopAt(const Needed &row) {
  processed_ = row.place + 1;
  return false;
}

// R's row over W's row, or appended to W; a copy that fails is cancelled,
// so no half-filled row is saved.
bool TOnlineReplication::Line::copyInto(bool exists, const QString &key) {
  if (exists) w_->DataSet()->Edit();  // the copy posts, also when no value differs
  if (RecordCopy(row_->DataSet(), w_->DataSet(), !exists, QString(), false, true)) {
    ++(exists ? updated : appended);
    return true;
  }
  w_->DataSet()->Cancel();
  error((exists ? QStringLiteral("Fehler beim Update von ") : QStringLiteral("Fehler beim Append von ")) + key_ +
        QLatin1Char('=') + key);
  return false;
}

// Every row the destination refuses is written to the protocol with the
// destination's request; with report errors the user decides whether the
// save goes on, and No stops it at that row.
bool TOnlineReplication::Line::refused(const QString &text) {
  error(text);
  p_.AddMessage(w_->GetInternLastSQL(), 0);
  if (!r_.ReportErrors || askYesNo(QStringLiteral("Beim Speichern trat ein Fehler auf: ") + text + crlf + crlf +
                                   QStringLiteral("Wollen Sie die Replikation trotzdem fortsetzen?")))
    return true;
  error(QStringLiteral("Abbruch durch Benutzer"));
  return false;
}

bool TOnlineReplication::Line::save() {
  auto *cds = qobject_cast<TClientDataSet *>(w_->DataSet());
  if (!cds) return apply_updates_ds(target_, w_.get(), false) == 0;
  bool goOn = true;
  const TReconcileErrorEvent previous = cds->OnReconcileError;
  cds->OnReconcileError = [&](TDataSet *delta, const EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
    if (previous) previous(delta, e, kind, action);
    if (!refused(gloParamStr("GloReconcileText"))) {
      goOn = false;
      action = raAbort;
    }
  };
  try {
    apply_updates_ds(target_, w_.get(), false);
  } catch (...) {
    cds->OnReconcileError = previous;
    throw;
  }
  cds->OnReconcileError = previous;
  setGloParamInt(QStringLiteral("GloReconcileNum"), 0);
  return goOn;
}

// Walks S and copies its needed rows batch by batch.
bool TOnlineReplication::Line::copyNeededRows() {
  std::vector<Needed> batch;
  batch.reserve(kBatchRows);
  qint64 bytes = 0;
  TDataSet *source = s_->DataSet();
  const TField *key = source->FieldByName(key_);
  int place = 0;
  for (s_->first(); !s_->eof(); s_->next()) {
    TDateTime change = 0.0;
    const bool dated = compare_ && !sourceColumns_.dates.isEmpty() && latestChange(source, change);
    const Needed row{key->AsString(), double(change), dated, ++place, longBytesOf(source)};
    processed_ = place;
    if (bar_) bar_->StepIt();
    if (!batch.empty() && bytes + row.bytes > kBatchBytes) {
      if (!copyBatch(batch)) return false;
      batch.clear();
      bytes = 0;
    }
    batch.push_back(row);
    bytes += row.bytes;
    if (batch.size() < kBatchRows) continue;
    if (!copyBatch(batch)) return false;
    batch.clear();
    bytes = 0;
  }
  return batch.empty() || copyBatch(batch);
}

bool TOnlineReplication::Line::Run(const QString &oracleSql, const QString &msSqlSql, TDateTime runTime) {
  compare_ = r_.WriteMode == 1 || r_.CompareUpdDates;
  table_ = sqlGetFromTable(oracleSql, 1, false);
  QString preset;
  KeyColumnForTable(table_, preset, key_);
  const QString alias = sqlGetTableAlias(oracleSql, table_, false);
  prefix_ = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  p_.AddMessage(r_.ServerSide ? QStringLiteral("Übernahme vom Server <---") : QStringLiteral("Übergabe an Server --->"),
                0);
  p_.WriteSeparator();
  const QString sourceForm = source_->IsMSSQL() ? msSqlSql : oracleSql;
  const QString targetForm = target_->IsMSSQL() ? msSqlSql : oracleSql;
  const bool probed = probeColumns(source_, s_.get(), sourceForm, QStringLiteral("Source"), sourceColumns_) &&
                      probeColumns(target_, t_.get(), targetForm, QStringLiteral("Dest"), targetColumns_);
  const QString sourceSql = sqlFor(source_, oracleSql, msSqlSql, runTime, sourceColumns_);
  bool ok = probed && openSource(sourceSql);
  SetServerSystemFields(target_, false);
  if (!ok) {
    if (probed)
      error(QStringLiteral("Beim Laden der Daten trat ein Fehler auf: ") + gloParamStr("GloReconcileText") + crlf +
            sourceSql);
  } else {
    try {
      const int count = s_->RecordCount();
      p_.AddMessage(QString::number(count) + QStringLiteral(" Datensätze gefunden"), 0);
      p_.WriteSeparator();
      if (bar_) {
        bar_->SetMax(count);
        bar_->SetPosition(0);
      }
      ok = copyNeededRows();
      p_.LinesProcessed += processed_;
      p_.LinesEdited += updated;
      p_.LinesAppended += appended;
    } catch (const Exception &e) {
      ok = false;
      showError(QStringLiteral("Fehler bei Transport-Replikation: ") + e.Message());
    }
  }
  SetServerSystemFields(target_, true);
  // Rows lost on the way (a failed save the run went on after) fail the line.
  if (errors_ > 0) ok = false;
  p_.WriteSeparator();
  if (ok) p_.AddMessage(QStringLiteral("Abgleich beendet, ") + QString::number(processed_) + QStringLiteral(" von ") +
                        QString::number(s_->RecordCount()) + QStringLiteral(" Datensätzen verarbeitet"), 0);
  else p_.AddMessage(QStringLiteral("Abgleich beendet mit Fehlern"), 0);
  return ok;
}

bool TOnlineReplication::LineReplication(TnmqCustomConnection *ownConnection, const QString &oracleSql,
                                         TDateTime runTime, bool lastLine, TnmqProgressBar *recordBar,
                                         const QString &msSqlSql) {
  if (ownConnection) own_ = ownConnection;
  if (!direct_ || !own_) return false;
  const bool mssqlReplica = direct_->IsMSSQL();
  std::unique_ptr<TProtFile> protocol;
  if (!OpenProtocol(protocol, replica_.ProtocolFileName, QStringLiteral("Transport-Export"), replica_.BaseFileName,
                    replica_.Title, gloParamStr(QStringLiteral("GloUserCaption")), mssqlReplica ? msSqlSql : oracleSql,
                    true, lastLine)) {
    showError(QStringLiteral("Die Protokolldatei ") + replica_.ProtocolFileName +
              QStringLiteral(" konnte nicht geöffnet werden. Der Vorgang wird abgebrochen."));
    return false;
  }
  const bool reconcile = gloParamBool(QStringLiteral("GloReconcileActive"), true);
  setGloParamBool(QStringLiteral("GloReconcileActive"), false);
  bool ok = false;
  {
    Line line(*this, *protocol, recordBar);
    ok = line.Run(oracleSql, msSqlSql, runTime);
  }
  setGloParamBool(QStringLiteral("GloReconcileActive"), reconcile);
  // The run's figures add up over its lines.
  replica_.ProcessedCount += protocol->LinesProcessed;
  replica_.ChangedCount += protocol->LinesEdited + protocol->LinesAppended;
  replica_.FailedCount += protocol->ErrorCount;
  protocol->CloseProtocol(false);
  return ok;
}
