// The row-wise transport import: the file's check, its blocks in their
// modes, the rows through each block's prepared statements, the protocol
// and the error text.
#include "replication/import/transport_import.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <memory>
#include <optional>

#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/dataset_routines.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/odac_connection.h"
#include "data/ora_error_code.h"
#include "data/ora_session.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/choice_question.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/failure_text.h"
#include "foundation/file_names.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/prot_file.h"
#include "foundation/run_protocol.h"
#include "foundation/sql_text_tests.h"
#include "foundation/standard_filters.h"
#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "platform/variant.h"
#include "platform/ui_service.h"
#include "replication/import/manager_tables.h"
#include "replication/bookkeeping/import_log.h"
#include "replication/bookkeeping/own_table_queries.h"
#include "replication/checks/import_limits.h"
#include "replication/import/import_file_budget.h"
#include "replication/import/import_row_target.h"
#include "replication/import/import_statements.h"
#include "replication/import/import_where_rows.h"
#include "replication/bookkeeping/imported_changes.h"
#include "replication/rules/latest_change.h"
#include "replication/file/md5_sidecar.h"
#include "replication/bookkeeping/tree_detail_notes.h"
#include "replication/bookkeeping/shown_tree_rows.h"
#include "foundation/progress_controls.h"
#include "foundation/progress_dialog.h"
#include "replication/checks/header_statement_check.h"
#include "replication/export/transport_export.h"
#include "replication/file/transport_file.h"
#include "replication/file/transport_file_load.h"
#include "replication/file/transport_file_chunks.h"
#include "replication/file/transport_file_scan.h"
#include "replication/import/transport_import_bulk.h"
#include "replication/import/transport_import_cache.h"

namespace {

bool unattended = false;

const QString userAbort = QStringLiteral("Abbruch durch Benutzer");
const QString cancelQuestion = QStringLiteral("Wollen Sie den Import abbrechen?");
const QString crlf = QStringLiteral("\r\n");
constexpr int commitEvery = 1000;
constexpr int messagesIntervalMs = 50;

// The target field a header name fills.
QString mappedName(const QString &name) { return importColumnOfField(name); }

bool inList(const QStringList *list, const QString &name) {
  return list && list->contains(name, Qt::CaseInsensitive);
}

QString lastExceptionText(const std::exception &e) { return QString::fromLocal8Bit(e.what()); }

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

// The values bound for a row's write go when the row is done with.
class TReleased {
 public:
  explicit TReleased(TImportRowTarget &target) : target_(target) {}
  ~TReleased() { target_.release(); }
  TReleased(const TReleased &) = delete;
  TReleased &operator=(const TReleased &) = delete;

 private:
  TImportRowTarget &target_;
};

bool isUniqueViolation(int code, const QString &text) {
  static const QRegularExpression mssql(QStringLiteral("\\b(2627|2601)\\b"));
  return code == 1 || text.contains(QStringLiteral("ORA-00001")) || mssql.match(text).hasMatch();
}

}  // namespace

