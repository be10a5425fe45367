// The bulk transport import. Map of this file: the statement texts, the
// gate, the importer's block loop, its loader handlers and LOB handling,
// and the entry transportImportBulk.
#include "replication/import/transport_import_bulk.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "data/odac_connection.h"
#include "data/ora_error_code.h"
#include "data/ora_loader.h"
#include "data/ora_session.h"
#include "data/statements.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/failure_text.h"
#include "foundation/file_names.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/progress_dialog.h"
#include "foundation/prot_file.h"
#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/clock.h"
#include "platform/dataset/cell_convert.h"
#include "platform/date_time.h"
#include "platform/date_time_format.h"
#include "platform/db/db_driver.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "platform/ui_service.h"
#include "replication/import/bulk_merge_parts.h"
#include "replication/import/import_file_budget.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/import/import_statements.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/rules/latest_change.h"
#include "replication/import/manager_tables.h"
#include "replication/checks/header_statement_check.h"
#include "replication/checks/import_limits.h"
#include "replication/file/transport_file.h"
#include "replication/file/transport_file_load.h"
#include "replication/file/transport_file_chunks.h"
#include "replication/file/transport_file_scan.h"
#include "replication/import/transport_import.h"
#include "replication/import/transport_import_cache.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

// A failure of the file, with what the error channel says of it.
class EImportFailed : public EnmqException {
 public:
  explicit EImportFailed(const TFailureText &failure) : EnmqException(failure.text), said_(failure.said) {}
  const QString &Said() const { return said_; }

 private:
  QString said_;
};

TFailureText failureOf(const Exception &e) {
  const auto *failed = dynamic_cast<const EImportFailed *>(&e);
  return failed ? TFailureText(e.Message(), failed->Said()) : TFailureText(e.Message());
}
constexpr int loaderClobLimit = 4000; // longer CLOB values go through the blob table
constexpr int keptValueRoom = 64 * 1024;  // the room kept for the next value read
constexpr int maxNameLength = 30;     // Oracle's identifiers before 12.2

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

// ---- Statement texts --------------------------------------------------------------

QString bulkCreateTempTableSql(const QString &tempTable, const QString &table, const QStringList &columns,
                               bool ofSession) {
  QString sql = ofSession ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + tempTable +
                                QStringLiteral(" ON COMMIT PRESERVE ROWS as ")
                          : QStringLiteral("CREATE TABLE ") + tempTable + QStringLiteral(" ::ORA_TBS_KAVOR_TMP:: as ");
  sql += crlf + QStringLiteral("  SELECT ") + crlf;
  for (int i = 0; i < columns.size(); ++i) sql += (i ? QStringLiteral("  ,") : QStringLiteral("  ")) + columns[i] + crlf;
  return sql + QStringLiteral("  FROM ") + table + crlf + QStringLiteral("  WHERE 1 = 2;") + crlf;
}

QString bulkPrimaryKeySql(const QString &table) {
  return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + crlf + QStringLiteral("CONSTRAINT ") +
         table + QStringLiteral("_PK PRIMARY KEY (ID)") + crlf;
}

