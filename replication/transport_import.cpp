// The row-wise transport import: the file's check, its blocks in their
// modes, the rows through the data layer, the protocol and the error text.
#include "replication/transport_import.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/dataset_routines.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/choice_question.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_names.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/prot_file.h"
#include "foundation/run_protocol.h"
#include "foundation/sql_text_tests.h"
#include "foundation/standard_filters.h"
#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/variant.h"
#include "platform/ui_service.h"
#include "replication/manager_tables.h"
#include "replication/import_statements.h"
#include "replication/imported_changes.h"
#include "replication/latest_change.h"
#include "replication/md5_sidecar.h"
#include "foundation/progress_controls.h"
#include "foundation/progress_dialog.h"
#include "replication/select_statement_check.h"
#include "replication/transport_export.h"
#include "replication/transport_file.h"
#include "replication/transport_file_scan.h"
#include "replication/transport_import_bulk.h"
#include "replication/transport_import_cache.h"

namespace {

bool unattended = false;

const QString userAbort = QStringLiteral("Abbruch durch Benutzer");
const QString cancelQuestion = QStringLiteral("Wollen Sie den Import abbrechen?");
const QString crlf = QStringLiteral("\r\n");
constexpr int commitEvery = 1000;
constexpr int messagesIntervalMs = 50;

// The target field a header name fills.
QString mappedName(const QString &name) {
  if (name.compare(QStringLiteral("MAIN_ID"), Qt::CaseInsensitive) == 0) return QStringLiteral("ID");
  if (name.compare(QStringLiteral("MAIN_D0101_ID"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("D0101_ID");
  return name;
}

bool inList(const QStringList *list, const QString &name) {
  return list && list->contains(name, Qt::CaseInsensitive);
}

QString lastExceptionText(const std::exception &e) { return QString::fromLocal8Bit(e.what()); }

// An empty value of the file is a NULL to store as such: an insert writes
// it instead of leaving the column to its default, as the bulk import's
// MERGE does.
void markFileFields(TDataSet *dataset, const QStringList &fieldNames, const QStringList *skipList) {
  for (const QString &name : fieldNames) {
    if (inList(skipList, name)) continue;
    if (TField *field = dataset->FindField(mappedName(name)))
      field->SetProviderFlags(field->ProviderFlags() + TProviderFlags{pfInsertNull});
  }
}

// Puts a text read from the file into a field; raw bytes for binary blobs.
void putFieldBytes(TField *field, const QByteArray &bytes) {
  if (bytes.isEmpty()) {
    if (!field->IsNull()) {
      if (field->DataSet() && field->DataSet()->State() == dsBrowse) field->DataSet()->Edit();
      field->Clear();
    }
    return;
  }
  if (field->DataType() == ftBlob) {
    if (field->DataSet() && field->DataSet()->State() == dsBrowse) field->DataSet()->Edit();
    field->SetAsBytes(bytes);
    return;
  }
  fieldPutStringByField(field, fromAnsi(bytes));
}

// The target holds what the file's row holds in each column the file
// carries. A tree block has marked its rows deleted before they are
// written again: their deletion columns then tell nothing and are left out.
bool sameFileValues(const TDataSet *file, const TDataSet *target, const QStringList &fieldNames,
                    bool ignoreDeletion) {
  static const QStringList deletion{QStringLiteral("deleted"), QStringLiteral("del_date"), QStringLiteral("del_user")};
  for (const QString &name : fieldNames) {
    const QString column = mappedName(name);
    if (ignoreDeletion && deletion.contains(column, Qt::CaseInsensitive)) continue;
    const TField *from = file->FindField(column), *to = target->FindField(column);
    if (!from || !to) continue;
    if (from->IsNull() != to->IsNull() || !sameValue(from, to)) return false;
  }
  return true;
}

bool openForReading(std::unique_ptr<TTxtFile> &file, const QString &name) {
  try {
    return OpenTxtFile(file, name, false, true, false, false, false, false);
  } catch (const std::exception &) {
    return false;
  }
}

bool isUniqueViolation(int code, const QString &text) {
  static const QRegularExpression mssql(QStringLiteral("\\b(2627|2601)\\b"));
  return code == 1 || text.contains(QStringLiteral("ORA-00001")) || mssql.match(text).hasMatch();
}

}  // namespace

QString transportKeyColumn(const QString &table, const QString &keyField, const QStringList &fieldNames) {
  QString preset = keyField, key;
  KeyColumnForTable(table, preset, key);
  for (const QString &name : {key, QStringLiteral("ID"), QStringLiteral("MAIN_ID")})
    if (fieldNames.contains(name, Qt::CaseInsensitive)) return name;
  return QString();
}

bool isEmptyTransportKey(const QString &value) {
  return value.isEmpty() || value == QStringLiteral("-1") || value.startsWith(QLatin1Char('-'));
}

bool UnattendedImport() { return unattended; }
void SetUnattendedImport(bool on) { unattended = on; }

QString importModeText(int mode) {
  switch (mode) {
    case -1: return QStringLiteral("Vorschau");
    case 0: return QStringLiteral("Alle Datensätze (zusätzlich) anhängen");
    case 1: return QStringLiteral("Alle Datensätze die vorhanden sind ignorieren, restliche anhängen");
    case 2:
    case 4: return QStringLiteral("Alle Datensätze die vorhanden sind löschen, alle Datensätze anhängen");
    case 3: return QStringLiteral("Alle Datensätze die vorhanden sind updaten, restliche anhängen");
    case 5: return QStringLiteral("Alle Datensätze die vorhanden sind löschen");
    case 6: return QStringLiteral("Vorhandene aktualisieren (immer), restliche anhängen");
    default: return QStringLiteral("unbekannter Import-Modus: ") + QString::number(mode);
  }
}

bool readTransportRow(TDataSet *dataset, const QStringList &fieldNames, const QStringList *skipList,
                      QString &error, TTxtFile &file) {
  QList<QByteArray> values;
  if (!readTransportValues(file, int(fieldNames.size()), values, error)) return false;
  for (int i = 0; i < fieldNames.size(); ++i) {
    const QString &name = fieldNames.at(i);
    if (inList(skipList, name)) continue;
    TField *field = dataset->FindField(mappedName(name));
    if (!field) continue;
    try {
      putFieldBytes(field, values.at(i));
    } catch (const std::exception &e) {
      error = QStringLiteral("Fehler FieldPut: ") + name + QLatin1Char('=') + fromAnsi(values.at(i)) +
              crlf + lastExceptionText(e);
      return false;
    }
  }
  return true;
}

bool copyTransportFields(TDataSet *source, TDataSet *target, const QStringList *skipList,
                         QString &error, const QStringList &fieldNames) {
  for (const QString &name : fieldNames) {
    if (inList(skipList, mappedName(name) == QStringLiteral("ID") ? QStringLiteral("ID") : name)) continue;
    const TField *from = source->FindField(name);
    if (!from) continue;
    TField *to = target->FindField(mappedName(name));
    if (!to) continue;
    try {
      if (from->IsNull()) putFieldBytes(to, {});
      else if (from->DataType() == ftBlob) putFieldBytes(to, from->AsBytes());
      else fieldPutStringByField(to, from->AsString());
    } catch (const std::exception &e) {
      error = QStringLiteral("Fehler FieldPut: ") + name + QLatin1Char('=') + from->AsString() + crlf +
              lastExceptionText(e);
      return false;
    }
  }
  return true;
}

namespace {

// The file's digest from its scan, which reads it once for every use.
TFileDigest scannedDigest(TTransportFileScan &scan) {
  return [&scan] { return scan.Md5(); };
}

// The import log's entry of a file imported: its name without folder and
// extension, and its MD5 (the sidecar's when there is one).
void logImported(const TTransportImportArgs &args, TTransportFileScan &scan) {
  if (!args.logger) return;
  args.logger->Log(1, QStringLiteral("TRANSIMP_OK"), QStringLiteral("TransportImport erfolgreich"), nullptr,
                   QVariant(), QFileInfo(args.fileName).completeBaseName(), QString(), QString(),
                   getFileMd5(args.fileName, false, scannedDigest(scan)));
}

// One import call: the file, its blocks and what they leave behind.
class TTransportImporter {
 public:
  // scan: the file's, read at most once before its rows.
  TTransportImporter(const TTransportImportArgs &args, bool optimized, TTransportFileScan &scan)
      : args_(args), optimized_(optimized), scan_(scan), cache_(args.connection), transaction_(args.connection, commitEvery),
        guard_(args.connection, args.participant), changes_(args.connection) {}

  bool run();

 private:
  struct Block {
    int count = 0;
    QString sql;  // the header's statement, for the protocol and error texts only
    THeaderStatement header;  // what runs is built from these parts
    QString table, keyField, linkField, linkValue;
    QString targetSql;  // the update path's look-up of one row by its key
    QStringList fields;
    int mode = 3;
    bool tree = false, keepExisting = false, updateAlways = false;
    QString key;  // the skip list's one entry, empty for none
    QSet<QString> fileKeys;  // a detail block's keys, as the file carries them

    // A block of a parent's details in a record tree (not its root).
    bool detail() const { return tree && !linkField.isEmpty(); }
  };

  bool checkFile();
  void logEntry(int level, const QString &code, const QString &text, const QString &info1,
                const QString &info2 = QString(), const QString &info4 = QString());
  bool importRows();
  bool nextBlock(bool &more);
  bool mapMode(const QString &modeItem, Block &block);
  bool importBlock(Block &block);
  bool previewBlock(Block &block);
  bool admitWhere(const Block &block);
  bool runWhereStatement(const Block &block, const QString &sql, DbUntrustedLimits::Write write);
  QString blockLine() const { return headerBlockLine(args_.fileName, blockNumber_); }
  bool softDeleteBlock(Block &block);
  bool treeRootDelete(Block &block);
  bool updateBlock(Block &block);
  bool updateRow(Block &block, int row);
  bool rowCommitted();
  TnmqDatasource *openRowTarget(const QString &sql, const QString &keyValue);
  bool postRowTarget(TnmqDatasource *target, const QString &rowText);
  void moveToSameId(TnmqDatasource *target, TDataSet *source, const QString &key);
  bool noteMissingDetails(Block &block);
  bool markMissingDetailsDeleted();
  TnmqDatasource *detailRows(const QString &table, const QString &keyColumn, const QString &linkField,
                             bool byLink, const QString &value);
  bool appendBlock(Block &block);
  void appendWithNewKey();
  bool saveAppended(Block &block, bool rowWise);
  bool saveTarget(Block &block, int row, bool inserted);
  bool openTarget(const QString &sql, const QString &comment = QString(), const QStringList &values = {});
  bool chooseOnCancel();
  bool stepProgress();
  void note(const QString &text);
  void ensureProtocol(const QString &caption);
  void fail(const QString &text) { error_ = text; }
  void stopFile();
  QString mainKeyOf(const Block &block, const QStringList &names) const;
  bool isColumnOf(const QString &table, const QString &name, QSet<QString> *unreadable = nullptr) const;

  const TTransportImportArgs &args_;
  bool optimized_;
  TTransportFileScan &scan_;
  QString fileName_;   // the file the import reads
  QString shownName_;  // the file as its texts name it
  std::unique_ptr<TTxtFile> file_;
  std::unique_ptr<TProtFile> protocol_;
  QString protocolName_;
  TnmqDatasource *target_ = nullptr;
  TnmqDatasource *source_ = nullptr;
  TfrmProgressDlg *progress_ = nullptr;
  QString error_;
  int firstVersion_ = 0;
  int blockNumber_ = 0;  // of the block being read, from 1
  bool finishThenStop_ = false;
  bool changedBefore_ = false;
  bool firstUpdateSeen_ = false;
  // Of the root block read last: its last row's latest change, and whether
  // it wrote whatever the dates.
  TDateTime rootChange_ = noChange();
  bool rootUpdateAlways_ = false;
  bool headerTaken_ = false;
  int lastMode_ = 3;
  bool skipped_ = false;
  QElapsedTimer sinceMessages_;
  TImportDsCache cache_;  // the optimized import's statements, per SQL text
  TImportTransaction transaction_;
  TManagerTableGuard guard_;
  TImportedChanges changes_;  // rows written with a date before today
  // A detail that the block of its parent did not carry although the file
  // changed the root: marked deleted when the file ends, unless a later
  // block carries it (a detail moved to another parent).
  struct MissingDetail {
    QString table, keyColumn, key, linkField, linkValue;
    TDateTime rootChange;
  };
  QHash<QString, MissingDetail> missing_;  // by table and key
  // Last, so they go first, before the transaction ends.
  std::optional<TempDatasource> ownTarget_, ownSource_;
};

void TTransportImporter::note(const QString &text) {
  if (UnattendedImport() || !uiService().canPersonAnswer()) {
    LogDebugLine(text);
    ensureProtocol(QStringLiteral("Transport-Import"));
    if (protocol_) protocol_->AddMessage(text, 0);
    return;
  }
  showInfo(text);
}

void TTransportImporter::ensureProtocol(const QString &caption) {
  if (protocol_ || protocolName_.isEmpty()) return;
  OpenProtocol(protocol_, protocolName_, caption, shownName_, QString(), gloParamStr("GloUserCaption"),
               QString(), true, false);
}

bool TTransportImporter::stepProgress() {
  const qint64 read = file_->txtPos();
  if (args_.progressBar) {
    args_.progressBar->SetPosition(int(read));
    args_.progressBar->SetHint(QString::number(read) + QLatin1Char('/') +
                               QString::number(file_->GetFileSize()) + QStringLiteral(" Byte"));
  }
  // Step lets window messages run, at most every 50 ms; without the dialog
  // the caller's bar and window get the same.
  if (progress_) return progress_->Step(0, int(read));
  if (QCoreApplication::instance() && (!sinceMessages_.isValid() || sinceMessages_.elapsed() >= messagesIntervalMs)) {
    QCoreApplication::processEvents();
    sinceMessages_.start();
  }
  return true;
}

// A Cancel of the progress dialog during the update path: 1 go on, 2 finish
// the block and then end the file, 3 stop now. Nobody to ask ends the file.
bool TTransportImporter::chooseOnCancel() {
  int choice = 3;
  if (!UnattendedImport() && uiService().canPersonAnswer()) {
    choice = ShowChoiceDialog(args_.owner, QStringLiteral("Transport-Import"), cancelQuestion, QString(),
                              QStringLiteral("Import fortsetzen;Importblock beenden;Import abbrechen"),
                              QStringLiteral("Import fortsetzen;Import für die aktuelle Tabelle "
                                             "abschließen und dann automatisch den Import abbrechen;"
                                             "Import sofort abbrechen (Tabellendaten sind unvollständig)"),
                              1, false);
  }
  if (choice == 2) {
    finishThenStop_ = true;
    return true;
  }
  if (choice == 3) {
    fail(userAbort);
    return false;
  }
  return true;
}

bool TTransportImporter::openTarget(const QString &sql, const QString &comment, const QStringList &values) {
  if (data_request(args_.connection, target_, sql, comment, values) == 0) return true;
  fail(QStringLiteral("Fehler bei data_request: ") + gloParamStr("GloReconcileText") + crlf + sql);
  return false;
}

bool TTransportImporter::run() {
  fileName_ = args_.fileName;
  shownName_ = args_.shownFileName.isEmpty() ? fileName_ : args_.shownFileName;
  error_.clear();
  protocolName_ = args_.protocolFile;
  if (protocolName_.isEmpty() && args_.withProtocol)
    BuildProtocolFileName(fileName_, gloParamStr("GloProtPath"), protocolName_);
  if (!checkFile()) return skipped_;
  QString requested;
  if (!copyToTempPath(fileName_, requested, true)) return false;
  const TTempPathCopy workingCopy(fileName_, requested);  // removed when the import ends
  // The copy holds the bytes the scan read.
  bool bulk = !optimized_ && args_.modeOverride != -1 && transportImportUsesBulk(args_.connection, scan_);
  bool duplicateKey = false;
  bool ok = bulk ? transportImportBulk(args_.connection, fileName_, shownName_, args_.withProtocol, protocolName_,
                                       guard_, &duplicateKey)
                 : importRows();
  if (bulk && !ok && duplicateKey) {
    // A key twice in a block: its rows go one after the other, as the
    // row-wise road takes them; the modes of the bulk road repeat safely.
    bulk = false;
    ok = importRows();
  }
  if (ok) {
    setGloParamStr("GloError", QString());
    // The import log keeps the file from being imported again, whichever road took it.
    if (!optimized_) logImported(args_, scan_);
  } else if (!bulk) {
    const QString text = QStringLiteral("Der Import konnte nicht durchgeführt werden.\r\n(") + error_ +
                         QLatin1Char(')');
    setGloParamStr("GloError", text);
    if (UnattendedImport() || !uiService().canPersonAnswer()) LogDebugLine(text);
    else showInfo(text);
  }
  if (!protocolName_.isEmpty() && args_.offerProtocol && !UnattendedImport())
    AskOpenProtocolFile(protocolName_, true, QString());
  return ok;
}

bool TTransportImporter::checkFile() {
  if (optimized_ || args_.checksumInsteadOfLog) {
    const QString failure = md5CheckFailure(fileName_, shownName_, scannedDigest(scan_));
    if (failure.isEmpty()) return true;
    setGloParamStr("GloError", failure);
    if (UnattendedImport() || !uiService().canPersonAnswer()) {
      note(failure);
      protocol_.reset();
    } else {
      showError(failure);
    }
    return false;
  }
  // The import log: the file under its name and MD5, both bound.
  const QString md5 = getFileMd5(fileName_, false, scannedDigest(scan_));
  const QString name = QFileInfo(fileName_).completeBaseName();
  const QString sql = QStringLiteral("SELECT * \r\nFROM KVD_D91 \r\nWHERE MLEVEL = 1\r\n"
                                     "  AND CODE = 'TRANSIMP_OK' \r\n  AND INFO_1 = :INFO_1 \r\n"
                                     "  AND INFO_4 = :INFO_4 \r\n");
  int rows = 0;
  int rc = 0;
  {
    TempDatasource log(args_.connection);  // a protocol table
    rc = data_request(args_.connection, log.get(), sql, QString(), QStringList{name, md5});
    if (rc == 0) rows = log->RecordCount();
  }
  if (rc != 0) {
    logEntry(4, QStringLiteral("TRANSIMP_DATAREQ"), QStringLiteral("Fehler beim data_request"), sql,
             gloParamStr("GloError"));
    return false;
  }
  if (rows > 0) {
    logEntry(1, QStringLiteral("TRANSIMP_FILE_SKIPPED"), QStringLiteral("Die Datei wurde schon importiert"),
             shownName_);
    setGloParamStr("GloError", QString());
    skipped_ = true;
    return false;
  }
  return true;
}

// An entry of the import log. Without a logger nothing is logged, and
// the entry is told as an error instead: its text, then each info.
void TTransportImporter::logEntry(int level, const QString &code, const QString &text, const QString &info1,
                                  const QString &info2, const QString &info4) {
  if (args_.logger) {
    args_.logger->Log(level, code, text, nullptr, QVariant(), info1, info2, QString(), info4);
    return;
  }
  QString shown = text + crlf;
  for (const QString &info : {info1, info2, info4})
    if (!info.isEmpty()) shown += info + QStringLiteral(" - ");
  if (UnattendedImport() || !uiService().canPersonAnswer()) {
    note(shown);
    protocol_.reset();
  } else {
    showError(shown);
  }
}

bool TTransportImporter::importRows() {
  setGloParamBool("GloCancel", false);
  const bool reconcileBefore = gloParamBool("GloReconcileActive", false);
  if (!openForReading(file_, fileName_)) {
    fail(QStringLiteral("Die Datei ") + shownName_ + QStringLiteral(" konnte nicht geöffnet werden."));
    return false;
  }
  target_ = ownTarget_.emplace(args_.connection, false).get();
  source_ = ownSource_.emplace(args_.connection, false).get();
  target_->nmqStandardFieldParams()->Enabled = false;
  source_->nmqStandardFieldParams()->Enabled = false;
  SetServerSystemFields(args_.connection, false);
  if (args_.withProtocol) ensureProtocol(QStringLiteral("Transport-Import"));
  if (args_.showProgress)
    progress_ = BeginProgress(args_.owner, QStringLiteral("Import: ") + shownName_, QString(),
                              int(file_->GetFileSize()), true);
  if (args_.progressBar) args_.progressBar->SetMax(int(file_->GetFileSize()));
  bool more = true;
  while (more && error_.isEmpty()) {
    if (!nextBlock(more)) break;
  }
  if (error_.isEmpty() && !missing_.isEmpty()) markMissingDetailsDeleted();
  if (!error_.isEmpty()) {
    ensureProtocol(QStringLiteral("Transport-Import (") + importModeText(lastMode_) + QLatin1Char(')'));
    const int num = gloParamInt("GloReconcileNum");
    setGloParamInt("GloReconcileNum", num == 0 ? 1 : num);
    if (protocol_) protocol_->AddMessage(error_, num == 0 ? 1 : num);
  }
  SetServerSystemFields(args_.connection, true);
  setGloParamBool("GloReconcileActive", reconcileBefore);
  if (progress_) {
    progress_->EndProgress();
    progress_ = nullptr;
  }
  if (protocol_) protocol_->CloseProtocol(false);
  file_.reset();  // read only: nothing to flush
  return error_.isEmpty();
}

// Reads the next block and imports it; more is cleared at the file's end.
bool TTransportImporter::nextBlock(bool &more) {
  QString header, readError;
  int version = 0;
  if (!readTransportBlockHeader(*file_, header, readError, &version)) {
    fail(readError + crlf + headerBlockLine(args_.fileName, blockNumber_ + 1));
    return false;
  }
  // All blocks of a file come from one writer: a later block without the
  // magic after a first one with it is damage, not an older format.
  if (!header.isEmpty() && firstVersion_ == 2 && version != 2) {
    fail(QStringLiteral("Die Datei ist keine gültige Transportdatei."));
    return false;
  }
  if (firstVersion_ == 0) firstVersion_ = version;
  Block block;
  block.updateAlways = args_.updateAlways;
  QString item;
  getTransportHeaderItem(header, 1, block.sql);
  if (header.isEmpty() || block.sql.isEmpty()) {
    more = false;
    return true;
  }
  ++blockNumber_;
  getTransportHeaderItem(header, 0, item);
  block.count = item.toInt();
  const QString fault = parseHeaderStatement(block.sql, block.header, importStatementBudgetMs());
  block.table = block.header.table;
  if (args_.headerText && !headerTaken_ &&
      (args_.headerText->isEmpty() || args_.headerText->compare(block.table, Qt::CaseInsensitive) == 0)) {
    *args_.headerText = header;
    headerTaken_ = true;
  }
  QString names, modeItem;
  getTransportHeaderItem(header, 2, names);
  getTransportHeaderItem(header, 3, modeItem);
  block.fields = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  getTransportHeaderItem(header, 5, block.keyField);
  getTransportHeaderItem(header, 6, block.linkField);
  getTransportHeaderItem(header, 7, block.linkValue);
  if (!mapMode(modeItem, block)) return false;
  if (!fault.isEmpty()) {
    fail(headerStatementRefusal(fault, args_.fileName, blockNumber_, block.sql));
    return false;
  }
  if (const QString refusal = headerReadRefusal(block.header, guard_, args_.fileName, blockNumber_);
      !refusal.isEmpty()) {
    fail(refusal);
    return false;
  }
  for (const QString &name : {block.keyField, block.linkField}) {
    if (!name.isEmpty() && !isColumnOf(block.table, name)) {
      fail(QStringLiteral("Ungültiger Spaltenname im Kopf der Transportdatei: ") + name);
      return false;
    }
  }
  if (block.mode != -1) {
    if (const QString refusal = guard_.Refusal(args_.fileName, blockNumber_, block.table); !refusal.isEmpty()) {
      fail(refusal);
      return false;
    }
  }
  block.keepExisting = block.tree && !block.linkField.isEmpty() && !changedBefore_;
  if (progress_) progress_->SetMessage(block.sql);
  if (protocol_) {
    // The row-wise import names only the modes 0 to 3 in this line.
    const bool named = optimized_ || (block.mode >= 0 && block.mode <= 3);
    protocol_->AddMessage(QStringLiteral("Import-Modus        : ") + (named ? importModeText(block.mode) : QString()), 0);
    protocol_->WriteSqlStatement(block.sql);
  }
  lastMode_ = block.mode;
  bool ok = importBlock(block);
  // The block's rows are committed at its end, and before a failure is
  // told; a block that replaces rows (mode 2) is undone instead, so its
  // table stays as it was.
  const bool undo = !ok && block.mode == 2;
  if (const QString ended = undo ? transaction_.rollback() : transaction_.commit(); !ended.isEmpty()) {
    if (error_.isEmpty()) fail(ended);
    ok = false;
  }
  if (block.mode == -1 || finishThenStop_) more = false;
  if (ok && finishThenStop_) fail(userAbort);
  return ok && error_.isEmpty();
}

bool TTransportImporter::mapMode(const QString &modeItem, Block &block) {
  int mode = args_.modeOverride;
  if (mode == -2) {
    mode = 3;
    if (!modeItem.isEmpty()) {
      mode = modeItem.toInt();
      if (mode == 7) mode = 1;
      else if (mode == 8) mode = 3;
      else if (mode == 9) mode = 6;
      else if (mode > 9) {
        fail(QStringLiteral("ungültiger TransportImport-Modus: ") + QString::number(mode));
        return false;
      }
    }
  }
  if (mode == 4) {
    mode = 3;
    block.tree = true;
  } else {
    changedBefore_ = false;
    block.linkField.clear();
    if (mode == 6) {
      mode = 3;
      block.updateAlways = true;
    }
  }
  if (mode < -1) mode = 3;
  block.mode = mode;
  return true;
}

// A key or link name of the header: an identifier naming a column of the
// target table, so that it can only ever name that column.
// A table whose fields could not be read goes into unreadable (when given)
// and is not asked again.
bool TTransportImporter::isColumnOf(const QString &table, const QString &name, QSet<QString> *unreadable) const {
  if (!isSqlIdentifier(name) || (unreadable && unreadable->contains(table))) return false;
  try {
    return TableHasFields(args_.connection, table, name) == 0;
  } catch (const Exception &) {
    if (unreadable) unreadable->insert(table);
    return false;  // the table's fields could not be read
  }
}

QString TTransportImporter::mainKeyOf(const Block &block, const QStringList &names) const {
  return transportKeyColumn(block.table, block.keyField, names);
}

bool TTransportImporter::importBlock(Block &block) {
  if (block.mode == -1) return previewBlock(block);
  try {
    if (block.mode != 1) {
      block.key = mainKeyOf(block, block.fields);
      if (block.key.isEmpty()) {
        fail(QStringLiteral("In der Transportdatei wurde kein Schlüsselfeld (ID, MAIN_ID) gefunden: \r\n") +
             block.sql + crlf + block.fields.join(QLatin1Char(';')));
        return false;
      }
    }
    if (block.mode == 5) return softDeleteBlock(block);
    if (block.mode == 3) return updateBlock(block);
    return appendBlock(block);
  } catch (const std::exception &e) {
    fail(lastExceptionText(e));
    return false;
  }
}

bool TTransportImporter::previewBlock(Block &block) {
  TnmqDatasource *preview = args_.preview;
  if (!preview) {
    fail(QStringLiteral("Datasource für Vorschau-Modus ist nil"));
    return false;
  }
  if (data_request(args_.connection, preview, importShapeSql(block.table)) != 0) {
    fail(QStringLiteral("Fehler bei data_request: ") + gloParamStr("GloReconcileText") + crlf + block.sql);
    return false;
  }
  for (int row = 1; row <= block.count + 1; ++row) {
    if (!stepProgress() && (UnattendedImport() || askYesNo(cancelQuestion))) {
      fail(userAbort);
      return false;
    }
    preview->append();
    QString error;
    if (!readTransportRow(preview->DataSet(), block.fields, nullptr, error, *file_)) {
      fail(error);
      return false;
    }
    preview->post();
    if (preview->RecordCount() != row) note(QStringLiteral("error inserting data"));
  }
  return true;
}

// Before a statement carries the header's WHERE: each column it names is
// a column of a table in its reach (no pseudo-column of either server).
bool TTransportImporter::admitWhere(const Block &block) {
  QSet<QString> unreadable;  // asked once, however many columns name them
  for (const THeaderColumn &column : block.header.whereColumns) {
    const auto has = [&](const QString &table) { return isColumnOf(table, column.column, &unreadable); };
    if (std::any_of(column.tables.begin(), column.tables.end(), has)) continue;
    fail(QStringLiteral("Die Bedingung im Kopf der Transportdatei nennt keine Spalte ihrer Tabellen: ") +
         column.column + crlf + blockLine());
    return false;
  }
  return true;
}

// A statement carrying the header's WHERE: one statement in the import's
// transaction, inside the limits the driver enforces.
bool TTransportImporter::runWhereStatement(const Block &block, const QString &sql, DbUntrustedLimits::Write write) {
  transaction_.begin();
  return execUntrustedSql(args_.connection, sql, importStatementLimits(block.header, write));
}

bool TTransportImporter::softDeleteBlock(Block &block) {
  if (!admitWhere(block)) return false;
  if (!runWhereStatement(block, importSoftDeleteSql(args_.connection, block.header), DbUntrustedLimits::Write::Update)) {
    fail(QStringLiteral("Fehler bei data_delete: ") + gloParamStr("GloReconcileText") + crlf +
         QStringLiteral("Table: ") + block.table + crlf + QStringLiteral("Where: ") + headerWhereText(block.header) +
         crlf + blockLine());
    return false;
  }
  changedBefore_ = true;
  return true;
}

// The root block of a tree written in mode 4: the root row is marked
// deleted first, then written again from the file whatever its dates.
bool TTransportImporter::treeRootDelete(Block &block) {
  block.updateAlways = true;
  if (block.table.isEmpty() || isEmptyTransportKey(block.linkValue)) return true;
  if (!admitWhere(block)) return false;
  if (runWhereStatement(block, importSoftDeleteSql(args_.connection, block.header), DbUntrustedLimits::Write::Update))
    return true;
  fail(QStringLiteral("Fehler bei exec_sql: ") + gloParamStr("GloReconcileText") + crlf + block.table +
       QStringLiteral(", ") + headerWhereText(block.header) + crlf + blockLine());
  return false;
}

// The rows of a detail table with the value in the link field (byLink) or
// the key column, with the columns that the marking reads and writes.
TnmqDatasource *TTransportImporter::detailRows(const QString &table, const QString &keyColumn,
                                               const QString &linkField, bool byLink, const QString &value) {
  const bool bySid = tableKeyColumn(table) == QStringLiteral("sid");
  QStringList columns{QStringLiteral("id")};
  if (bySid) columns << QStringLiteral("SID");
  for (const QString &column : {keyColumn, linkField})
    if (!columns.contains(column, Qt::CaseInsensitive)) columns << column;
  columns << QStringLiteral("deleted") << QStringLiteral("del_date") << QStringLiteral("del_user");
  if (isColumnOf(table, QStringLiteral("upd_date"))) columns << QStringLiteral("upd_date");
  const QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                      table + QStringLiteral(" where ") + (byLink ? linkField : keyColumn) +
                      (bySid ? QStringLiteral(" = :sid") : QStringLiteral(" = :id"));
  return cache_.initDsOptimization(sql, Variant(value), 1);
}

namespace {

QString missingKey(const QString &table, const QString &key) { return table.toLower() + QLatin1Char('\n') + key; }

// A detail that the file's root change makes go: older than that change
// and not marked deleted already (such a one keeps its date).
bool goesWithRoot(const TDataSet *row, TDateTime rootChange) {
  TDateTime latest = 0.0;
  latestChange(row, latest);
  const TField *deleted = row->FindField(QStringLiteral("deleted"));
  return latest < rootChange && !(deleted && deleted->AsInteger() == -2);
}

}  // namespace

// After a detail block under a parent whose root the file changed: the
// parent's details that the file does not carry are noted, the link value
// bound. A detail that changed later than the file's root row stays: the
// sender cannot have known it (a detail added here after the sender
// changed the root). One marked already keeps its date.
bool TTransportImporter::noteMissingDetails(Block &block) {
  if (block.table.isEmpty() || isEmptyTransportKey(block.linkValue)) return true;
  const QString key = mappedName(block.key);
  try {
    TnmqDatasource *rows = detailRows(block.table, key, block.linkField, true, block.linkValue);
    for (rows->first(); !rows->eof(); rows->next()) {
      const QString value = rows->DataSet()->FieldByName(key)->AsString();
      if (!block.fileKeys.contains(value) && goesWithRoot(rows->DataSet(), rootChange_))
        missing_.insert(missingKey(block.table, value),
                        {block.table, key, value, block.linkField, block.linkValue, rootChange_});
    }
  } catch (const Exception &e) {
    fail(QStringLiteral("Fehler bei exec_sql: ") + e.Message() + crlf + block.table + QStringLiteral(", ") +
         block.linkField);
    return false;
  }
  return true;
}

// At the file's end: the details noted missing that no later block
// carried are marked deleted, where they still hang below the same parent
// and are still older than the root's change.
bool TTransportImporter::markMissingDetailsDeleted() {
  QString error;
  try {
    for (const MissingDetail &detail : std::as_const(missing_)) {
      transaction_.begin();
      TnmqDatasource *rows = detailRows(detail.table, detail.keyColumn, detail.linkField, false, detail.key);
      for (rows->first(); !rows->eof(); rows->next()) {
        const TDataSet *row = rows->DataSet();
        if (row->FieldByName(detail.linkField)->AsString() != detail.linkValue ||
            !goesWithRoot(row, detail.rootChange))
          continue;
        rows->setDeleted();
        if (error = transaction_.rowDone(); !error.isEmpty()) break;
      }
      if (!error.isEmpty()) break;
    }
  } catch (const Exception &e) {
    error = e.Message();
  }
  missing_.clear();
  if (error.isEmpty()) error = transaction_.commit();
  if (error.isEmpty()) return true;
  fail(QStringLiteral("Fehler bei exec_sql: ") + error);
  return false;
}

bool TTransportImporter::updateBlock(Block &block) {
  if (!firstUpdateSeen_) {
    firstUpdateSeen_ = true;
    block.keepExisting = false;
  }
  if (block.detail()) {
    // Details follow their root: newer wins, unless the root's mode writes
    // whatever the dates (6 and 9, and the root of a tree in mode 4).
    block.updateAlways = block.updateAlways || rootUpdateAlways_;
  } else {
    rootChange_ = noChange();
    if (block.tree && !treeRootDelete(block)) return false;
    rootUpdateAlways_ = block.updateAlways;
  }
  const QString lookupKey = block.key.compare(QStringLiteral("MAIN_ID"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("ID") : block.key;
  // Source and target are read alike: every column of the table, by key.
  block.targetSql = importKeySql(block.table, lookupKey);
  if (data_request(args_.connection, source_, block.targetSql, QStringLiteral("Transport-Import Source"),
                   QStringList{QStringLiteral("-9999")}) != 0) {
    fail(QStringLiteral("Fehler bei data_request: ") + gloParamStr("GloReconcileText") + crlf + block.sql);
    return false;
  }
  source_->append();
  for (int row = 1; row <= block.count + 1; ++row) {
    if (!updateRow(block, row)) return false;
  }
  return !block.detail() || block.keepExisting || noteMissingDetails(block);
}

bool TTransportImporter::updateRow(Block &block, int row) {
  const QString rowText = crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
                          QString::number(block.count + 1) + crlf;
  if (gloParamBool("GloCancel", false)) {
    fail(userAbort);
    return false;
  }
  if (!stepProgress() && !finishThenStop_ && !chooseOnCancel()) return false;
  QString error;
  if (!readTransportRow(source_->DataSet(), block.fields, nullptr, error, *file_)) {
    fail(error);
    return false;
  }
  TDataSet *src = source_->DataSet();
  // A "MAIN_ID" of the file was read into the source's ID.
  const TField *srcKey = src->FindField(mappedName(block.key));
  if (srcKey && isEmptyTransportKey(srcKey->AsString())) {
    if (protocol_) {
      ++protocol_->LinesIgnored;
      ++protocol_->EmptyKeyCount;
      ++protocol_->LinesProcessed;
    }
    return true;
  }
  const bool mainId = block.key.compare(QStringLiteral("MAIN_ID"), Qt::CaseInsensitive) == 0;
  QString keyValue = srcKey ? srcKey->AsString() : QString();
  if (block.detail()) {
    block.fileKeys.insert(keyValue);
    missing_.remove(missingKey(block.table, keyValue));
  } else {
    latestChange(src, rootChange_);
  }
  if (keyValue.isEmpty()) keyValue = QStringLiteral("-9999");
  const QString &targetSql = block.targetSql;
  TnmqDatasource *target = openRowTarget(targetSql, keyValue);
  if (!target) return false;
  TDataSet *dst = target->DataSet();
  bool inserted = false, written = false, changed = false;
  if (target->RecordCount() == 0) {
    markFileFields(dst, block.fields, nullptr);
    target->append();
    inserted = true;
    if (!copyTransportFields(src, dst, nullptr, error, block.fields)) {
      fail(error + rowText + targetSql);
      return false;
    }
  } else {
    moveToSameId(target, src, block.key);
  }
  if (!inserted) {
    const TField *sid = src->FindField(QStringLiteral("sid")), *id = src->FindField(QStringLiteral("id"));
    const TField *tsid = dst->FindField(QStringLiteral("sid")), *tid = dst->FindField(QStringLiteral("id"));
    if (block.key.compare(QStringLiteral("sid"), Qt::CaseInsensitive) == 0 && id && sid && tid && tsid &&
        (tid->AsString() != id->AsString() || tsid->AsString() != sid->AsString())) {
      if (protocol_) ++protocol_->ErrorCount;
      fail(QStringLiteral("Die Schlüssel ID/SID sind nicht synchron. Der Import kann nicht fortgesetzt werden. "
                          "\r\nQuell-ID/SID: ") + id->AsString() + QLatin1Char(' ') + sid->AsString() + crlf +
           QStringLiteral("Ziel -ID/SID: ") + tid->AsString() + QLatin1Char(' ') + tsid->AsString() + rowText +
           targetSql);
      return false;
    }
    // Newer wins, for a tree's details too: each row's latest change, so
    // an older update never undoes a newer delete.
    bool write = true;
    TDateTime s = 0.0, t = 0.0;
    if (!block.updateAlways && latestChange(src, s) && latestChange(dst, t))
      write = !(t > s || (t == s && sameContents(src, dst)));
    // A row written although the target holds the file's values already
    // (a block that updates always, or columns the file lacks that tell
    // the two apart) changes nothing.
    changed = write && (!changes_.IsLate(src) || !sameFileValues(src, dst, block.fields, block.tree));
    if (write) {
      const QStringList skip{block.key};
      if (!copyTransportFields(src, dst, &skip, error, block.fields)) {
        if (protocol_) ++protocol_->ErrorCount;
        fail(error + rowText + targetSql);
        return false;
      }
      written = true;
      // A root written: its details that the file lacks go (see
      // noteMissingDetails).
      if (!block.detail()) changedBefore_ = true;
    }
  }
  if (inserted && mainId) {
    if (TField *tid = dst->FindField(QStringLiteral("id")); tid && srcKey) fieldPutStringByField(tid, srcKey->AsString());
  }
  if ((inserted || changed) && !changes_.NoteRow(src)) {
    fail(changes_.Error() + rowText + targetSql);
    return false;
  }
  const bool pending = dst->State() != dsBrowse;
  if (!postRowTarget(target, rowText + targetSql)) return false;
  if (protocol_) {
    if (inserted) ++protocol_->LinesAppended;
    else if (!pending) {
      ++protocol_->LinesIgnored;
      if (written) ++protocol_->LinesUnchanged;
      else ++protocol_->LinesNotNewer;
    } else ++protocol_->LinesEdited;
  }
  if (!optimized_ && !saveTarget(block, row, inserted)) return false;
  if (protocol_) ++protocol_->LinesProcessed;
  return rowCommitted();
}

// The row counts toward the batch; a batch commit that fails ends the file.
bool TTransportImporter::rowCommitted() {
  const QString error = transaction_.rowDone();
  if (error.isEmpty()) return true;
  fail(error);
  return false;
}

// Several targets share a key other than the ID: the row is the one with
// the source's ID, else the first.
void TTransportImporter::moveToSameId(TnmqDatasource *target, TDataSet *source, const QString &key) {
  if (target->RecordCount() < 2 || key.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0) return;
  const TField *id = source->FindField(QStringLiteral("id"));
  if (!id || !target->DataSet()->FindField(QStringLiteral("id"))) return;
  if (!target->locate(QStringLiteral("ID"), Variant(id->AsString()))) target->first();
}

// The target of one row: the optimized import reuses one data source per
// SQL text; the row-wise one asks the data layer again.
TnmqDatasource *TTransportImporter::openRowTarget(const QString &sql, const QString &keyValue) {
  transaction_.begin();
  if (!optimized_) return openTarget(sql, QStringLiteral("Transport-Import Dest"), {keyValue}) ? target_ : nullptr;
  try {
    return cache_.initDsOptimization(sql, Variant(keyValue), 2);
  } catch (const Exception &e) {
    fail(QStringLiteral("Fehler bei data_request: ") + e.Message() + crlf + sql);
    return nullptr;
  }
}

// Posts the row. The optimized import's post writes it at once, so a
// database error ends the file here.
bool TTransportImporter::postRowTarget(TnmqDatasource *target, const QString &rowText) {
  if (!optimized_) {
    target->post();
    return true;
  }
  try {
    if (target->DataSet()->State() != dsBrowse) target->DataSet()->Post();
    return true;
  } catch (const Exception &e) {
    if (protocol_) ++protocol_->ErrorCount;
    fail(e.Message() + rowText);
    return false;
  }
}

// Saves the target's row; a save error is offered: save again, skip the
// row, or stop. Nobody to ask stops the file, so no run loops on an error.
bool TTransportImporter::saveTarget(Block &block, int row, bool inserted) {
  for (;;) {
    const bool before = gloParamBool("GloReconcileActive", false);
    setGloParamBool("GloReconcileActive", gloParamBool("GloForceReconcileActive", false) && !UnattendedImport());
    apply_updates_ds(args_.connection, target_, false);
    setGloParamBool("GloReconcileActive", before);
    const int num = gloParamInt("GloReconcileNum");
    if (num == 0) return true;
    QString text = gloParamStr("GloReconcileText");
    if (text.isEmpty()) text = QStringLiteral("Fehlercode ") + QString::number(num) + QStringLiteral(", kein Fehlertext");
    text += crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
            QString::number(block.count + 1) + crlf + target_->GetInternLastSQL();
    if (!block.key.isEmpty() && target_->DataSet()->FindField(block.key))
      text += crlf + block.key + QLatin1Char('=') + target_->DataSet()->FindField(block.key)->AsString();
    if (inserted)
      text += crlf + QStringLiteral("Es wurden ggf. nicht alle Felder übertragen die für ein Einfügen des "
                                    "Datensatzes nötig sind.");
    int choice = 3;
    if (!UnattendedImport() && uiService().canPersonAnswer()) {
      choice = ShowChoiceDialog(args_.owner,
                                QStringLiteral("Fehler beim Import ") +
                                    QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                QStringLiteral("Beim Import trat ein Fehler auf:\r\n") + text, QString(),
                                QStringLiteral("Wiederholen;Überspringen;Import Abbrechen"),
                                QStringLiteral("aktuelle Zeile erneut speichern;aktuelle Zeile verwerfen und "
                                               "mit nächster Zeile fortsetzen;Import abbrechen"),
                                1, false);
      if (choice == 0) choice = 1;
    }
    if (choice == 1) continue;
    if (choice == 2) {
      if (protocol_) protocol_->AddMessage(text, 1);
      setGloParamInt("GloReconcileNum", 0);
      return true;
    }
    fail(text);
    return false;
  }
}

bool TTransportImporter::appendBlock(Block &block) {
  // Mode 2 has deleted what its WHERE selects: the target holds no row of
  // it either way.
  const QString sql = importShapeSql(block.table);
  if (block.mode != 2) setGloParamBool("GloReconcileActive", false);
  if (block.mode == 2) {
    transaction_.holdBlock();
    if (!admitWhere(block)) return false;
    if (!runWhereStatement(block, importDeleteSql(args_.connection, block.header), DbUntrustedLimits::Write::Delete)) {
      fail(gloParamStr("GloReconcileText") + crlf + block.sql + crlf + blockLine());
      return false;
    }
  }
  if (!openTarget(sql)) return false;
  const QStringList keySkip = block.key.isEmpty() ? QStringList() : QStringList{block.key};
  const QStringList *skip = block.mode == 2 ? nullptr : &keySkip;
  markFileFields(target_->DataSet(), block.fields, skip);
  // Mode 1 saves row by row so that a duplicate is told from other errors.
  const int batch = block.mode == 1 ? 1 : commitEvery;
  int pending = 0;
  for (int row = 1; row <= block.count + 1; ++row) {
    if (gloParamBool("GloCancel", false)) {
      fail(userAbort);
      return false;
    }
    if (!stepProgress() && (UnattendedImport() || askYesNo(cancelQuestion))) {
      fail(userAbort);
      return false;
    }
    transaction_.begin();
    if (block.mode == 0) appendWithNewKey();
    else target_->append();
    QString error;
    if (!readTransportRow(target_->DataSet(), block.fields, skip, error, *file_) ||
        !changes_.NoteRow(target_->DataSet())) {
      if (error.isEmpty()) error = changes_.Error();
      fail(error + crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
           QString::number(block.count + 1) + crlf + block.sql);
      return false;
    }
    target_->post();
    if (protocol_) ++protocol_->LinesProcessed;
    if (++pending >= batch) {
      pending = 0;
      if (!saveAppended(block, true) || !openTarget(sql)) return false;
      markFileFields(target_->DataSet(), block.fields, skip);
    }
    if (!rowCommitted()) return false;
  }
  return saveAppended(block, false);
}

// Mode 0 leaves the key to the data layer: a new record with a new GUID,
// as a new record of the application gets one.
void TTransportImporter::appendWithNewKey() {
  target_->appendNmq();
  TField *id = target_->DataSet()->FindField(QStringLiteral("ID"));
  if (id && id->DataType() == ftString && id->AsString().isEmpty()) id->SetAsString(NewGuidString());
}

// Saves the appended rows. Mode 1 passes over a row whose key exists
// already; every other error is reported.
bool TTransportImporter::saveAppended(Block &block, bool mayContinue) {
  apply_updates_ds(args_.connection, target_, false);
  if (gloParamInt("GloReconcileNum") == 0) return true;
  const QString text = gloParamStr("GloReconcileText");
  if (block.mode == 1 && isUniqueViolation(gloParamInt("GloReconcileCode"), text)) {
    setGloParamInt("GloReconcileNum", 0);
    if (protocol_) ++protocol_->LinesIgnored;
    return true;
  }
  if (mayContinue && !UnattendedImport() && uiService().canPersonAnswer() &&
      askYesNo(QStringLiteral("Beim Import trat ein Fehler auf:\r\n") + text + QStringLiteral("\r\n\r\n") +
               QStringLiteral("Wollen Sie den Import fortsetzen?"))) {
    if (protocol_) protocol_->AddMessage(text, 1);
    setGloParamInt("GloReconcileNum", 0);
    return true;
  }
  fail(text + crlf + block.sql);
  return false;
}

}  // namespace

namespace {

bool importOptimized(const TTransportImportArgs &args, TTransportFileScan &scan) {
  TTransportImporter importer(args, true, scan);
  return importer.run();
}

}  // namespace

bool transportImport(const TTransportImportArgs &args) {
  // The checksum, the import log's look-up and the choice of the road take
  // what they need of the file from one reading of it.
  TTransportFileScan scan(args.fileName);
  if (args.modeOverride != -1 && isODACActive(args.connection)) {
    // The first block's mode decides whether the tree variant takes the file.
    const QString mode = scan.FirstMode();
    if (mode == QStringLiteral("4") || mode == QStringLiteral("6")) {
      if (!importOptimized(args, scan)) return false;
      logImported(args, scan);
      return true;
    }
  }
  TTransportImporter importer(args, false, scan);
  return importer.run();
}

bool transportImportOptimized(const TTransportImportArgs &args) {
  TTransportFileScan scan(args.fileName);
  return importOptimized(args, scan);
}