bool isRowRefusal(const QString &text, const QString &sqlState) {
  static const QSet<int> refusals{1, 1400, 1401, 1407, 1438, 1722, 1830, 1840, 1841, 1843, 1847, 1858, 1861,
                                  2290, 2291, 12899};
  if (sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23"))) return true;
  return isUniqueViolation(oraErrorCode(text), text) || refusals.contains(oraErrorCode(text));
}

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

QString importResumeText(int block, int rows) {
  return protocolText(u"Ein früherer Import dieser Datei hat bis Block %1, Zeile %2 übernommen; dieser Import setzt "
                      u"danach fort.",
                      QString::number(block), QString::number(rows));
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
        guard_(args.connection, args.participant), changes_(args.connection), notes_(args.connection) {}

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
    // Its writes are held until it ends and undone when it fails: it
    // deletes or marks deleted before it writes again (mode 2, a tree's root).
    bool held = false;
    QString key;  // the skip list's one entry, empty for none
    int keyColumn = -1;  // the column rows are looked up by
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
  QString unknownWhereColumn(const Block &block) const;
  bool runWhereStatement(const Block &block, DbUntrustedLimits::Write write);
  bool runWhereBounded(const Block &block, DbUntrustedLimits::Write write);
  bool writeSelectedRows(const Block &block, DbConnection &db, DbUntrustedLimits::Write write);
  bool writeSelectedRowsOnce(const Block &block, DbConnection &db, DbUntrustedLimits::Write write, const QString &key,
                             bool noted, bool mayVanish, bool &vanished);
  DbConnection *selectedRowsFirst(const Block &block) const;
  QString selectedRowKey(const Block &block) const;
  bool budgetSpent();
  bool rowWithinBudget();
  QString writeErrorText(const DbError &error) const;
  DbUntrustedLimits limitsLeft(const Block &block, DbUntrustedLimits::Write write) const;
  QString blockLine() const { return headerBlockLine(args_.fileName, blockNumber_); }
  bool softDeleteBlock(Block &block);
  bool treeRootDelete(Block &block);
  bool updateBlock(Block &block);
  bool updateRows(Block &block);
  bool replaceBlock(Block &block);
  bool updateRow(Block &block, int row);
  bool rowCommitted();
  bool openRowTarget(const Block &block);
  TImportedChanges::RowDates rowDates() const;
  void countRow(bool inserted, bool pending, bool written);
  bool goesWithRoot(const QString &table, const QString &link, const QString &key, const TDataSet *row,
                    TDateTime rootChange, bool &goes);
  bool noteMissingDetails(Block &block);
  bool deletedAfterHavingIt(const Block &block, const QString &key, bool &deleted);
  bool noteShown(const Block &block, const QString &key, TDateTime &droppedAt);
  // A participant's file from a folder no other participant reads: what
  // its trees show is that participant's.
  bool senderKnown() const { return args_.participant.Known() && args_.participant.ownFolder; }
  bool markMissingDetailsDeleted();
  TnmqDatasource *detailRows(const QString &table, const QString &keyColumn, const QString &linkField,
                             bool byLink, const QString &value);
  bool appendBlock(Block &block);
  bool appendRow(Block &block, int row, int skip, int newId);
  bool saveRow(Block &block, int row, bool inserted);
  bool appendedBefore(const Block &block, int &rows);
  bool readResumePoint();
  bool passToResumePoint();
  bool mayHoldTree() const;
  bool readHeader(QString &header, QString &error, int &version);
  int firstRow() const;
  bool dryRow(int row) const;
  bool statementDone() const;
  void advance(int block, int rows);
  bool dryUpdateRow(Block &block, int row);
  void keyInFile(Block &block, const QString &keyValue);
  TFailureText noteProgress();
  void finishFile();
  void noteWriteError();
  bool chooseOnCancel();
  bool stepProgress();
  void note(const QString &text);
  bool ask(const QString &question);
  void ensureProtocol(const QString &caption);
  // Closes the protocol file; a file not written whole keeps its reason.
  void closeProtocol();
  void fail(const TFailureText &text) { error_ = text; }
  void stopFile();
  QString mainKeyOf(const Block &block, const QStringList &names) const;
  bool isColumnOf(const QString &table, const QString &name, QSet<QString> *unreadable = nullptr) const;

  const TTransportImportArgs &args_;
  bool optimized_;
  TTransportFileScan &scan_;
  QString fileName_;   // the file the import reads
  QString shownName_;  // the file as its texts name it
  std::unique_ptr<TTxtFile> file_;
  qint64 fileSize_ = 0;  // as the progress shows it
  std::unique_ptr<TProtFile> protocol_;
  QString protocolName_;
  QString protocolFault_;  // the first reason the protocol file was not written
  TfrmProgressDlg *progress_ = nullptr;
  TFailureText error_;
  int firstVersion_ = 0;
  int blockNumber_ = 0;  // of the block being read, from 1
  bool finishThenStop_ = false;
  bool changedBefore_ = false;
  bool firstUpdateSeen_ = false;
  // Of the root block read last: its last row's latest change, and whether
  // it wrote whatever the dates.
  TDateTime rootChange_ = noChange();
  bool rootUpdateAlways_ = false;
  bool rootNewerHere_ = false;  // the table's root changed after the file's
  bool headerTaken_ = false;
  int lastMode_ = 3;
  bool skipped_ = false;
  QElapsedTimer sinceMessages_;
  TImportDsCache cache_;  // the optimized import's statements, per SQL text
  TImportTransaction transaction_;
  TManagerTableGuard guard_;
  TImportedChanges changes_;  // rows written with a date before today
  TTreeDetailNotes notes_;  // when the tree's details were written here
  std::optional<TShownTreeRows> shown_;  // a participant's file: the details it holds
  TImportFileBudget budget_{importFileBudgetMs()};  // what the file may cost, on either road
  int statementMs_ = 0;  // what one statement of it may, read once a file
  // A detail that the block of its parent did not carry although the file
  // changed the root: marked deleted when the file ends, unless a later
  // block carries it (a detail moved to another parent).
  struct MissingDetail {
    QString table, keyColumn, key, linkField, linkValue;
    TDateTime before;  // the root's change it goes with (goesWithRoot)
  };
  QHash<QString, MissingDetail> missing_;  // by table and key
  bool noteDropped(const MissingDetail &detail, const TDataSet *row);
  // Under the import log's entry: where an import of the file that stopped
  // got to, where this one got to, noted with each commit of its rows, and
  // what the log holds. Blocks before the first are in, and of that block
  // the first rows; (0, 0) none. A record tree's rows count from its root
  // block, as its details' absence is judged on the file's whole tree.
  using Position = std::pair<int, int>;
  Position resume_{0, 0}, reached_{0, 0}, noted_{0, 0};
  // Within the block of resume_, reached_ and noted_ when none of its rows
  // is in: how far the rows its WHERE selects are written
  // (writeSelectedRows, in rowid order).
  TSelectedPlace resumeSelected_, reachedSelected_, notedSelected_;
  bool furtherThanResumed() const {
    return reached_ > resume_ || (reached_ == resume_ && reachedSelected_.rowid > resumeSelected_.rowid);
  }
  bool selectedStillAt(DbConnection &db, const Block &block, const QString &key, const TSelectedPlace &place,
                       bool &still);
  // Where in the file resume_ and reached_ are, when the rows before can
  // be passed over unread: nothing before them is needed at the file's end
  // (no record tree, whose missing details are judged there) and no header
  // is asked for.
  TImportPlace resumePlace_, reachedPlace_;
  bool placeKept_ = true;
  qint64 blockStart_ = 0;  // the offset of the header of the block being read
  // The resume block's header, read where the note's place said, for
  // nextBlock; and whether its rows before resume_ were passed over so.
  std::optional<std::pair<QString, int>> passedHeader_;
  bool rowsPassed_ = false;
  // A row written since the last commit: within a tree's root, whose
  // position stays at the root, what a commit keeps is still further.
  bool writtenUncommitted_ = false;
  // Where a commit that wrote no row left the note to a later one: all
  // before it is in. Written when the file stops with nothing open.
  Position deferred_{0, 0};
  TImportPlace deferredPlace_;
  TSelectedPlace deferredSelected_;
  bool writeProgress(Position reached, const TImportPlace &place, const TSelectedPlace &selected,
                     TFailureText &error);
  // The block's target and the rows read from the file (src_) and from
  // the table (dst_), held only while their row is written. Last, so they
  // go first, before the transaction ends.
  std::optional<TImportRowTarget> rowTarget_;
  TImportRowTarget::Row src_, dst_;
};

void TTransportImporter::note(const QString &text) {
  if (UnattendedImport() || !uiService().canPersonAnswer()) {
    LogDebugLine(text);
    ensureProtocol(QStringLiteral("Transport-Import"));
    if (protocol_) protocol_->AddMessage(text, 0);
    return;
  }
  const TImportFileBudget::Paused asking(budget_);
  showInfo(text);
}

// A question to the person at the program; the file's budget stands meanwhile.
bool TTransportImporter::ask(const QString &question) {
  const TImportFileBudget::Paused asking(budget_);
  return askYesNo(question);
}

void TTransportImporter::ensureProtocol(const QString &caption) {
  if (protocol_ || protocolName_.isEmpty() || !protocolFault_.isEmpty()) return;
  errno = 0;
  if (!OpenProtocol(protocol_, protocolName_, caption, shownName_, QString(), gloParamStr("GloUserCaption"),
                    QString(), true, false))
    protocolFault_ = protocolFileFault(protocolName_, lastSystemErrorText());
}

void TTransportImporter::closeProtocol() {
  if (protocol_ && !protocol_->CloseProtocol(false) && protocolFault_.isEmpty())
    protocolFault_ = protocolFileFault(protocol_->sFileName, protocol_->SystemErrorText());
}

bool TTransportImporter::stepProgress() {
  const qint64 read = file_->iBytePos;
  if (args_.progressBar) {
    args_.progressBar->SetPosition(int(read));
    args_.progressBar->SetHint(QString::number(read) + QLatin1Char('/') + QString::number(fileSize_) +
                               QStringLiteral(" Byte"));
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
    const TImportFileBudget::Paused asking(budget_);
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

bool TTransportImporter::run() {
  fileName_ = args_.fileName;
  shownName_ = args_.shownFileName.isEmpty() ? fileName_ : args_.shownFileName;
  error_ = {};
  protocolName_ = args_.protocolFile;
  if (protocolName_.isEmpty() && args_.withProtocol)
    BuildProtocolFileName(fileName_, gloParamStr("GloProtPath"), protocolName_);
  if (!checkFile()) return skipped_;
  QString requested;
  if (!copyToTempPath(fileName_, requested, true)) return false;
  const TTempPathCopy workingCopy(fileName_, requested);  // removed when the import ends
  // The file's budget runs from here, over both roads.
  statementMs_ = importStatementBudgetMs();
  budget_.start();
  // Either road reads the copy chunk by chunk against what the scan saw of
  // the file (when it read it): a chunk that differs, or a copy shorter or
  // longer than the file the scan read, fails the file before a row of it
  // is written.
  bool bulk = !optimized_ && args_.modeOverride != -1 && transportImportUsesBulk(args_.connection, scan_);
  bool rowWise = false;
  bool ok = bulk ? transportImportBulk(args_.connection, fileName_, shownName_, args_.withProtocol, protocolName_,
                                       guard_, &rowWise, scan_.Chunks(), args_.logEntry, &budget_, &protocolFault_)
                 : importRows();
  if (bulk && !ok && rowWise) {
    // A key twice in a block, or a row an insert-only block (mode 7, as 1)
    // met that the table refuses: its rows go one after the other, as the
    // row-wise road takes them, passing over the refused one; the modes of
    // the bulk road repeat safely.
    bulk = false;
    ok = importRows();
  }
  if (ok) {
    setGloParamStr("GloError", QString());
    // The import log keeps the file from being imported again, whichever road took it.
    if (!optimized_) logImported(args_, scan_);
  } else if (!bulk) {
    const TFailureText text = TFailureText(protocolText(u"Der Import konnte nicht durchgeführt werden.") +
                                           QStringLiteral("\r\n(")) +
                              error_ + QStringLiteral(")");
    setGloFailure(QStringLiteral("GloError"), text);
    if (UnattendedImport() || !uiService().canPersonAnswer()) LogDebugLine(text.text);
    else showInfo(text.text);
  }
  if (args_.protocolFault) *args_.protocolFault = protocolFault_;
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
  if (!openTransportFileForLoad(file_, fileName_, scan_.Chunks())) {
    fail(QStringLiteral("Die Datei ") + shownName_ + QStringLiteral(" konnte nicht geöffnet werden."));
    return false;
  }
  SetServerSystemFields(args_.connection, false);
  // No statement of the file runs past the processor time left to it.
  std::optional<DbProcessorDeadlineScope> processorBound;
  if (DbConnection *db = connectionDriver(args_.connection)) processorBound.emplace(*db, budget_.processorDeadline());
  if (args_.withProtocol) ensureProtocol(QStringLiteral("Transport-Import"));
  const bool logged = args_.logEntry && args_.logEntry->log;
  bool more = !logged || (readResumePoint() && passToResumePoint());
  if (logged) transaction_.setBeforeCommit([this] { return noteProgress(); });
  // Asked once: a file read through its folder is looked up by its path.
  fileSize_ = file_->GetFileSize();
  if (args_.showProgress)
    progress_ = BeginProgress(args_.owner, QStringLiteral("Import: ") + shownName_, QString(), int(fileSize_), true);
  if (args_.progressBar) args_.progressBar->SetMax(int(fileSize_));
  while (more && error_.isEmpty()) {
    if (!nextBlock(more)) break;
  }
  // A reading that found the file other than its check saw it ends the
  // file, whatever the reader made of the refused bytes (damage, or an end).
  if (const TTransportFileChunks *chunks = scan_.Chunks(); chunks && chunks->Changed())
    error_ = transportFileChangedText(shownName_);
  if (error_.isEmpty() && !missing_.isEmpty()) {
    // The marks meet the tables' triggers too: within what is left.
    std::optional<DbBudgetScope> bounded;
    if (DbConnection *db = connectionDriver(args_.connection)) bounded.emplace(*db, budget_.statementMs(statementMs_));
    if (!markMissingDetailsDeleted() && budget_.spent()) error_ = TFailureText(budget_.spentText() + crlf) + error_;
  }
  finishFile();
  if (!error_.isEmpty()) {
    error_ = error_.map([this](const QString &part) { return budget_.outlookAdded(part); });
    ensureProtocol(QStringLiteral("Transport-Import (") + importModeText(lastMode_) + QLatin1Char(')'));
    const int num = gloParamInt("GloReconcileNum");
    setGloParamInt("GloReconcileNum", num == 0 ? 1 : num);
    if (protocol_) protocol_->AddMessage(error_.text, num == 0 ? 1 : num);
  }
  SetServerSystemFields(args_.connection, true);
  setGloParamBool("GloReconcileActive", reconcileBefore);
  if (progress_) {
    progress_->EndProgress();
    progress_ = nullptr;
  }
  closeProtocol();
  file_.reset();  // read only: nothing to flush
  return error_.isEmpty();
}

// Reads the next block and imports it; more is cleared at the file's end.
bool TTransportImporter::nextBlock(bool &more) {
  QString header, readError;
  int version = 0;
  if (!readHeader(header, readError, version)) {
    fail(readError + crlf + headerBlockLine(args_.fileName, blockNumber_ + 1));
    return false;
  }
  // All blocks of a file come from one writer: a later block without the
  // magic after a first one with it is damage, not an older format.
  if (!header.isEmpty() && firstVersion_ == 2 && version != 2) {
    fail(protocolText(u"Die Datei ist keine gültige Transportdatei."));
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
  if (block.tree) placeKept_ = false;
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
  // A block an earlier import of the file wrote whole is read past, which
  // costs the file's budget nothing: the budget is for what is new.
  const bool readPast = blockNumber_ < resume_.first;
  if (block.mode != -1 && !readPast && budget_.spent()) {
    fail(budget_.spentText() + crlf + blockLine());
    return false;
  }
  if (progress_) progress_->SetMessage(block.sql);
  if (protocol_) {
    // The row-wise import names only the modes 0 to 3 in this line.
    const bool named = optimized_ || (block.mode >= 0 && block.mode <= 3);
    protocol_->AddMessage(QStringLiteral("Import-Modus        : ") + (named ? importModeText(block.mode) : QString()), 0);
    protocol_->WriteSqlStatement(block.sql);
  }
  lastMode_ = block.mode;
  // A tree's rows count from its root (see reached_).
  if (!block.detail()) advance(blockNumber_, 0);
  std::optional<TImportFileBudget::Paused> pastRows;
  if (readPast) pastRows.emplace(budget_);
  bool ok = importBlock(block);
  pastRows.reset();
  // The block's rows are committed at its end, and before a failure is
  // told; a block that replaces rows (mode 2, a tree's root) is undone
  // instead, so its table stays as it was. The last block's rows commit
  // with the file's end (finishFile).
  const bool undo = !ok && block.held;
  const bool last = ok && error_.isEmpty() && !finishThenStop_ && block.mode != -1 && file_->Eof();
  if (ok && !block.tree) advance(blockNumber_ + 1, 0);
  if (const TFailureText ended = last ? TFailureText() : undo ? transaction_.rollback() : transaction_.commit();
      !ended.isEmpty()) {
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
    if (!stepProgress() && (UnattendedImport() || ask(cancelQuestion))) {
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
  const QString unknown = unknownWhereColumn(block);
  if (unknown.isEmpty()) return true;
  fail(QStringLiteral("Die Bedingung im Kopf der Transportdatei nennt keine Spalte ihrer Tabellen: ") + unknown +
       crlf + blockLine());
  return false;
}

// The first column of the header's WHERE that no table in its reach has;
// empty when each is one.
QString TTransportImporter::unknownWhereColumn(const Block &block) const {
  QSet<QString> unreadable;  // asked once, however many columns name them
  for (const THeaderColumn &column : block.header.whereColumns) {
    const auto has = [&](const QString &table) { return isColumnOf(table, column.column, &unreadable); };
    if (!std::any_of(column.tables.begin(), column.tables.end(), has)) return column.column;
  }
  return QString();
}

namespace {

// Whether a write holds the connection's whole database until its
// transaction ends: the embedded engine's one write lock, where a long
// statement that writes keeps every writer of other connections out while
// it runs. Servers lock rows.
bool writeLocksDatabase(TnmqCustomConnection *connection) {
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  return oracle && oracle->Session() && isEmbeddedAlias(oracle->Session()->Server);
}

bool reconcileError(const TFailureText &text) {
  setGloFailure(QStringLiteral("GloReconcileText"), text);
  setGloParamInt("GloReconcileCode", oraErrorCode(text.text));
  return false;
}

}  // namespace

// Marks deleted (Update) or deletes the rows the block's WHERE selects,
// inside the limits the driver enforces and what is left of the file's
// budget. Where a write locks the whole database, the WHERE runs alone and
// only reads (writeSelectedRows); elsewhere one statement in the import's
// transaction does both. False with the reason in GloReconcileText.
bool TTransportImporter::runWhereStatement(const Block &block, DbUntrustedLimits::Write write) {
  if (budget_.spent()) return budgetSpent();
  if (DbConnection *db = selectedRowsFirst(block)) return writeSelectedRows(block, *db, write);
  const DbUntrustedLimits limits = limitsLeft(block, write);
  const QString sql = write == DbUntrustedLimits::Write::Update ? importSoftDeleteSql(args_.connection, block.header)
                                                                 : importDeleteSql(args_.connection, block.header);
  transaction_.begin();
  if (execUntrustedSql(args_.connection, sql, limits)) return true;
  return budget_.spent() ? budgetSpent() : false;
}

// runWhereStatement, a statement stopped by its memory bound told so.
bool TTransportImporter::runWhereBounded(const Block &block, DbUntrustedLimits::Write write) {
  if (runWhereStatement(block, write)) return true;
  if (const QString refusal = importMemoryRefusal(gloParamStr("GloReconcileText")); !refusal.isEmpty())
    reconcileError(refusal);
  return false;
}

bool TTransportImporter::budgetSpent() { return reconcileError(budget_.spentText()); }

// Before a row: false with the file's error once its budget is spent;
// else the row's statements each run within the statement budget (one
// clock read a row).
bool TTransportImporter::rowWithinBudget() {
  if (!budget_.spent()) {
    rowTarget_->setBudgetMs(budget_.statementMs(statementMs_));
    return true;
  }
  fail(budget_.spentText() + crlf + blockLine());
  return false;
}

// A statement's error as the file's rows report it: the file's budget
// where that stopped it.
QString TTransportImporter::writeErrorText(const DbError &error) const {
  return error.isTimeout() && budget_.spent() ? budget_.spentText() : error.text;
}

// The limits of a statement the block's header drives, its budget no more
// than what is left of the file's.
DbUntrustedLimits TTransportImporter::limitsLeft(const Block &block, DbUntrustedLimits::Write write) const {
  DbUntrustedLimits limits = importStatementLimits(block.header, write);
  limits.timeoutMs = budget_.statementMs(limits.timeoutMs);
  return limits;
}

// The driver connection where the block's WHERE reads its rows first and
// writes them one by one (writeSelectedRows); null where one statement
// does both.
DbConnection *TTransportImporter::selectedRowsFirst(const Block &block) const {
  DbConnection *db = connectionDriver(args_.connection);
  return db && writeLocksDatabase(args_.connection) && TImportWhereRows::KeepsRowids(*db, block.table) ? db : nullptr;
}

// The column that tells a row read by its rowid from one that took that
// rowid meanwhile: the block's key, where the table has it.
QString TTransportImporter::selectedRowKey(const Block &block) const {
  const QString key = mappedName(block.key);
  return !key.isEmpty() && isColumnOf(block.table, key) ? key : QString();
}

// Whether the row noted last still stands under its rowid: a table whose
// rowids were numbered anew since (rebuilt, or vacuumed) has other rows
// before it, and the block's WHERE starts again from the first. A row
// noted without a key cannot be told apart and is taken as it stands.
// False where the row could not be read.
bool TTransportImporter::selectedStillAt(DbConnection &db, const Block &block, const QString &key,
                                         const TSelectedPlace &place, bool &still) {
  still = !place.keyed;
  if (!place.keyed || key.isEmpty()) return true;
  TImportWhereRows row;
  DbError error;
  const QString sql = QStringLiteral("select rowid, ") + key + QStringLiteral(" from ") + block.table +
                      QStringLiteral(" where rowid = ") + QString::number(place.rowid);
  if (!row.read(db, sql, true, limitsLeft(block, DbUntrustedLimits::Write::None), error)) {
    if (!budget_.spent()) reconcileError(error.text);
    return false;
  }
  still = row.size() == 1 && !row.key(0).isNull() && row.key(0).toText() == place.key;
  return true;
}

// The WHERE reads the rows it selects, without the write lock, and those
// rows are then written one by one in the import's transactions, which
// commit in short batches with the lock left free between them, or hold
// together where the block holds its writes. Where nothing else writes,
// the same rows change as by one statement. Outside a hold, each batch's
// note keeps the last rowid written, and an import that goes on after a
// stop reads and writes only the rows past it, in rowid order: the WHERE
// judges those as at that time, those before stay as they were written.
bool TTransportImporter::writeSelectedRows(const Block &block, DbConnection &db, DbUntrustedLimits::Write write) {
  const QString key = selectedRowKey(block);
  const bool noted = !block.held && reached_ == Position{blockNumber_, 0};
  bool still = noted;
  if (noted && reachedSelected_.rowid > 0 && !selectedStillAt(db, block, key, reachedSelected_, still))
    return budget_.spent() ? budgetSpent() : false;
  if (!still) reachedSelected_ = {};
  // A selected row found no more under its rowid and key may be one whose
  // rowid a rebuild of the table (a VACUUM beside this run) numbered anew:
  // the WHERE is read once more from the first, so that none is passed by.
  bool vanished = false;
  for (bool again = false;; again = true) {
    if (!writeSelectedRowsOnce(block, db, write, key, noted, !again, vanished)) return false;
    if (!vanished) return true;
    reachedSelected_ = {};
  }
}

// One read of the rows the WHERE selects (past the noted one) and their
// writes; vanished, where mayVanish, when a keyed row was not found under
// its rowid, which ends the writes there.
bool TTransportImporter::writeSelectedRowsOnce(const Block &block, DbConnection &db, DbUntrustedLimits::Write write,
                                               const QString &key, bool noted, bool mayVanish, bool &vanished) {
  vanished = false;
  TImportWhereRows rows;
  DbError error;
  if (!rows.read(db, importSelectedRowsSql(block.header, key, reachedSelected_.rowid), !key.isEmpty(),
                 limitsLeft(block, DbUntrustedLimits::Write::None), error))
    return budget_.spent() ? budgetSpent() : reconcileError(error.text);
  // The writes stay within the block's table as the one statement did
  // (the triggers they fire included), each within what is left.
  DbUntrustedLimits writeLimits = limitsLeft(block, write);
  const DbUntrustedScope scope(db, writeLimits);
  // Prepared first, so that a write the limits refuse fails the block
  // whether its WHERE selected rows or not, as the one statement did.
  std::unique_ptr<DbStatement> byKey = db.prepare(importRowByRowidSql(args_.connection, block.header, write, key, false));
  std::unique_ptr<DbStatement> byNullKey;
  if (!byKey) return reconcileError(db.lastError().text);
  for (qsizetype row = 0; row < rows.size(); ++row) {
    if (budget_.spent()) return budgetSpent();
    writeLimits.timeoutMs = budget_.statementMs(statementMs_);
    const DbValue value = rows.keyed() ? rows.key(row) : DbValue();
    const bool nullKey = rows.keyed() && value.isNull();
    std::unique_ptr<DbStatement> &st = nullKey ? byNullKey : byKey;
    if (!st && !(st = db.prepare(importRowByRowidSql(args_.connection, block.header, write, key, nullKey))))
      return reconcileError(db.lastError().text);
    transaction_.begin();
    const bool bound = st->bindValue(QStringLiteral("R"), DbValue(rows.rowid(row))) &&
                       (!rows.keyed() || nullKey || st->bindValue(QStringLiteral("K"), value));
    if (!bound || !st->execute()) return budget_.spent() ? budgetSpent() : reconcileError(st->lastError().text);
    if (mayVanish && rows.keyed() && !nullKey && st->rowsAffected() == 0) {
      vanished = true;
      return true;
    }
    if (noted) reachedSelected_ = {rows.rowid(row), rows.keyed() && !nullKey, nullKey ? QString() : value.toText()};
    if (const TFailureText ended = transaction_.rowDone(); !ended.isEmpty()) return reconcileError(ended);
  }
  return true;
}

bool TTransportImporter::softDeleteBlock(Block &block) {
  if (!admitWhere(block)) return false;
  if (statementDone()) return true;
  if (!runWhereBounded(block, DbUntrustedLimits::Write::Update)) {
    fail(TFailureText(QStringLiteral("Fehler bei data_delete: ")) + gloFailure(QStringLiteral("GloReconcileText")) +
         (crlf + QStringLiteral("Table: ") + block.table + crlf + QStringLiteral("Where: ") +
          headerWhereText(block.header) + crlf + blockLine()));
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
  if (statementDone()) return true;
  // A root marked deleted by a file that then fails is not written again.
  block.held = true;
  transaction_.holdBlock();
  if (runWhereBounded(block, DbUntrustedLimits::Write::Update)) return true;
  fail(TFailureText(QStringLiteral("Fehler bei exec_sql: ")) + gloFailure(QStringLiteral("GloReconcileText")) +
       (crlf + block.table + QStringLiteral(", ") + headerWhereText(block.header) + crlf + blockLine()));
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

// The parameter the tree's export binds the parent's value to in a detail
// block's statement.
const QString kParentValue = QStringLiteral("PARENT_VALUE");

// Whether a detail block's WHERE is its link alone ("link = :PARENT_VALUE",
// or the value written out): then every row of the link is the entry's.
bool linkAlone(const THeaderStatement &header, const QString &linkField, const QString &linkValue) {
  const std::vector<THeaderToken> &w = header.where;
  if (w.size() != 3 || w[0].kind != THeaderToken::Column || w[1].kind != THeaderToken::Symbol || w[1].text != u'=')
    return false;
  const QString column = w[0].text.section(QLatin1Char('.'), -1);
  const QString qualifier = w[0].text.contains(QLatin1Char('.')) ? w[0].text.section(QLatin1Char('.'), 0, -2) : QString();
  if (column.compare(linkField, Qt::CaseInsensitive) != 0) return false;
  if (!qualifier.isEmpty() && qualifier.compare(header.alias, Qt::CaseInsensitive) != 0 &&
      qualifier.compare(header.table, Qt::CaseInsensitive) != 0)
    return false;
  const THeaderToken &value = w[2];
  if (value.kind == THeaderToken::Bind) return value.text.compare(kParentValue, Qt::CaseInsensitive) == 0;
  return (value.kind == THeaderToken::Literal || value.kind == THeaderToken::Number) && value.text == linkValue;
}

// Whether the file's row is marked deleted.
bool deletedRow(const TImportRowTarget &t, const TImportRowTarget::Row &row) {
  const int deleted = t.column(QStringLiteral("deleted"));
  return deleted >= 0 && CellToString(row[size_t(deleted)], t.type(deleted)) == QLatin1String("-2");
}

// A detail changed before `before` and not marked deleted already (such a
// one keeps its date).
bool changedBefore(const TDataSet *row, TDateTime before, TDateTime &latest) {
  latest = 0.0;
  latestChange(row, latest);
  const TField *deleted = row->FindField(QStringLiteral("deleted"));
  return latest < before && !(deleted && deleted->AsInteger() == -2);
}

// Marks the detail a file dropped deleted, dated a second after its latest
// change: the sender deleted it some time after that, and so a real
// change made anywhere since (the sender's own move to another parent in
// a later part of its run included) outranks the mark on every side. A
// table without a deleted column loses the row, as any soft delete there.
void markDropped(TnmqDatasource *rows) {
  TDataSet *row = rows->DataSet();
  TField *deleted = row->FindField(QStringLiteral("deleted"));
  if (!deleted) {
    rows->setDeleted();
    return;
  }
  TDateTime latest = 0.0;
  latestChange(row, latest);
  row->Edit();
  deleted->SetAsInteger(-2);
  if (TField *user = row->FindField(QStringLiteral("del_user"))) user->SetAsString(gloParamStr("GloUserSID"));
  if (TField *date = row->FindField(QStringLiteral("del_date")))
    date->SetAsDateTime(TDateTime(double(storedSecond(latest)) + 1.0 / 86400.0));
  row->Post();
}

}  // namespace

// A detail that the file's root change makes go: changed before the root's
// change, and the sender had it. What a participant had is what its
// earlier files showed: the very row, through this tree, as this side
// holds it now (shown_tree_rows.h). A file by hand takes them all; a file
// of a folder other participants read too none, as its sender is unknown.
bool TTransportImporter::goesWithRoot(const QString &table, const QString &link, const QString &key,
                                      const TDataSet *row, TDateTime rootChange, bool &goes) {
  TDateTime latest = 0.0;
  goes = changedBefore(row, rootChange, latest);
  if (!goes || !args_.participant.Known()) return true;
  if (!args_.participant.ownFolder) {
    goes = false;
    return true;
  }
  const QString code = args_.participant.code.trimmed();
  QString error;
  if (treeRowShownBy(args_.connection, code, table, link, key, latest, goes, error)) return true;
  fail(protocolText(u"Die Positionen des Teilnehmers %1 konnten nicht gelesen werden: %2", code, error));
  return false;
}

// A participant's file shows that it holds the detail row as the file
// carries it, whether the row is written here or not.
bool TTransportImporter::noteShown(const Block &block, const QString &key, TDateTime &droppedAt) {
  droppedAt = 0.0;
  if (!senderKnown()) return true;
  if (!shown_) shown_.emplace(args_.connection, args_.participant.code);
  TDateTime change = 0.0;
  rowTarget_->latestChange(src_, change);
  if (shown_->Shown(block.table, block.linkField, key, change, !deletedRow(*rowTarget_, src_), droppedAt)) return true;
  fail(shown_->Error());
  return false;
}

// The participant's file lacked the detail, which is marked deleted here
// now (row): noted, so that a later file of it that carries the row live
// brings it back.
bool TTransportImporter::noteDropped(const MissingDetail &detail, const TDataSet *row) {
  if (!senderKnown()) return true;
  if (!shown_) shown_.emplace(args_.connection, args_.participant.code);
  TDateTime marked = 0.0;
  latestChange(row, marked);
  return shown_->Dropped(detail.table, detail.linkField, detail.key, marked);
}

// A detail of the file under a root that changed here later, which this
// side lacks although an import wrote it here after the file's row
// changed: this side deleted it outright since, and its next file, with
// the newer root, takes the deletion to the sender. The file does not
// bring it back. False when the note could not be read.
bool TTransportImporter::deletedAfterHavingIt(const Block &block, const QString &key, bool &deleted) {
  TDateTime noted = 0.0, change = 0.0;
  QString error;
  if (!readTreeDetailNote(args_.connection, block.table, key, noted, error)) {
    fail(QStringLiteral("Fehler bei data_request: ") + error + crlf + block.targetSql);
    return false;
  }
  deleted = noted != 0.0 && rowTarget_->latestChange(src_, change) && change <= noted;
  return true;
}

// After a detail block under a parent whose root the file changed: the
// parent's details that the file does not carry are noted, the link value
// bound. A detail that changed later than the file's root row stays: the
// sender cannot have known it (a detail added here after the sender
// changed the root). So does one that no earlier file of the sender
// showed as this side holds it: the sender never had it (added here after
// the last export to it, on its way while the sender wrote its file, or
// brought here by another road), and the next export takes it there. One
// marked already keeps its date. Where the sender's entry has a condition
// of its own besides the link, none goes: a row it lacks may have been
// changed there so that the condition leaves it out, which this side
// cannot tell from a deletion.
bool TTransportImporter::noteMissingDetails(Block &block) {
  if (block.table.isEmpty() || isEmptyTransportKey(block.linkValue)) return true;
  if (block.header.hasWhere() && !linkAlone(block.header, block.linkField, block.linkValue)) return true;
  const QString key = mappedName(block.key);
  try {
    TnmqDatasource *rows = detailRows(block.table, key, block.linkField, true, block.linkValue);
    for (rows->first(); !rows->eof(); rows->next()) {
      const QString value = rows->DataSet()->FieldByName(key)->AsString();
      bool goes = false;
      if (block.fileKeys.contains(value)) continue;
      if (!goesWithRoot(block.table, block.linkField, value, rows->DataSet(), rootChange_, goes)) return false;
      if (goes)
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
// and still go with the root's change.
bool TTransportImporter::markMissingDetailsDeleted() {
  TFailureText error;
  try {
    for (const MissingDetail &detail : std::as_const(missing_)) {
      transaction_.begin();
      TnmqDatasource *rows = detailRows(detail.table, detail.keyColumn, detail.linkField, false, detail.key);
      for (rows->first(); !rows->eof(); rows->next()) {
        const TDataSet *row = rows->DataSet();
        bool goes = false;
        if (row->FieldByName(detail.linkField)->AsString() != detail.linkValue) continue;
        if (!goesWithRoot(detail.table, detail.linkField, detail.key, row, detail.before, goes)) {
          missing_.clear();
          return false;
        }
        if (!goes) continue;
        markDropped(rows);
        if (!notes_.Note(detail.table, detail.key) || !noteDropped(detail, rows->DataSet())) {
          error = !notes_.Error().isEmpty() ? notes_.Error() : shown_->Error();
          break;
        }
        if (error = transaction_.rowDone(); !error.isEmpty()) break;
      }
      if (!error.isEmpty()) break;
    }
  } catch (const Exception &e) {
    error = e.Message();
  }
  missing_.clear();
  // Committed with the file's end (finishFile).
  if (error.isEmpty()) return true;
  fail(TFailureText(QStringLiteral("Fehler bei exec_sql: ")) + error);
  return false;
}

// The block's table with the statements its rows need, prepared once. A
// file's values reach the table's CHECKs, triggers and indexes, so each of
// its writes runs within the statement budget, as the header's statements
// do, and within what is left of the file's (rowWithinBudget).
bool TTransportImporter::openRowTarget(const Block &block) {
  rowTarget_.reset();
  DbConnection *db = connectionDriver(args_.connection);
  QString error = QStringLiteral("keine Verbindung zur Datenbank");
  if (db && rowTarget_.emplace(*db, block.table, statementMs_).open(block.fields, error)) return true;
  rowTarget_.reset();
  fail(QStringLiteral("Fehler bei data_request: ") + error + crlf + block.sql);
  return false;
}

TImportedChanges::RowDates TTransportImporter::rowDates() const {
  const TImportRowTarget &t = *rowTarget_;
  return {t.date(src_, t.column(QStringLiteral("UPD_DATE"))), t.date(src_, t.column(QStringLiteral("INS_DATE"))),
          t.date(src_, t.column(QStringLiteral("DEL_DATE")))};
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
    rootNewerHere_ = false;
    if (block.tree && !treeRootDelete(block)) return false;
    rootUpdateAlways_ = block.updateAlways;
  }
  if (!updateRows(block)) return false;
  return !block.detail() || block.keepExisting || noteMissingDetails(block);
}

// The block's rows, each looked up by the block's key and written over the
// row found or inserted. A "MAIN_ID" of the file is read into the ID, by
// which the row is found.
bool TTransportImporter::updateRows(Block &block) {
  const QString lookupKey = mappedName(block.key);
  block.targetSql = importKeySql(block.table, lookupKey);
  if (!openRowTarget(block)) return false;
  QString error;
  if (!rowTarget_->prepareFind(lookupKey, error)) {
    fail(QStringLiteral("Fehler bei data_request: ") + error + crlf + block.sql);
    return false;
  }
  block.keyColumn = rowTarget_->column(lookupKey);
  for (int row = firstRow(); row <= block.count + 1; ++row) {
    if (!updateRow(block, row)) return false;
  }
  rowTarget_.reset();
  return true;
}

// Mode 2: the rows the block's WHERE selects go, then each row of the file
// is written as the update path writes it. A row of its key that the WHERE
// did not select (one outside the window of a dated line) takes the file's
// row, unless it is the newer one: the block means "these rows now", and
// no key the receiver holds stops the file. All of it is held, and undone
// together when the block fails: its WHERE's deletes too, so that the
// block is undone whole (its deletes get no note of their own).
bool TTransportImporter::replaceBlock(Block &block) {
  block.held = true;
  transaction_.holdBlock();
  if (!admitWhere(block)) return false;
  if (!statementDone() && !runWhereBounded(block, DbUntrustedLimits::Write::Delete)) {
    fail(gloFailure(QStringLiteral("GloReconcileText")) + (crlf + block.sql + crlf + blockLine()));
    return false;
  }
  return updateRows(block);
}

bool TTransportImporter::updateRow(Block &block, int row) {
  const QString rowText = crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
                          QString::number(block.count + 1) + crlf;
  if (gloParamBool("GloCancel", false)) {
    fail(userAbort);
    return false;
  }
  if (!stepProgress() && !finishThenStop_ && !chooseOnCancel()) return false;
  if (dryRow(row)) return dryUpdateRow(block, row);
  if (!rowWithinBudget()) return false;
  TImportRowTarget &t = *rowTarget_;
  QString error;
  if (!t.read(*file_, src_, error)) {
    fail(error);
    return false;
  }
  const int key = block.keyColumn;
  const QString keyValue = CellToString(src_[size_t(key)], t.type(key));
  if (isEmptyTransportKey(keyValue)) {
    if (protocol_) {
      ++protocol_->LinesIgnored;
      ++protocol_->EmptyKeyCount;
      ++protocol_->LinesProcessed;
    }
    if (!block.tree) advance(blockNumber_, row);
    return true;
  }
  keyInFile(block, keyValue);
  transaction_.begin();
  TDateTime droppedAt = 0.0;
  if (block.detail() && !noteShown(block, keyValue, droppedAt)) return false;
  // Several rows of a key other than the ID: the one with the file's ID.
  const int id = t.column(QStringLiteral("ID"));
  const bool byId = id >= 0 && block.key.compare(QStringLiteral("id"), Qt::CaseInsensitive) != 0;
  bool found = false;
  if (!t.find(src_[size_t(key)], byId ? &src_[size_t(id)] : nullptr, dst_, found)) {
    fail(QStringLiteral("Fehler bei data_request: ") + writeErrorText(t.lastError()) + crlf + block.targetSql);
    return false;
  }
  bool written = false, changed = false, pending = false;
  if (found) {
    const int sid = t.column(QStringLiteral("sid"));
    const auto text = [&](const TImportRowTarget::Row &r, int c) { return CellToString(r[size_t(c)], t.type(c)); };
    if (block.key.compare(QStringLiteral("sid"), Qt::CaseInsensitive) == 0 && id >= 0 && sid >= 0 &&
        (text(dst_, id) != text(src_, id) || text(dst_, sid) != text(src_, sid))) {
      if (protocol_) ++protocol_->ErrorCount;
      fail(QStringLiteral("Die Schlüssel ID/SID sind nicht synchron. Der Import kann nicht fortgesetzt werden. "
                          "\r\nQuell-ID/SID: ") + text(src_, id) + QLatin1Char(' ') + text(src_, sid) + crlf +
           QStringLiteral("Ziel -ID/SID: ") + text(dst_, id) + QLatin1Char(' ') + text(dst_, sid) + rowText +
           block.targetSql);
      return false;
    }
    // Newer wins, for a tree's details too: each row's latest change, so
    // an older update never undoes a newer delete; at the same one the
    // greater contents, so both sides keep the same row.
    bool write = true, same = false;
    TDateTime s = 0.0, d = 0.0;
    if (!block.updateAlways && t.latestChange(src_, s) && t.latestChange(dst_, d)) {
      const int order = d == s ? t.compareContents(src_, dst_) : 0;
      same = d == s && order == 0;
      write = !(d > s || (d == s && order <= 0));
    }
    // A row this side marked deleted because an earlier file of the
    // participant lacked it, unchanged since, which the participant now
    // sends live: it holds the row after all (moved to another parent, in
    // a later part of its run). The mark lies a second after the row's
    // change before, so a row the participant changed since wins by its
    // own date above. One that is not newer (moved without a date of its
    // own, or a mark an earlier version dated at its import) is written
    // as a change a second after the mark, which may have travelled on
    // meanwhile. An earlier version noted the mark rounded, a second
    // after the mark as stored.
    // The row under the very parent whose tree lacked it is no move: the
    // participant holds it there again by another road (a late file of a
    // third side brought it back there), and the mark stands.
    const double noteAfterMark = (double(droppedAt) - double(d)) * 86400.0;
    const int link = block.detail() ? t.column(block.linkField) : -1;
    const bool moved = link < 0 || text(src_, link) != text(dst_, link);
    if (!write && droppedAt != 0.0 && noteAfterMark > -0.5 && noteAfterMark < 1.5 && moved && !deletedRow(t, src_)) {
      write = true;
      // Noted as stored, so that the participant's next tree without it
      // shows it had the row as this side holds it.
      const TDateTime restored = std::max(s, TDateTime(double(d) + 1.0 / 86400.0));
      TDateTime dropped = 0.0;
      if (t.stampChange(src_, restored) &&
          !shown_->Shown(block.table, block.linkField, keyValue, restored, true, dropped)) {
        fail(shown_->Error());
        return false;
      }
    }
    // A row written although the target holds the file's values already
    // (a block that updates always) changes nothing. Where a tree's block
    // marked its rows deleted before writing them again, their deletion
    // tells nothing; elsewhere a deletion is a change the exports carry on.
    changed = write && (!changes_.IsLate(rowDates()) ||
                        !t.sameFileValues(src_, dst_, block.tree && block.updateAlways));
    if (write) {
      written = true;
      pending = t.changes(src_, key, dst_);
    }
    // A root written, or one the table holds as the file has it (an import
    // of this file stopped after its root): its details that the file
    // lacks go (see noteMissingDetails), so a run again ends as one whole.
    if (!block.detail() && (write || same)) changedBefore_ = true;
    if (!block.detail()) rootNewerHere_ = d > s;
    // The row's own values are written over whatever it held.
    t.dropLong(dst_, key);
  } else if (block.detail() && rootNewerHere_) {
    bool deletedHere = false;
    if (!deletedAfterHavingIt(block, keyValue, deletedHere)) return false;
    if (deletedHere) {
      countRow(false, false, false);
      if (protocol_) ++protocol_->LinesProcessed;
      src_.clear();
      if (!block.tree) advance(blockNumber_, row);
      return rowCommitted();
    }
  }
  if ((!found || changed) && !changes_.NoteRow(rowDates())) {
    fail(changes_.Error() + (rowText + block.targetSql));
    return false;
  }
  countRow(!found, pending, written);
  if ((!found || pending) && !saveRow(block, row, !found)) return false;
  if (!found || pending) writtenUncommitted_ = true;
  // A tree's detail: this side has it from now on.
  if ((!found || pending) && block.detail() && !notes_.Note(block.table, keyValue)) {
    fail(notes_.Error() + rowText + block.targetSql);
    return false;
  }
  if (protocol_) ++protocol_->LinesProcessed;
  src_.clear();
  dst_.clear();
  if (!block.tree) advance(blockNumber_, row);
  return rowCommitted();
}

void TTransportImporter::countRow(bool inserted, bool pending, bool written) {
  if (!protocol_) return;
  if (inserted) ++protocol_->LinesAppended;
  else if (!pending) {
    ++protocol_->LinesIgnored;
    if (written) ++protocol_->LinesUnchanged;
    else ++protocol_->LinesNotNewer;
  } else ++protocol_->LinesEdited;
}

// The row counts toward the batch; a batch commit that fails ends the file.
bool TTransportImporter::rowCommitted() {
  const TFailureText error = transaction_.rowDone();
  if (error.isEmpty()) return true;
  fail(error);
  return false;
}

// The failed write as the data layer reports a failed save.
void TTransportImporter::noteWriteError() {
  const QString text = writeErrorText(rowTarget_->lastError());
  setGloParamStr("GloReconcileText", text);
  setGloParamInt("GloReconcileCode", oraErrorCode(text));
  setGloParamInt("GloReconcileNum", 1);
}

// Writes the row read from the file: inserted, or over the row found. A
// write error is offered: write again, skip the row, or stop. Nobody to
// ask stops the file, so no run loops on an error; the tree variant stops
// at once, and so does a write the budget stopped, which undid the rows of
// the open transaction with it.
bool TTransportImporter::saveRow(Block &block, int row, bool inserted) {
  const QString rowText = crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
                          QString::number(block.count + 1) + crlf;
  TImportRowTarget &t = *rowTarget_;
  const TReleased released(t);
  for (bool written = inserted ? t.insert(src_) : t.update(src_, block.keyColumn, dst_);; written = t.again()) {
    if (written) return true;
    if (optimized_) {
      if (protocol_) ++protocol_->ErrorCount;
      fail(writeErrorText(t.lastError()) + rowText);
      return false;
    }
    noteWriteError();
    QString text = gloParamStr("GloReconcileText");
    if (text.isEmpty()) text = QStringLiteral("Fehlercode 1, kein Fehlertext");
    text += rowText + block.targetSql;
    if (const int key = block.keyColumn >= 0 ? block.keyColumn : t.column(block.key); key >= 0)  // MAIN_ID is ID
      text += crlf + block.key + QLatin1Char('=') + CellToString(src_[size_t(key)], t.type(key));
    if (inserted)
      text += crlf + QStringLiteral("Es wurden ggf. nicht alle Felder übertragen die für ein Einfügen des "
                                    "Datensatzes nötig sind.");
    int choice = 3;
    if (!t.lastError().isTimeout() && !UnattendedImport() && uiService().canPersonAnswer()) {
      const TImportFileBudget::Paused asking(budget_);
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
  if (block.mode == 2) return replaceBlock(block);
  if (!openRowTarget(block)) return false;
  // Mode 0 leaves the key to the data layer: a new record gets a new GUID
  // as its ID, as a new record of the application gets one.
  const int skip = block.mode == 0 && !block.key.isEmpty() ? rowTarget_->column(mappedName(block.key)) : -1;
  const int id = rowTarget_->column(QStringLiteral("ID"));
  const bool newId = block.mode == 0 && id >= 0 && rowTarget_->type(id) == ftString &&
                     (id == skip || !rowTarget_->fromFile(id));
  int before = 0;
  if (!appendedBefore(block, before)) return false;
  for (int row = firstRow(); row <= block.count + 1; ++row) {
    if (dryRow(row)) {
      // Appended by the import that stopped: read past, written once.
      QString error;
      const bool read = rowTarget_->read(*file_, src_, error);
      src_.clear();
      if (!read) {
        fail(error + crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
             QString::number(block.count + 1) + crlf + block.sql);
        return false;
      }
      if (protocol_) {
        ++protocol_->LinesProcessed;
        ++protocol_->LinesIgnored;
      }
      advance(blockNumber_, row);
      continue;
    }
    if (!appendRow(block, row, skip, newId ? id : -1)) return false;
  }
  rowTarget_.reset();
  return true;
}

// The rows of a block that appends under new keys (mode 0) that an import
// of the same file appended before it stopped, told in the protocol.
bool TTransportImporter::appendedBefore(const Block &block, int &rows) {
  rows = 0;
  while (rows <= block.count && dryRow(rows + 1)) ++rows;
  if (rows > 0 && block.mode == 0 && protocol_)
    protocol_->AddMessage(protocolText(u"Ein früherer Import dieser Datei hat die ersten %1 Zeilen dieses Blocks schon "
                                       u"angehängt; er wird danach fortgesetzt.",
                                       QString::number(rows)),
                          0);
  return true;
}

// Where an import of the same file that stopped got to; from there on
// this import notes its own progress.
bool TTransportImporter::readResumePoint() {
  TFailureText error;
  if (!args_.logEntry->log->Progress(args_.logEntry->name, args_.logEntry->md5, resume_.first, resume_.second,
                                     error, &resumePlace_, &resumeSelected_)) {
    fail(protocolText(u"Das Import-Protokoll konnte nicht gelesen werden: %1", error.text));
    return false;
  }
  reached_ = noted_ = deferred_ = resume_;
  reachedSelected_ = notedSelected_ = deferredSelected_ = resumeSelected_;
  reachedPlace_ = resumePlace_;
  if (resume_.first > 0 && protocol_) protocol_->AddMessage(importResumeText(resume_.first, resume_.second), 0);
  return true;
}

// Passes over what an earlier import of the file took, where its note
// says where that ends: the blocks before the resume block unread, then
// that block's header (kept for nextBlock) and its rows up to the place,
// all read only to check them against what the file's check saw (at a
// block's end, only where the file holds no record tree). Costs
// the file's budget nothing. A place that does not fit the file (the note
// and the file do not agree) starts the reading again from the file's
// first block, which then reads past the rows one by one. False only
// when the file cannot be opened again.
bool TTransportImporter::passToResumePoint() {
  // A header asked for by its table is looked for in every block.
  if (resume_.first < 1 || !resumePlace_.known() || (args_.headerText && !args_.headerText->isEmpty())) return true;
  const TImportFileBudget::Paused passing(budget_);
  // A note at a block's end names the next block's header for both: none
  // of its rows taken yet. The blocks before it are passed over unread only
  // where no block of the file is a record tree's: a tree judges its
  // missing details at the file's end on what the earlier blocks carried,
  // so those are read again, row by row.
  const bool atHeader = resume_.second == 0 && resumePlace_.row == resumePlace_.header;
  if (atHeader && mayHoldTree()) {
    resumePlace_ = reachedPlace_ = {};
    return true;
  }
  const auto skipTo = [this](qint64 offset) {
    const qint64 bytes = offset - file_->iBytePos;
    return bytes >= 0 && file_->Skip(bytes) == bytes && !file_->HasError();
  };
  QString header, error, item;
  int version = 0;
  bool fits = true;
  if (resume_.first > 1) {
    // All blocks come from one writer: the first one's form is the file's.
    fits = readTransportBlockHeader(*file_, header, error, &version) && !header.isEmpty();
    firstVersion_ = version;
    if (fits && args_.headerText) *args_.headerText = header;
  }
  fits = fits && skipTo(resumePlace_.header) && readTransportBlockHeader(*file_, header, error, &version);
  getTransportHeaderItem(header, 0, item);
  fits = fits && !header.isEmpty() && (firstVersion_ == 0 || firstVersion_ == version) &&
         resume_.second <= item.toInt() + 1 &&
         (atHeader || ((resume_.second > 0 || resumePlace_.row == file_->iBytePos) && skipTo(resumePlace_.row)));
  if (fits) {
    if (firstVersion_ == 0) firstVersion_ = version;
    headerTaken_ = headerTaken_ || resume_.first > 1;
    passedHeader_.emplace(header, version);
    blockStart_ = resumePlace_.header;
    blockNumber_ = resume_.first - 1;
    rowsPassed_ = true;
    return true;
  }
  firstVersion_ = 0;
  resumePlace_ = reachedPlace_ = {};
  if (args_.headerText) args_.headerText->clear();
  if (openTransportFileForLoad(file_, fileName_, scan_.Chunks())) return true;
  fail(QStringLiteral("Die Datei ") + shownName_ + QStringLiteral(" konnte nicht geöffnet werden."));
  return false;
}

// Whether a block of the file may be a record tree's, as its headers say
// (or the mode the caller sets for every block); true also where a header
// cannot be read ahead, which leaves it to the import to tell.
bool TTransportImporter::mayHoldTree() const {
  if (args_.modeOverride != -2) return args_.modeOverride == 4;
  bool tree = false;
  return !walkTransportHeaders(fileName_, [&tree](const TnmqTransImpHeader &header) { tree = tree || header.Mode == 4; }) ||
         tree;
}

// The next block's header: the one passToResumePoint read, else the file's next.
bool TTransportImporter::readHeader(QString &header, QString &error, int &version) {
  if (passedHeader_) {
    std::tie(header, version) = *std::exchange(passedHeader_, std::nullopt);
    return true;
  }
  blockStart_ = file_->iBytePos;
  return readTransportBlockHeader(*file_, header, error, &version);
}

// The first row of the block being read to take from the file: the one
// after the place the rows before were passed over to.
int TTransportImporter::firstRow() const {
  return rowsPassed_ && blockNumber_ == resume_.first ? resume_.second + 1 : 1;
}

// Whether a row of the block being read is in already: an import of the
// file that stopped wrote it. It is read past, written no second time.
bool TTransportImporter::dryRow(int row) const {
  return blockNumber_ < resume_.first || (blockNumber_ == resume_.first && row <= resume_.second);
}

// Whether the statement of the block being read (what a WHERE deletes or
// marks) is done: an import that stopped got past it.
bool TTransportImporter::statementDone() const {
  return blockNumber_ < resume_.first || (blockNumber_ == resume_.first && resume_.second > 0);
}

// This import got to the block's row (0: to the block); never back.
// Where that is in the file goes with it: the next row to read (or the
// next block's header, the block done), under the header of its block.
void TTransportImporter::advance(int block, int rows) {
  if (Position{block, rows} <= reached_) return;
  reached_ = {block, rows};
  reachedSelected_ = {};
  const qint64 at = file_->iBytePos;
  reachedPlace_ = placeKept_ ? TImportPlace{block == blockNumber_ ? blockStart_ : at, at} : TImportPlace{};
}

// A row an earlier import of the file wrote: read past, with what the
// file's end needs of it (a tree's keys, its root's change), nothing
// written and nothing looked up.
bool TTransportImporter::dryUpdateRow(Block &block, int row) {
  TImportRowTarget &t = *rowTarget_;
  QString error;
  if (!t.read(*file_, src_, error)) {
    fail(error);
    return false;
  }
  const QString keyValue = CellToString(src_[size_t(block.keyColumn)], t.type(block.keyColumn));
  if (protocol_) {
    ++protocol_->LinesProcessed;
    ++protocol_->LinesIgnored;
    if (isEmptyTransportKey(keyValue)) ++protocol_->EmptyKeyCount;
  }
  if (!isEmptyTransportKey(keyValue)) {
    keyInFile(block, keyValue);
    // The import that wrote the root went on with its details.
    if (!block.detail()) changedBefore_ = true;
  }
  src_.clear();
  if (!block.tree) advance(blockNumber_, row);
  return true;
}

// A key the file carries: a detail's is not missing from its tree; a
// root's row gives the change its details go with.
void TTransportImporter::keyInFile(Block &block, const QString &keyValue) {
  if (block.detail()) {
    block.fileKeys.insert(keyValue);
    missing_.remove(missingKey(block.table, keyValue));
    return;
  }
  rowTarget_->latestChange(src_, rootChange_);
  rootNewerHere_ = false;
}

namespace {

TFailureText progressNotNoted(const TFailureText &error) {
  return error.map([](const QString &reason) {
    return protocolText(u"Der Stand des Imports konnte nicht im Import-Protokoll vermerkt werden: %1", reason);
  });
}

}  // namespace

// How far the import got, noted in the transaction of the rows it counts.
// Empty when noted or nothing new to note. The note is the import's own:
// what bounds the block's statements (the table a WHERE may write, the
// budgets) does not bound it.
TFailureText TTransportImporter::noteProgress() {
  if (std::exchange(writtenUncommitted_, false)) budget_.noteAdvanced();
  if (reached_ == noted_ && reachedSelected_ == notedSelected_) return {};
  // A commit of a block or batch that wrote no row leaves the note to the
  // next commit that writes, or to the file's stop (finishFile), or to its
  // end: the note alone would make a commit that syncs for nothing.
  if (DbConnection *db = connectionDriver(args_.connection);
      error_.isEmpty() && !finishThenStop_ && db && db->transactionWroteNothing()) {
    deferred_ = reached_;
    deferredPlace_ = reachedPlace_;
    deferredSelected_ = reachedSelected_;
    if (furtherThanResumed()) budget_.noteAdvanced();
    return {};
  }
  if (TFailureText error; !writeProgress(reached_, reachedPlace_, reachedSelected_, error))
    return progressNotNoted(error);
  if (furtherThanResumed()) budget_.noteAdvanced();
  return {};
}

bool TTransportImporter::writeProgress(Position reached, const TImportPlace &place, const TSelectedPlace &selected,
                                       TFailureText &error) {
  std::optional<DbLiftedScope> lifted;
  if (DbConnection *db = connectionDriver(args_.connection)) lifted.emplace(*db);
  if (!args_.logEntry->log->NoteProgress(args_.logEntry->name, args_.logEntry->md5, reached.first, reached.second,
                                         error, place, selected))
    return false;
  noted_ = deferred_ = reached;
  notedSelected_ = deferredSelected_ = selected;
  return true;
}

// The file's end: its last rows commit, with the import log's entry when
// it is imported whole (the progress of its appends then goes). A log that
// refuses the entry leaves the rows saved and the refusal to the caller.
void TTransportImporter::finishFile() {
  if (error_.isEmpty() && args_.logEntry && args_.logEntry->log) {
    transaction_.setBeforeCommit({});
    transaction_.begin();
    faultPoint("import-last-rows");
    TFailureText error;
    const TImportLog &log = *args_.logEntry->log;
    if (!log.ForgetProgress(args_.logEntry->name, args_.logEntry->md5, error) ||
        !log.Record(args_.logEntry->name, args_.logEntry->md5, error))
      args_.logEntry->refusal = error.isEmpty() ? TFailureText(QStringLiteral("kein Fehlertext")) : error;
  }
  TFailureText ended = transaction_.commit();
  transaction_.setBeforeCommit({});
  // A file that stops keeps the note a commit without rows left to later,
  // so that the next pass goes on there.
  if (!error_.isEmpty() && ended.isEmpty() && args_.logEntry && args_.logEntry->log &&
      (deferred_ > noted_ || (deferred_ == noted_ && deferredSelected_.rowid > notedSelected_.rowid))) {
    transaction_.begin();
    if (TFailureText error; !writeProgress(deferred_, deferredPlace_, deferredSelected_, error))
      ended = progressNotNoted(error);
    ended = ended.isEmpty() ? transaction_.commit() : (transaction_.rollback(), ended);
  }
  if (!ended.isEmpty() && error_.isEmpty()) fail(ended);
}

bool TTransportImporter::appendRow(Block &block, int row, int skip, int newId) {
  if (gloParamBool("GloCancel", false)) {
    fail(userAbort);
    return false;
  }
  if (!stepProgress() && (UnattendedImport() || ask(cancelQuestion))) {
    fail(userAbort);
    return false;
  }
  if (!rowWithinBudget()) return false;
  TImportRowTarget &t = *rowTarget_;
  transaction_.begin();
  QString read;
  if (t.read(*file_, src_, read) && newId >= 0) src_[size_t(newId)] = Cell::OfText(NewGuidString());
  if (!read.isEmpty() || !changes_.NoteRow(rowDates())) {
    const TFailureText error = read.isEmpty() ? changes_.Error() : TFailureText(read);
    fail(error + (crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
                  QString::number(block.count + 1) + crlf + block.sql));
    return false;
  }
  if (protocol_) ++protocol_->LinesProcessed;
  const bool written = t.insert(src_, skip, newId);
  t.release();
  src_.clear();
  if (!written) {
    noteWriteError();
    const QString text = gloParamStr("GloReconcileText");
    // Mode 1 passes over a row the table refuses: one whose key exists
    // already, counted as ignored; any other also with its reason in the
    // protocol. A failure of the database itself is reported; nobody is
    // asked about a write the budget stopped, which undid the rows of the
    // open transaction with it.
    if (block.mode == 1 && isRowRefusal(t.lastError().text, t.lastError().sqlState)) {
      setGloParamInt("GloReconcileNum", 0);
      if (protocol_) {
        ++protocol_->LinesIgnored;
        if (!isUniqueViolation(gloParamInt("GloReconcileCode"), text))
          protocol_->AddMessage(text + crlf + QStringLiteral("Record ") + QString::number(row) + QLatin1Char('/') +
                                    QString::number(block.count + 1) + crlf + block.sql,
                                1);
      }
    } else if (!t.lastError().isTimeout() && !UnattendedImport() && uiService().canPersonAnswer() &&
               ask(QStringLiteral("Beim Import trat ein Fehler auf:\r\n") + text + QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Wollen Sie den Import fortsetzen?"))) {
      if (protocol_) protocol_->AddMessage(text, 1);
      setGloParamInt("GloReconcileNum", 0);
    } else {
      fail(text + crlf + block.sql);
      return false;
    }
  }
  advance(blockNumber_, row);
  return rowCommitted();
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