QString bulkCreateBlobTableSql(const QString &blobTable, const QList<TBulkLobColumn> &columns, bool ofSession) {
  QString sql = (ofSession ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ")) +
                blobTable + QStringLiteral(" (") + crlf + QStringLiteral(" ID  VARCHAR2  (32) NOT NULL ") + crlf;
  for (const TBulkLobColumn &c : columns)
    sql += QStringLiteral(" ,") + c.name + QLatin1Char(' ') + (c.clob ? QStringLiteral("CLOB") : QStringLiteral("BLOB")) + crlf;
  return sql + (ofSession ? QStringLiteral(" ) ON COMMIT PRESERVE ROWS;") : QStringLiteral(" );"));
}

QString bulkBlobInsertSql(const QString &blobTable, const QStringList &columns) {
  QString sql = QStringLiteral("insert into ") + blobTable + QStringLiteral(" (") + crlf + QStringLiteral("  ID ") + crlf;
  for (const QString &c : columns) sql += QStringLiteral(" ,") + c + QLatin1Char(' ');
  sql += QStringLiteral(" ) values ( ") + crlf + QStringLiteral(" :ID ") + crlf;
  for (const QString &c : columns) sql += QStringLiteral(" , :") + c + QLatin1Char(' ');
  return sql + QStringLiteral(" )");
}

QString bulkBlobMergeSql(const QString &tempTable, const QString &blobTable, const QStringList &columns) {
  QString sql = QStringLiteral("MERGE INTO ") + tempTable + QStringLiteral(" DEST ") + crlf + QStringLiteral("USING ") +
                blobTable + QStringLiteral(" TEMP ") + crlf + QStringLiteral("ON ( DEST.ID = TEMP.ID ) ") + crlf +
                QStringLiteral("WHEN MATCHED THEN ") + crlf + QStringLiteral("UPDATE SET ") + crlf;
  for (int i = 0; i < columns.size(); ++i)
    sql += (i ? QStringLiteral(" , ") : QStringLiteral("   ")) + QStringLiteral("DEST.") + columns[i] +
           QStringLiteral(" = TEMP.") + columns[i] + crlf;
  return sql;
}

namespace {

// A row's latest change: the later of the dates it has, a NULL counting
// as 31.12.1920; empty without either date.
QString latestChangeSql(const QString &alias, const QStringList &dates) {
  QStringList parts;
  for (const QString &date : dates) parts << QStringLiteral("nvl( ") + alias + QLatin1Char('.') + date +
                                             QStringLiteral(", '31.12.1920')");
  if (parts.size() < 2) return parts.join(QString());
  return QStringLiteral("greatest( ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

// UPD_DATE and DEL_DATE, those of the list.
QStringList changeDates(const QStringList &columns) {
  QStringList dates;
  for (const QString &date : {QStringLiteral("UPD_DATE"), QStringLiteral("DEL_DATE")})
    if (columns.contains(date, Qt::CaseInsensitive)) dates << date;
  return dates;
}

bool isIdColumn(const QString &column) {
  return column.trimmed().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString bulkNewerCondition(const QStringList &columns, const QStringList &targetColumns,
                           const QStringList &lobColumns) {
  const QString dest = latestChangeSql(QStringLiteral("DEST"), changeDates(targetColumns));
  const QString temp = latestChangeSql(QStringLiteral("TEMP"), changeDates(columns));
  if (dest.isEmpty() || temp.isEmpty()) return QString();
  // The ID is the same on both rows (the MERGE's ON).
  QStringList compared;
  for (const QString &c : columns)
    if (!isIdColumn(c)) compared << c;
  const QString newer = dest + QStringLiteral(" < ") + temp;
  if (contentOrder(compared).isEmpty()) return newer;
  return newer + QLatin1Char(' ') + crlf + QStringLiteral("   OR ( ") + dest + QStringLiteral(" = ") + temp + crlf +
         QStringLiteral("  AND ") + greaterContentsSql(compared, lobColumns, QStringLiteral("TEMP"), QStringLiteral("DEST")) +
         QStringLiteral(" )");
}

QString bulkMergeSql(const QString &table, const QString &tempTable, const QString &orderBy, int mode,
                     const QStringList &columns, const QStringList &targetColumns, const QStringList &lobColumns,
                     const QString &rows) {
  QString sql = QStringLiteral("MERGE INTO ") + table + QStringLiteral(" DEST ") + crlf;
  if (orderBy.isEmpty() && rows.isEmpty()) sql += QStringLiteral("USING ") + tempTable + QStringLiteral(" TEMP ") + crlf;
  else
    sql += QStringLiteral("USING (SELECT * FROM ") + tempTable +
           (rows.isEmpty() ? QString() : QStringLiteral(" WHERE ") + rows) +
           (orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + orderBy) + QStringLiteral(" ) TEMP ") + crlf;
  sql += QStringLiteral("ON ( DEST.ID = TEMP.ID ) ") + crlf;
  if (mode == 8 || mode == 9) {
    sql += QStringLiteral("WHEN MATCHED THEN ") + crlf + QStringLiteral("UPDATE SET ") + crlf;
    bool first = true;
    for (const QString &c : columns) {
      if (isIdColumn(c)) continue;
      sql += (first ? QStringLiteral("   ") : QStringLiteral(" , ")) + QStringLiteral("DEST.") + c +
             QStringLiteral(" = TEMP.") + c + crlf;
      first = false;
    }
    if (const QString newer = bulkNewerCondition(columns, targetColumns, lobColumns); mode == 8 && !newer.isEmpty())
      sql += QStringLiteral("WHERE ") + newer + QLatin1Char(' ') + crlf;
  }
  sql += QStringLiteral("WHEN NOT MATCHED THEN ") + crlf + QStringLiteral("INSERT ( ") + crlf;
  for (int i = 0; i < columns.size(); ++i) sql += (i ? QStringLiteral(" ,") : QStringLiteral("  ")) + columns[i] + crlf;
  sql += QStringLiteral(") values (") + crlf;
  for (int i = 0; i < columns.size(); ++i)
    sql += (i ? QStringLiteral(" ,") : QStringLiteral("  ")) + QStringLiteral("TEMP.") + columns[i] + crlf;
  return sql + QStringLiteral(");");
}

// ---- The gate -------------------------------------------------------------------

bool transportImportUsesBulk(TnmqCustomConnection *connection, const QString &fileName) {
  TTransportFileScan scan(fileName);
  return transportImportUsesBulk(connection, scan);
}

bool transportImportUsesBulk(TnmqCustomConnection *connection, TTransportFileScan &scan) {
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  if (!oracle || !oracle->GetConnected() || !IsOracle10or11(oracle)) return false;
  return scan.EveryBlockMerges();
}

// ---- The importer ---------------------------------------------------------------

namespace {

// The value of one column of the current row.
struct TnmqValue {
  QString name;            // as the file names it
  QString column;          // the target's column, empty when ignored
  DbColumnType type = DbColumnType::Unknown;
  DbValue value;
  QByteArray utf8;         // a CLOB for the blob table: its text as UTF-8, value NULL
  int length = 0;
  bool ignored() const { return column.isEmpty(); }
};

}  // namespace

class TnmqTransportImport::Impl {
 public:
  TnmqODACConnection *connection = nullptr;
  std::unique_ptr<TTxtFile> file;
  TfrmProgressDlg *progress = nullptr;
  TnmqTransImpHeader header;
  std::vector<TnmqValue> fields;
  QByteArray valueBytes, encodedBytes;  // of the value being read, their room kept
  std::vector<int> blobFields;  // indexes into fields
  int idValue = -1;
  std::unique_ptr<DbStatement> blobInsert;
  const std::vector<TnmqLoaderColumn> *loaderColumns = nullptr;
  std::vector<int> loaderFields;  // per loader column: its index into fields, -1 none
  QString protocolFault;  // the first reason a line of the protocol file was not written
  QString tempTable, blobTable, protocolFile, loaderProgram, fileName, shownName;
  TFailureText lastError;
  TTransportFileChunks *chunks = nullptr;  // what the check saw of the file, when it read it
  TImportLogEntry *logEntry = nullptr;     // written with the file's last rows
  bool entryWritten = false;
  int rowCount = 0, lastRow = -1, blockNumber = 0;
  int keyIndex = -1;             // the key's index into fields; -1: rows are not checked
  int fileRow = 0, emptyKeys = 0;
  int firstRow = 0;  // the block's rows an earlier import merged, read past before the load
  // Where an import of the file that stopped got to (TImportLog::Progress):
  // the blocks before resumeBlock are in, and of that block its first
  // resumeRows rows. 0 and 0: none stopped in it.
  int resumeBlock = 0, resumeRows = 0;
  TImportPlace resumePlace;  // where that is in the file, when the note says
  struct Progress {
    int block, rows;
    TImportPlace place;
  };
  // A block is loaded and merged in pieces, each loading while no more
  // than half of what was left of the file's budget at its start is spent,
  // so that its MERGE has the other half: a block larger than one budget
  // loads still gets further at each pass.
  qint64 headerAt = 0;        // the offset of the block's header
  int pieceLeftMs = 0;        // what was left of the budget as the piece began
  bool pieceEnded = false;    // the piece is loaded, rows of the block remain
  std::vector<qint64> rowEnds;  // of each row the piece read: the offset after it
  // Where the loaded rows stand in the block: from each entry's loaded row
  // on, its row in the block lies that many rows further (the rows skipped
  // before it). An entry per run of skipped rows, none for a block that
  // skips none.
  struct SkippedBefore {
    int loadedRow, skipped;
  };
  std::vector<SkippedBefore> skippedBefore;
  int fileRowOf(int loadedRow) const;
  QStringList targetColumns;
  bool exhausted = false;        // the block's rows are all read
  bool duplicateKey = false;  // the load met one key twice
  bool merging = false;       // the block's MERGE runs
  bool refusedRow = false;    // an insert-only MERGE met a row the table refuses
  bool cancelled = false, failed = false, rowHasBlobs = false, blockHasBlobs = false, blobTableCreated = false;
  bool keepLoaderTables = false;
  bool sessionTables = false;  // the loader tables are this session's own
  std::optional<TManagerTableGuard> ownGuard;  // made when the caller gave none
  std::optional<TImportedChanges> changes;     // of this file, on the connection
  const TManagerTableGuard *guard = nullptr;  // for the file being imported
  std::optional<TImportFileBudget> ownBudget;  // made when the caller gave none
  TImportFileBudget *budget = nullptr;         // what the file may cost
  int statementMs = 0;  // what a part of the MERGE may (ImportStatementTimeout)
  bool bounded = false;  // the statements run within the file's budget
  QString stoppedReason;  // of the statement its own budget stopped last

  // While it lives, every statement on the connection runs within ownMs
  // (0: none of its own) or what is left of the file's budget, the smaller,
  // and ends where the file's processor time does.
  class Bounded {
   public:
    Bounded(Impl &impl, int ownMs)
        : impl_(impl),
          scope_(impl.db(), impl.budget->statementMs(ownMs)),
          before_(impl.db().processorDeadline()) {
      impl_.bounded = true;
      impl_.db().setProcessorDeadline(&impl.budget->processorDeadline());
    }
    ~Bounded() {
      impl_.db().setProcessorDeadline(before_);
      impl_.bounded = false;
    }
    Bounded(const Bounded &) = delete;
    Bounded &operator=(const Bounded &) = delete;

   private:
    Impl &impl_;
    DbBudgetScope scope_;
    const std::chrono::nanoseconds *before_;
  };

  void Log(const QString &text);
  [[noreturn]] void Fail(const TFailureText &text);
  void ShowStep(const QString &text, bool checkCancel);
  void ExecSql(const QString &sql, const QString &message, bool commit = true);
  bool runSql(const QString &sql, const QString &message, bool commit, QString &reason);
  [[noreturn]] void failStatement(const QString &sql, const QString &reason);
  bool stoppedInTime(const QString &reason) const;
  QString spentText() const;
  void checkBudget();
  enum class PartEnd { Merged, RunOut, Refused };
  PartEnd mergePart(const QString &sql, bool last, int ownMs, bool narrow, const Progress &next);
  [[noreturn]] void failRefusedRow(const QString &sql, const QString &rows);
  bool mergeKept(const QString &sql, const QString &message, bool narrow, const std::optional<Progress> &next);
  bool mergeLast(const QString &sql, const QString &message, bool narrow = false) {
    return mergeKept(sql, message, narrow, std::nullopt);
  }
  void readResumePoint();
  void passToResumePoint();
  void skipRows(int rows);
  Progress after(int rows) const;
  void clearPiece();
  int ImportBlocks();
  void importBlock();
  void ReadHeader();
  void CheckHeader();
  void openTarget(std::vector<DbColumn> &columns);
  QString tempTableName();
  void dropLeftover(const QString &table);
  void dropTablesOfGoneSessions();
  void CreateTempTable(const std::vector<DbColumn> &target);
  void CreateBlobTable();
  void ReadDataBlock();
  void WriteBlobRow();
  void MergeBlobTable();
  void MergeIntoTarget();
  void NoteChanges();
  void DropBlobTable();
  QStringList lobColumns() const;
  void dropTables();
  void runLoader();
  void noteDuplicateKey(const QString &message);
  void findKey();
  bool nextLoadedRow();
  void logCounts();
  void DoGetColumnData(const TnmqLoaderColumn &column, int row, DbValue &value, bool &eof);
  void DoLoaderError(const QString &message, const QString &column, int row, bool &ignore);
  QStringList mergedColumns() const;
  int fieldOf(const TnmqLoaderColumn &column) const;
  DbConnection &db() const { return connection->Session()->Connection(); }
};

void TnmqTransportImport::Impl::Log(const QString &text) {
  if (protocolFile.isEmpty()) return;
  QString reason;
  if (!AppendTextLine(protocolFile, text.isEmpty() ? QString()
                                                   : FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now()) +
                                                         QLatin1Char(' ') + text,
                      &reason) &&
      protocolFault.isEmpty())
    protocolFault = protocolFileFault(protocolFile, reason);
}

void TnmqTransportImport::Impl::Fail(const TFailureText &text) {
  // Whatever the reader made of bytes its check did not see, the change is the reason.
  const TFailureText reason = chunks && chunks->Changed() ? TFailureText(transportFileChangedText(shownName)) : text;
  Log(QStringLiteral("Fehler: ") + reason.text);
  throw EImportFailed(reason);
}

void TnmqTransportImport::Impl::ShowStep(const QString &text, bool checkCancel) {
  if (!progress) return;
  progress->SetMessage(QStringLiteral("Verarbeite Block ") + QString::number(blockNumber) + QStringLiteral(" - ") + text);
  if (checkCancel && !progress->StepCount()) cancelled = true;
}

void TnmqTransportImport::Impl::ExecSql(const QString &sql, const QString &message, bool commit) {
  QString reason;
  if (!runSql(sql, message, commit, reason)) failStatement(sql, reason);
}

// Runs sql with the script runner; false with the database's reason.
bool TnmqTransportImport::Impl::runSql(const QString &sql, const QString &message, bool commit, QString &reason) {
  if (!message.isEmpty()) Log(message);
  // Nobody answers the correction dialog of a failing statement in an
  // unattended run: the failure ends the block instead.
  const bool before = nmqContext()->GetGloParamBool(QStringLiteral("GloReconcileActive"), true);
  if (UnattendedImport()) nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  const int failures = TnmqExceSQLRunner(connection, sql, commit).Execute();
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), before);
  if (failures == 0) return true;
  reason = gloParamStr("GloReconcileText");
  return false;
}

// A statement failed with reason: the file fails, with the file's budget
// as its reason where that is spent.
void TnmqTransportImport::Impl::failStatement(const QString &sql, const QString &reason) {
  if (!reason.isEmpty()) Log(reason);
  if (bounded && budget->spent()) Fail(spentText());
  if (merging && header.Mode == 7 && isRowRefusal(reason)) refusedRow = true;
  const QString failed = QStringLiteral("Fehler beim Ausführen eines SQL-Statements ");
  Fail(TFailureText(failed + QStringLiteral("\r\n") + sql, failed));
}

// Whether the statement's own budget stopped it (undone by the engine)
// while the file's budget lasts: the same rows may go again in less.
bool TnmqTransportImport::Impl::stoppedInTime(const QString &reason) const {
  return oraErrorCode(reason) == 1013 && !budget->spent();
}

// The file's budget is spent: its text and the block.
QString TnmqTransportImport::Impl::spentText() const {
  return budget->spentText() + crlf + headerBlockLine(fileName, blockNumber);
}

void TnmqTransportImport::Impl::checkBudget() {
  if (budget->spent()) Fail(spentText());
}

void TnmqTransportImport::Impl::ReadHeader() {
  fields.clear();
  blobFields.clear();
  idValue = -1;
  const QStringList names = readTransportHeader(*file, header);
  // Every block of a file comes from one writer: one without the magic is
  // damage, not an older format.
  if (header.Version != 2) Fail(QStringLiteral("Die Datei ist keine gültige Transportdatei."));
  for (const QString &name : names) fields.push_back(TnmqValue{name, {}, {}, {}, 0});
}

void TnmqTransportImport::Impl::CheckHeader() {
  if (header.SQL.isEmpty()) Fail(QStringLiteral("Die SQL-Anweisung im Header ist leer"));
  // The table and the sort go into statements of their own as the grammar
  // read them: plain names only.
  if (!header.StatementFault.isEmpty())
    Fail(headerStatementRefusal(header.StatementFault, fileName, blockNumber, header.SQL));
  if (header.TableName.isEmpty())
    Fail(QStringLiteral("Der Name der Zieltabelle kann nicht aus der Header-SQL ermittelt werden"));
}

void TnmqTransportImport::Impl::openTarget(std::vector<DbColumn> &columns) {
  const QString sql = QStringLiteral("SELECT * \r\nFROM ") + header.TableName + crlf + QStringLiteral("WHERE 1 = 2 ") + crlf;
  std::unique_ptr<DbStatement> st = db().prepare(sql);
  if (!st || !st->execute())
    Fail(QStringLiteral("Ungültiger Tabellenname im Kopf der Transportdatei: ") + header.TableName + crlf +
         (st ? st->lastError().text : db().lastError().text));
  for (int i = 0; i < st->columnCount(); ++i) columns.push_back(st->column(i));
}

// "WKD_IMP_" + session + "_" + counter; the counter restarts before the
// longest name derived from it (the blob table's key) passes 30 characters.
QString TnmqTransportImport::Impl::tempTableName() {
  const QString ssid = gloParamStr("GloSSID");
  int counter = nmqContext()->GetGloParamInt(QStringLiteral("WKD_IMP_Count"), 0) + 1;
  const auto name = [&](int n) { return QStringLiteral("WKD_IMP_") + ssid + QLatin1Char('_') + QString::number(n); };
  if ((name(counter) + QStringLiteral("_BLOB_PK")).size() > maxNameLength) counter = 1;
  nmqContext()->SetGloParamInt(QStringLiteral("WKD_IMP_Count"), counter);
  return name(counter);
}

// A table of this name left by a killed run is dropped first.
void TnmqTransportImport::Impl::dropLeftover(const QString &table) {
  std::unique_ptr<DbStatement> st = db().prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 2"));
  if (st && st->execute())
    ExecSql(QStringLiteral("DROP TABLE ") + table + QLatin1Char(';'),
            QStringLiteral("Lösche verbliebene Temp-Tabelle ") + quoted(table));
}

// The temporary tables that imports of sessions no longer connected left
// (a killed run cannot drop its own). A table of a live session, or of one
// the server says nothing about, stays; a table that cannot be dropped is
// only noted.
void TnmqTransportImport::Impl::dropTablesOfGoneSessions() {
  static const QRegularExpression name(QStringLiteral("^WKD_IMP_([0-9A-F]{8})_[0-9]+(_BLOB)?$"));
  std::unique_ptr<DbStatement> st = db().prepare(
      QStringLiteral("SELECT table_name FROM user_tables WHERE table_name LIKE 'WKD!_IMP!_%' ESCAPE '!'"));
  if (!st || !st->execute()) return;  // no dictionary to ask: nothing is known
  QStringList gone;
  while (st->next()) {
    const QString table = st->value(0).toText();
    const QRegularExpressionMatch m = name.match(table);
    if (!m.hasMatch() || m.captured(1) == gloParamStr("GloSSID").toUpper()) continue;
    if (db().sessionState(m.captured(1).toLongLong(nullptr, 16)) == DbSessionState::Gone) gone << table;
  }
  st.reset();
  for (const QString &table : gone) {
    Log(QStringLiteral("Lösche Temp-Tabelle einer beendeten Sitzung ") + quoted(table));
    if (!db().execute(QStringLiteral("DROP TABLE ") + table))
      Log(QStringLiteral("Temp-Tabelle ") + quoted(table) + QStringLiteral(" konnte nicht gelöscht werden: ") +
          db().lastError().text);
  }
}

void TnmqTransportImport::Impl::CreateTempTable(const std::vector<DbColumn> &target) {
  QStringList columns;
  for (size_t i = 0; i < fields.size(); ++i) {
    TnmqValue &v = fields[i];
    auto it = std::find_if(target.begin(), target.end(), [&](const DbColumn &c) {
      return c.name.compare(v.name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (it == target.end()) {
      Log(QStringLiteral("Spalte ist nicht mehr in der Zieltabelle vorhanden und wird ignoriert: ") + quoted(v.name));
      continue;
    }
    v.column = it->name;
    v.type = it->type;
    columns << v.column;
    if (v.type == DbColumnType::Blob || v.type == DbColumnType::Clob) blobFields.push_back(int(i));
    if (v.name.trimmed().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) idValue = int(i);
  }
  ExecSql(bulkCreateTempTableSql(tempTable, header.TableName, columns, sessionTables),
          QStringLiteral("Lege Temp-Tabelle ") + quoted(tempTable) + QStringLiteral(" an"));
}

void TnmqTransportImport::Impl::CreateBlobTable() {
  if (blobFields.empty()) return;
  if (blobTable.isEmpty()) Fail(QStringLiteral("Tabellenname fuer Blob-Tabelle ist leer"));
  if (idValue < 0) Fail(QStringLiteral("ID-Spalte wurde nicht gefunden"));
  if (blobTableCreated) return;
  blobTableCreated = true;
  QList<TBulkLobColumn> lobs;
  QStringList names;
  for (int i : blobFields) {
    const TnmqValue &v = fields[size_t(i)];
    if (v.type != DbColumnType::Blob && v.type != DbColumnType::Clob)
      Fail(QStringLiteral("ungueltiger Feldtyp fuer Eintrag in Blob-Liste"));
    lobs << TBulkLobColumn{v.column, v.type == DbColumnType::Clob};
    names << v.column;
  }
  dropLeftover(blobTable);
  ExecSql(bulkCreateBlobTableSql(blobTable, lobs, sessionTables), QStringLiteral("Erzeuge Blob-Temp-Tabelle"));
  ExecSql(bulkPrimaryKeySql(blobTable), QStringLiteral("Erzeuge Primärkey für Blob-Temp-Tabelle"));
  blobInsert = db().prepare(bulkBlobInsertSql(blobTable, names));
  if (!blobInsert) Fail(db().lastError().text);
}

void TnmqTransportImport::Impl::ReadDataBlock() {
  for (TnmqValue &v : fields) {
    if (!readTransportValue(*file, valueBytes, encodedBytes))
      Fail(QStringLiteral("Fehler in ReadDataBlock: ") + file->sErrorText);
    v.value = DbValue();
    v.utf8 = QByteArray();
    v.length = int(valueBytes.size());  // one character a byte
    if (valueBytes.isEmpty()) continue;
    // A long value goes to its holder; a short one leaves the room it was
    // read into for the next.
    const QByteArray bytes = valueBytes.size() > keptValueRoom ? std::exchange(valueBytes, QByteArray()) : valueBytes;
    if (v.type == DbColumnType::Blob) {
      v.value = DbValue(bytes);
      continue;
    }
    // A CLOB for the blob table is bound as UTF-8, never held as a QString.
    if (v.type == DbColumnType::Clob && v.length > loaderClobLimit) {
      v.utf8 = ansiToUtf8(bytes);
      continue;
    }
    QString text = fromAnsi(bytes);
    if (v.type == DbColumnType::DateTime) {
      const TDateTime when = TextToDateTime(text);  // raises for a text that is no date
      int y, m, d, h, n, s, ms;
      DecodeDate(when, y, m, d);
      DecodeTime(when, h, n, s, ms);
      v.value = DbValue(DbDateTime{QDate(y, m, d), QTime(h, n, s)});
    } else {
      v.value = DbValue(std::move(text));
    }
  }
  file->ReadBytes(2);
}

void TnmqTransportImport::Impl::WriteBlobRow() {
  rowHasBlobs = false;
  for (int i : blobFields) {
    const TnmqValue &v = fields[size_t(i)];
    if ((v.type == DbColumnType::Blob && v.length > 0) || (v.type == DbColumnType::Clob && v.length > loaderClobLimit))
      rowHasBlobs = true;
  }
  if (!rowHasBlobs) return;
  blockHasBlobs = true;
  CreateBlobTable();
  blobInsert->bindValue(QStringLiteral("ID"), DbValue(fields[size_t(idValue)].value.toText()));
  for (int i : blobFields) {
    const TnmqValue &v = fields[size_t(i)];
    // The driver binds texts and bytes of any length; BLOB bytes stay
    // bytes, so zero bytes survive.
    if (v.utf8.isEmpty()) blobInsert->bindValue(v.column, v.value);
    else blobInsert->bindUtf8Text(v.column, v.utf8);
  }
  if (!blobInsert->execute()) Fail(blobInsert->lastError().text);
  // The values are in the blob table and go to the loader as NULL: neither
  // the row nor the statement holds them any longer.
  for (int i : blobFields) {
    TnmqValue &v = fields[size_t(i)];
    v.value = DbValue();
    v.utf8 = QByteArray();
    blobInsert->bindValue(v.column, DbValue());
  }
}

void TnmqTransportImport::Impl::MergeBlobTable() {
  if (blobFields.empty()) return;
  ShowStep(QStringLiteral("Führe Merge-Befehl fuer Blob-Tabelle aus"), false);
  checkBudget();
  const Bounded bounded(*this, 0);
  ExecSql(bulkBlobMergeSql(tempTable, blobTable, lobColumns()),
          QStringLiteral("Merge Datensätze aus der Blob-Tabelle in die Temp-Tabelle"));
}

QStringList TnmqTransportImport::Impl::mergedColumns() const {
  QStringList columns;
  for (const TnmqValue &v : fields)
    if (!v.ignored()) columns << v.column;
  return columns;
}

// A MERGE (sql; empty: none) and what the import log keeps of it in one
// transaction: after the file's last rows its entry, else (next) how far
// the file got once the MERGE is in, so that a run stopped before it
// finds neither and one after it both, and the next import of the file
// goes on after those rows. A log that refuses the entry leaves the rows
// saved and the refusal to the caller; one that refuses the progress
// fails the file. False, with nothing written, when the MERGE's own budget
// stopped it (stoppedInTime), or, where narrow is set, the table refused a
// row.
bool TnmqTransportImport::Impl::mergeKept(const QString &sql, const QString &message, bool narrow,
                                          const std::optional<Progress> &next) {
  TImportTransaction transaction(connection, std::numeric_limits<int>::max());
  transaction.begin();
  const TImportLog &log = *logEntry->log;
  try {
    QString reason;
    if (!sql.isEmpty() && !runSql(sql, message, false, reason)) {
      if (stoppedInTime(reason) || (narrow && isRowRefusal(reason))) {
        transaction.rollback();
        stoppedReason = reason;
        return false;
      }
      failStatement(sql, reason);
    }
    if (chunks && chunks->Changed()) Fail(transportFileChangedText(shownName));
    TFailureText error;
    // The note is the import's own: the MERGE's bounds are not its.
    const DbLiftedScope lifted(db());
    if (next && !log.NoteProgress(logEntry->name, logEntry->md5, next->block, next->rows, error, next->place))
      Fail(error.map([](const QString &reason) {
        return protocolText(u"Der Stand des Imports konnte nicht im Import-Protokoll vermerkt werden: %1", reason);
      }));
  } catch (...) {
    transaction.rollback();
    throw;
  }
  if (next) {
    if (const TFailureText ended = transaction.commit(); !ended.isEmpty()) Fail(ended);
    budget->noteAdvanced();
    return true;
  }
  entryWritten = true;
  faultPoint("import-last-rows");
  TFailureText error;
  const DbLiftedScope lifted(db());
  if (!log.ForgetProgress(logEntry->name, logEntry->md5, error) || !log.Record(logEntry->name, logEntry->md5, error))
    logEntry->refusal = error.isEmpty() ? TFailureText(QStringLiteral("kein Fehlertext")) : error;
  if (const TFailureText ended = transaction.commit(); !ended.isEmpty()) Fail(ended);
  return true;
}

// One part of the block's MERGE, within ownMs (the part's bound) and what
// is left of the file's budget, committed with the import log's note that
// the rows up to next are in or, as the file's last, with its entry
// (without the log, by itself). RunOut when its bound stopped it;
// Refused, where narrow is set, when the table refused one of its rows (a
// CHECK, a key): the engine undid it, and its rows may go again in
// smaller parts. Any other failure fails the file.
TnmqTransportImport::Impl::PartEnd TnmqTransportImport::Impl::mergePart(const QString &sql, bool last, int ownMs,
                                                                        bool narrow, const Progress &next) {
  checkBudget();
  const Bounded bounded(*this, ownMs);
  if (last || (logEntry && logEntry->log)) {
    if (mergeKept(sql, QString(), narrow, last ? std::nullopt : std::optional<Progress>(next))) return PartEnd::Merged;
  } else {
    QString reason;
    if (runSql(sql, QString(), true, reason)) return PartEnd::Merged;
    if (!stoppedInTime(reason) && !(narrow && isRowRefusal(reason))) failStatement(sql, reason);
    stoppedReason = reason;
  }
  return stoppedInTime(stoppedReason) ? PartEnd::RunOut : PartEnd::Refused;
}

// A single row of the block the table refused: the file fails with the
// database's reason and the row, by its place in the block and its key,
// as the row-wise road names a refused row.
void TnmqTransportImport::Impl::failRefusedRow(const QString &sql, const QString &rows) {
  Log(stoppedReason);
  QString place, key;
  const QString keyColumn = idValue >= 0 ? fields[size_t(idValue)].column : QString();
  std::unique_ptr<DbStatement> st = db().prepare(
      QStringLiteral("SELECT (SELECT count(*) FROM %1 b WHERE b.rowid <= t.rowid)%2 FROM %1 t WHERE t.%3")
          .arg(tempTable, keyColumn.isEmpty() ? QString() : QStringLiteral(", t.") + keyColumn, rows));
  if (st && st->execute() && st->next()) {
    place = QString::number(fileRowOf(st->value(0).toInt()));
    if (!keyColumn.isEmpty())
      key = keyColumn + QStringLiteral(" = '") + st->value(1).toText().replace(QLatin1Char('\''), QStringLiteral("''")) +
            QLatin1Char('\'');
  }
  Fail(stoppedReason + crlf +
       protocolText(u"Record %1/%2 (%3)", place, QString::number(header.RecordCount), key) + crlf + sql);
}

void TnmqTransportImport::Impl::MergeIntoTarget() {
  // The sort goes into the statement: only columns of the block.
  const QStringList columns = mergedColumns();
  for (const THeaderOrderItem &item : header.Statement.orderBy)
    if (item.position || !columns.contains(item.column, Qt::CaseInsensitive))
      Fail(QStringLiteral("Ungültige Sortierung im Kopf der Transportdatei: ") + header.OrderBy);
  const auto sql = [&](const QString &rows) {
    return bulkMergeSql(header.TableName, tempTable, header.OrderBy, header.Mode, columns, targetColumns,
                        lobColumns(), rows);
  };
  ShowStep(QStringLiteral("Führe Merge-Befehl aus"), true);
  // The file's values meet the table's CHECKs, triggers and indexes here:
  // each statement runs within the statement budget, as the header's do,
  // and within what is left of the file's.
  merging = true;
  const QString message = QStringLiteral("Merge Datensätze aus der Temp-Tabelle in die Zieltabelle");
  // The rows of the file are all read: the last block's last part carries
  // the import log's entry.
  const bool lastBlock = logEntry && logEntry->log && file->Eof() && !pieceEnded;
  // A server locks rows: there the piece goes in one.
  if (!isEmbeddedAlias(connection->Session()->Server)) {
    checkBudget();
    const Bounded bounded(*this, statementMs);
    if (!logEntry || !logEntry->log) return ExecSql(sql(QString()), message);
    const std::optional<Progress> next = lastBlock ? std::nullopt : std::optional<Progress>(after(fileRow));
    if (!mergeKept(sql(QString()), message, false, next)) failStatement(sql(QString()), stoppedReason);
    return;
  }
  Log(message);
  TBulkMergeParts parts(db(), tempTable);
  for (QString rows; parts.next(rows);) {
    // An insert-only block the table refuses goes row by row as a whole.
    // Once the part is in, the next import of the file goes on after it.
    const Progress next = after(parts.done() ? fileRow : fileRowOf(int(parts.mergedRows())));
    const PartEnd end = mergePart(sql(rows), lastBlock && parts.done(), parts.budgetMs(statementMs),
                                  header.Mode != 7, next);
    if (end != PartEnd::Merged) {
      // Its rows go again, from a single one on: one that alone takes
      // longer than the statement budget, or that the table refuses,
      // fails the file.
      if (parts.shrink()) continue;
      if (end == PartEnd::Refused) failRefusedRow(sql(rows), rows);
      failStatement(sql(rows), stoppedReason);
    }
    parts.merged();
    faultPoint("merge-part");
    db().letWaitingWritersIn();
  }
}

// The block's BLOB and CLOB columns, which mode 8 compares through
// dbms_lob.compare.
QStringList TnmqTransportImport::Impl::lobColumns() const {
  QStringList columns;
  for (int i : blobFields) columns << fields[size_t(i)].column;
  return columns;
}

// The rows the MERGE is about to write with a date before today are noted
// first, so that the export sends them on.
void TnmqTransportImport::Impl::NoteChanges() {
  const QStringList columns = mergedColumns();
  TMergedBlock block{header.TableName, tempTable, columns, header.Mode != 7,
                     header.Mode == 8 ? bulkNewerCondition(columns, targetColumns, lobColumns()) : QString()};
  checkBudget();
  const Bounded bounded(*this, 0);
  if (!changes->NoteMerge(block)) Fail(budget->spent() ? TFailureText(spentText()) : changes->Error());
}

void TnmqTransportImport::Impl::DropBlobTable() {
  if (blobFields.empty()) return;
  ExecSql(QStringLiteral("DROP TABLE ") + blobTable + QLatin1Char(';'),
          QStringLiteral("Lösche Blob-Temp-Tabelle ") + quoted(blobTable));
}

void TnmqTransportImport::Impl::dropTables() {
  ExecSql(QStringLiteral("DROP TABLE ") + tempTable + QLatin1Char(';'),
          QStringLiteral("Lösche Temp-Tabelle ") + quoted(tempTable));
  DropBlobTable();
}

// In modes 8 and 9 the key decides, as on the row-wise road: a row whose
// key names no record is read, skipped and counted.
void TnmqTransportImport::Impl::findKey() {
  keyIndex = -1;
  if (header.Mode != 8 && header.Mode != 9) return;
  QStringList names;
  for (const TnmqValue &v : fields) names << v.name.trimmed();
  const QString key = transportKeyColumn(header.TableName, header.KeyField, names);
  for (int i = 0; i < names.size() && !key.isEmpty(); ++i)
    if (names[i].compare(key, Qt::CaseInsensitive) == 0) keyIndex = i;
}

// Reads the block's next row that is to be loaded; false at the block's end.
bool TnmqTransportImport::Impl::nextLoadedRow() {
  while (fileRow < rowCount) {
    ++fileRow;
    ReadDataBlock();
    rowEnds.push_back(file->iBytePos);
    if (keyIndex >= 0 && isEmptyTransportKey(fields[size_t(keyIndex)].value.toText())) {
      ++emptyKeys;
      continue;
    }
    WriteBlobRow();
    if (emptyKeys > (skippedBefore.empty() ? 0 : skippedBefore.back().skipped))
      skippedBefore.push_back({fileRow - firstRow - emptyKeys, emptyKeys});
    return true;
  }
  return false;
}

// The row in the block of a row as the loader counts them (after the rows
// an earlier import merged); a row out of the loaded ones as it is.
int TnmqTransportImport::Impl::fileRowOf(int loadedRow) const {
  if (loadedRow < 1 || loadedRow > fileRow - firstRow - emptyKeys) return loadedRow;
  const auto after = std::upper_bound(skippedBefore.begin(), skippedBefore.end(), loadedRow,
                                      [](int row, const SkippedBefore &s) { return row < s.loadedRow; });
  return firstRow + (after == skippedBefore.begin() ? loadedRow : loadedRow + std::prev(after)->skipped);
}

// Where an import of this file that stopped got to; nothing without the
// import log's entry.
void TnmqTransportImport::Impl::readResumePoint() {
  resumeBlock = resumeRows = 0;
  resumePlace = {};
  if (!logEntry || !logEntry->log) return;
  TFailureText error;
  if (!logEntry->log->Progress(logEntry->name, logEntry->md5, resumeBlock, resumeRows, error, &resumePlace))
    Fail(protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", error.text));
  if (resumeBlock > 0) Log(importResumeText(resumeBlock, resumeRows));
}

// Passes over the blocks an earlier import of the file merged whole, to
// the header of the one it stopped in, where its note says that is: read
// only to check them against what the file's check saw, at no cost to the
// budget. A place the file does not have leaves the reading at the file's
// start, where the blocks before are read past one by one.
void TnmqTransportImport::Impl::passToResumePoint() {
  if (resumeBlock < 2 || !resumePlace.known()) return;
  const TImportFileBudget::Paused passing(*budget);
  const qint64 skip = resumePlace.header - file->iBytePos;
  if (skip >= 0 && file->Skip(skip) == skip && !file->HasError() && !file->Eof()) {
    blockNumber = resumeBlock - 1;
    return;
  }
  resumePlace = {};
  if (!openTransportFileForLoad(file, fileName, chunks))
    Fail(QStringLiteral("Fehler beim Öffnen der Transport-Datei: ") + quoted(shownName));
}

// How far the import is once the block's first rows are merged: those
// rows and where the next one is in the file, or, with all of them, the
// next block at its header.
TnmqTransportImport::Impl::Progress TnmqTransportImport::Impl::after(int rows) const {
  if (rows >= rowCount && !pieceEnded) return {blockNumber + 1, 0, {file->iBytePos, file->iBytePos}};
  const qint64 read = qint64(rows) - (fileRow - qint64(rowEnds.size()));
  const qint64 at = read > 0 && read <= qint64(rowEnds.size()) ? rowEnds[size_t(read - 1)] : -1;
  return {blockNumber, rows, at >= 0 ? TImportPlace{headerAt, at} : TImportPlace{}};
}

// The piece is merged: the loader's tables are emptied for the next.
void TnmqTransportImport::Impl::clearPiece() {
  ExecSql(QStringLiteral("DELETE FROM ") + tempTable + QLatin1Char(';'), QString());
  if (blobTableCreated) ExecSql(QStringLiteral("DELETE FROM ") + blobTable + QLatin1Char(';'), QString());
}

// Reads past rows of the block, which an earlier import of the file merged.
void TnmqTransportImport::Impl::skipRows(int rows) {
  for (int row = 0; row < rows; ++row) {
    for (size_t field = 0; field < fields.size(); ++field) {
      file->SkipCountedBytes();
      if (file->HasError()) Fail(QStringLiteral("Fehler in ReadDataBlock: ") + file->sErrorText);
    }
    if (file->Skip(2) != 2) Fail(QStringLiteral("Fehler in ReadDataBlock: ") + file->sErrorText);
  }
}

// The rows skipped for want of a key, with the label of the row-wise
// import's protocol.
void TnmqTransportImport::Impl::logCounts() {
  if (emptyKeys > 0) Log(QStringLiteral("Primärkey leer (-1) : ") + QString::number(emptyKeys));
}

void TnmqTransportImport::Impl::DoGetColumnData(const TnmqLoaderColumn &column, int row, DbValue &value, bool &eof) {
  if (row > lastRow) {
    lastRow = row;
    checkBudget();
    if (!exhausted && !rowEnds.empty() && budget->leftMs() < pieceLeftMs / 2) pieceEnded = true;
    if (!exhausted && !pieceEnded && !nextLoadedRow()) exhausted = true;
    if (!exhausted && row % 1000 == 0 && progress && !progress->Step(1000)) cancelled = true;
  }
  eof = exhausted || cancelled || pieceEnded;
  if (eof) return;
  const int index = fieldOf(column);
  if (index < 0) Fail(QStringLiteral("interner Fehler: Import-Spalte nicht in der Feldliste gefunden"));
  const TnmqValue *it = &fields[size_t(index)];
  if (column.IsLob() && rowHasBlobs) return;
  if (column.IsCharacter() && column.Size > 0 && it->length > column.Size) {
    // Loaded as NULL the value would overwrite the target's: the block fails.
    const QString text = QStringLiteral("Wert zu lang für das Feld, Zeile: ") + QString::number(fileRow) +
                         QStringLiteral(" Feld: ") + column.Name + QStringLiteral(" geles. Laenge: ") +
                         QString::number(it->length);
    Log(text);
    throw EnmqException(text);
  }
  value = it->value;
}

// The loader asks for its own columns, whose places are known since
// runLoader; another column is looked up by name.
int TnmqTransportImport::Impl::fieldOf(const TnmqLoaderColumn &column) const {
  if (loaderColumns && !loaderFields.empty() && loaderColumns->size() == loaderFields.size()) {
    const TnmqLoaderColumn *first = loaderColumns->data();
    const TnmqLoaderColumn *last = first + (loaderFields.size() - 1);
    const std::less_equal<const TnmqLoaderColumn *> notAfter;
    if (notAfter(first, &column) && notAfter(&column, last)) return loaderFields[size_t(&column - first)];
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].ignored() && fields[i].column.compare(column.Name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void TnmqTransportImport::Impl::DoLoaderError(const QString &message, const QString &column, int row, bool &ignore) {
  // The row as the file counts it, skipped rows included.
  row = fileRowOf(row);
  Log(QStringLiteral("Fehler beim Rohdaten-Import (Zeile:") + QString::number(row) + QStringLiteral(" Spalte: ") +
      column + QStringLiteral(": ") + message);
  lastError = message;
  noteDuplicateKey(message);
  failed = true;
  ignore = false;
}

// The temporary table's key refuses a key the block holds twice.
void TnmqTransportImport::Impl::noteDuplicateKey(const QString &message) {
  if (message.contains(QLatin1String("ORA-00001"))) duplicateKey = true;
}

void TnmqTransportImport::Impl::runLoader() {
  TnmqOraLoader loader;
  loader.SetConnection(connection);
  loader.TableName = tempTable;
  loader.LoaderProgram = loaderProgram;
  loader.OnGetColumnData = [this](const TnmqLoaderColumn &c, int row, DbValue &v, bool &eof) {
    DoGetColumnData(c, row, v, eof);
  };
  loader.OnError = [this](const QString &m, const QString &c, int row, bool &ignore) { DoLoaderError(m, c, row, ignore); };
  Log(QStringLiteral("Erzeuge Loader-Spalten"));
  loader.CreateColumns();
  loaderColumns = nullptr;
  loaderFields.clear();
  for (const TnmqLoaderColumn &c : loader.Columns()) loaderFields.push_back(fieldOf(c));
  loaderColumns = &loader.Columns();
  struct Forget {
    const std::vector<TnmqLoaderColumn> *&columns;
    ~Forget() { columns = nullptr; }
  } forget{loaderColumns};
  rowCount = header.RecordCount;
  lastRow = -1;
  emptyKeys = 0;
  skippedBefore.clear();
  rowEnds.clear();
  if (!pieceEnded) {
    // The rows an import of the file that stopped merged go no second
    // time: passed over to where its note says the next one is, or read
    // past one by one; neither costs the budget.
    fileRow = 0;
    firstRow = blockNumber == resumeBlock ? std::clamp(resumeRows, 0, rowCount) : 0;
    const TImportFileBudget::Paused passing(*budget);
    const qint64 skip = resumePlace.row - file->iBytePos;
    const bool passed = firstRow > 0 && resumePlace.known() && resumePlace.header == headerAt && skip >= 0 &&
                        file->Skip(skip) == skip && !file->HasError();
    if (!passed) skipRows(firstRow);
  }
  firstRow = fileRow = std::max(fileRow, firstRow);
  pieceEnded = false;
  pieceLeftMs = budget->leftMs();
  exhausted = false;
  ShowStep(QStringLiteral("Rohdatenimport"), true);
  if (progress) progress->SetMax(rowCount);
  Log(QStringLiteral("Beginne Rohdatenimport"));
  try {
    // Its batches, and the rows of the blob table, within what is left of
    // the file's budget, checked before each row.
    const Bounded bounded(*this, 0);
    loader.Load();
    if (!failed) {
      Log(QStringLiteral("Beende  Rohdatenimport-Import"));
      logCounts();
    }
  } catch (const Exception &e) {
    lastError = e.Message();
    noteDuplicateKey(lastError.text);
    Log(QStringLiteral("Fehler beim Rohdaten-Import: ") + e.Message());
    failed = true;
  }
  if (failed && budget->spent()) lastError = spentText();
}

void TnmqTransportImport::Impl::importBlock() {
  ++blockNumber;
  checkBudget();
  headerAt = file->iBytePos;
  ReadHeader();
  CheckHeader();
  if (const QString refusal = guard->Refusal(fileName, blockNumber, header.TableName); !refusal.isEmpty())
    Fail(refusal);
  if (const QString refusal = headerReadRefusal(header.Statement, *guard, fileName, blockNumber); !refusal.isEmpty())
    Fail(refusal);
  if (blockNumber < resumeBlock) {
    // Merged whole by an import of the file that stopped after it.
    const TImportFileBudget::Paused passing(*budget);
    skipRows(header.RecordCount);
    return;
  }
  ShowStep(QStringLiteral("Vorbereitung"), false);
  merging = false;
  tempTable = tempTableName();
  blobTable = tempTable + QStringLiteral("_BLOB");
  blockHasBlobs = blobTableCreated = false;
  blobInsert.reset();
  std::vector<DbColumn> target;
  openTarget(target);
  targetColumns.clear();
  for (const DbColumn &c : target) targetColumns << c.name;
  findKey();
  dropLeftover(tempTable);
  CreateTempTable(target);
  try {
    ExecSql(bulkPrimaryKeySql(tempTable), QStringLiteral("Erzeuge Primärkey für Temp-Tabelle"));
    CreateBlobTable();
    pieceEnded = false;
    do {
      runLoader();
      // The load commits, and each part of the MERGE: writers that wait for
      // the lock come in between, and before the next block's load.
      db().letWaitingWritersIn();
      if (cancelled || failed) break;
      if (blockHasBlobs) MergeBlobTable();
      NoteChanges();
      MergeIntoTarget();
      merging = false;
      if (pieceEnded) clearPiece();
    } while (pieceEnded);
  } catch (...) {
    blobInsert.reset();
    if (!keepLoaderTables) {
      try {
        dropTables();
      } catch (const Exception &) {
        // The block's own error is the one to report.
      }
    }
    throw;
  }
  blobInsert.reset();
  if (!keepLoaderTables) {
    ShowStep(QStringLiteral("Bereinigung"), true);
    dropTables();
  }
}

int TnmqTransportImport::Impl::ImportBlocks() {
  cancelled = failed = duplicateKey = refusedRow = false;
  if (gloParamStr("GloSSID").isEmpty()) Fail(QStringLiteral("SessionID ist leer"));
  if (!keepLoaderTables) dropTablesOfGoneSessions();
  if (nmqContext()->GetGloParam(QStringLiteral("WKD_IMP_Count"), QString()).isEmpty())
    nmqContext()->SetGloParamInt(QStringLiteral("WKD_IMP_Count"), 0);
  progress = BeginProgressCount(nullptr, QStringLiteral("TransportImport"), QStringLiteral("Import-Schritt"), 3, true);
  Log(QStringLiteral("Beginne Datei-Import"));
  blockNumber = 0;
  readResumePoint();
  passToResumePoint();
  struct EndProgress {
    TfrmProgressDlg *&p;
    ~EndProgress() {
      if (p) p->EndProgress();
      p = nullptr;
    }
  } end{progress};
  while (!file->Eof() && !cancelled && !failed) importBlock();
  if (chunks && chunks->Changed() && !failed) Fail(transportFileChangedText(shownName));
  // A last block that merged nothing: the entry by itself.
  if (logEntry && logEntry->log && !entryWritten && !failed && !cancelled) mergeLast(QString(), QString());
  Log(QStringLiteral("Beende Datei-Import"));
  if (failed) return 1;
  return cancelled ? 2 : 0;
}

// ---- TnmqTransportImport ----------------------------------------------------------

TnmqTransportImport::TnmqTransportImport() : d_(std::make_unique<Impl>()) {
  const QString ini = gloParamStr("GloInifile");
  KeepLoaderTables = !ini.isEmpty() && readIniBool(ini, QStringLiteral("Options"), QStringLiteral("KeepLoaderTables"), false);
}

TnmqTransportImport::~TnmqTransportImport() = default;

void TnmqTransportImport::SetConnection(TnmqCustomConnection *connection) {
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  if (!oracle || !oracle->GetConnected())
    throw Exception(QStringLiteral("TnmqTransportImport.SetConnection : falscher Klassentyp fuer die Connection: ") +
                    ComponentPath(connection));
  d_->connection = oracle;
}

QString TnmqTransportImport::LastError() const { return d_->lastError.text; }
QString TnmqTransportImport::LastErrorSaid() const { return d_->lastError.said; }
QString TnmqTransportImport::ProtocolFault() const { return d_->protocolFault; }
bool TnmqTransportImport::DuplicateKey() const { return d_->duplicateKey; }
bool TnmqTransportImport::RefusedRow() const { return d_->refusedRow; }

int TnmqTransportImport::Execute() {
  Impl &d = *d_;
  d.protocolFile = ProtocolFile;
  d.keepLoaderTables = KeepLoaderTables;
  d.loaderProgram = LoaderProgram;
  d.fileName = FileName;
  d.shownName = ShownName.isEmpty() ? FileName : ShownName;
  d.chunks = Chunks;
  d.logEntry = LogEntry;
  d.entryWritten = false;
  d.lastError = {};
  d.protocolFault.clear();
  const QString shown = quoted(d.shownName);
  int result = -1;
  try {
    if (!d.connection) SetConnection(nullptr);
    d.guard = Guard ? Guard : &d.ownGuard.emplace(d.connection, Participant);
    d.budget = Budget ? Budget : &d.ownBudget.emplace(importFileBudgetMs());
    d.budget->start();
    d.statementMs = importStatementBudgetMs();
    d.changes.emplace(d.connection);
    // A loader in this session fills tables of the session's own: their
    // rows never go to the database's files. Kept tables must outlive it.
    d.sessionTables = !KeepLoaderTables && TnmqOraLoader::UsesBuiltInLoader(d.connection->Session(), LoaderProgram);
    if (!openTransportFileForLoad(d.file, FileName, Chunks))
      d.Fail(QStringLiteral("Fehler beim Öffnen der Transport-Datei: ") + shown);
    d.Log(QStringLiteral("Beginne TransportImport der Datei ") + shown);
    d.Log(QStringLiteral("Datenbank-Version: ") + d.connection->GetServerVersion());
    try {
      result = d.ImportBlocks();
    } catch (...) {
      d.file.reset();
      throw;
    }
    d.Log(QStringLiteral("Beende TransportImport der Datei ") + shown);
    d.Log(QString());
    d.file.reset();
    if (result == 2 && d.lastError.isEmpty()) d.lastError = QStringLiteral("Abbruch durch Benutzer");
  } catch (const Exception &e) {
    const QString text = QStringLiteral("Fehler beim Transport-Import der Datei ") + shown + crlf;
    d.lastError = failureOf(e);
    d.Log(text + d.lastError.text);
    if (UnattendedImport() || !uiService().canPersonAnswer()) LogDebugLine(text + d.lastError.text);
    else showError(text + d.lastError.text);
    result = -1;
  }
  // A file its budget stopped: whether the next import goes on after what
  // this one kept.
  if (const QString told = d.budget ? d.budget->outlookAdded(d.lastError.text) : d.lastError.text;
      told != d.lastError.text) {
    d.Log(told);
    d.lastError = d.lastError.map([&d](const QString &part) { return d.budget->outlookAdded(part); });
  }
  return result;
}

// ---- Entry ------------------------------------------------------------------------

bool transportImportBulk(TnmqCustomConnection *connection, const QString &fileName, const QString &shownName,
                         bool withProtocol,
                         const QString &protocolFileName, const TManagerTableGuard &guard,
                         bool *rowWise, TTransportFileChunks *chunks, TImportLogEntry *logEntry,
                         TImportFileBudget *budget, QString *protocolFault) {
  TnmqTransportImport import;
  import.Guard = &guard;
  import.Budget = budget;
  import.Chunks = chunks;
  import.LogEntry = logEntry;
  QString protocol;
  if (withProtocol) {
    protocol = protocolFileName;
    if (protocol.isEmpty()) BuildProtocolFileName(fileName, gloParamStr("GloProtPath"), protocol);
  }
  import.ProtocolFile = protocol;
  import.FileName = fileName;
  import.ShownName = shownName;
  int result = -1;
  try {
    import.SetConnection(connection);
    result = import.Execute();
  } catch (const Exception &e) {
    setGloError(e.Message());
    return false;
  }
  if (rowWise) *rowWise = import.DuplicateKey() || import.RefusedRow();
  if (protocolFault && protocolFault->isEmpty()) *protocolFault = import.ProtocolFault();
  if (result != 0 && nmqContext())
    setGloFailure(QStringLiteral("GloError"),
                  TFailureText(import.LastError(), import.LastErrorSaid()).map([](const QString &reason) {
                    return protocolText(u"Der Import konnte nicht durchgeführt werden.") + QStringLiteral("\r\n(") +
                           reason + QLatin1Char(')');
                  }));
  return result == 0;
}
