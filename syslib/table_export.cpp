// The export of a dataset into a database table: prepare the table, copy
// the rows in batches of 100, collect and show the errors.
#include "syslib/table_export.h"

#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/ora_error_code.h"
#include "data/record_copy.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/controls_services.h"
#include "foundation/message_output.h"
#include "foundation/progress_dialog.h"
#include "platform/dataset/dataset.h"
#include "syslib/column_types.h"
#include "syslib/field_routines.h"
#include "syslib/library_progress.h"
#include "syslib/table_statement.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// After every 100 copied rows the target is saved and opened again empty, so no more than that
// many rows wait in memory.
constexpr int kRowsPerSave = 100;

TnmqCustomConnection *connectionOf(TnmqDatasource *source) {
  // The remote server is preferred when it is a custom connection, then the source's own
  // connection, then the default one; the last may still be null.
  if (auto *connection = qobject_cast<TnmqCustomConnection *>(source->GetRemoteServer())) return connection;
  return source->Connection() ? source->Connection() : DefaultConnection();
}

// Requests whose failure is an expected answer show no error box.
class QuietRequests {
 public:
  // The previous value (true when unset) is restored by the destructor, so every return path
  // leaves the setting as it found it.
  QuietRequests() : before_(gloParamBool(name(), true)) { set(false); }
  ~QuietRequests() { set(before_); }

 private:
  static QString name() { return QStringLiteral("GloReconcileActive"); }
  static void set(bool on) { setGloParamBool(name(), on); }
  bool before_;
};

// Error lines gather in errors_, each prefixed with CR LF. errorCount_ counts failed saves,
// including those the operator chose to go past, which add no line.
class TTableExport {
 public:
  TTableExport(TnmqCustomConnection *connection, TnmqDatasource *source, const QString &table,
               const QString &keyFields)
      : connection_(connection), source_(source), target_(connection), table_(table), keyFields_(keyFields) {}

  // Whether the table is there; asks for no rows.
  bool tableExists() {
    QuietRequests quiet;
    // The select asks for no rows ("where 1 = 2"), so it succeeds only when the table exists and
    // readable.
    return data_request(connection_, target_.get(), emptySelect()) == 0 && target_->DataSet()->Active();
  }

  bool run(bool firstFieldAsKey, bool keepTable, int &recordTotal) {
    if (prepareTable(firstFieldAsKey, keepTable) && openEmptyTarget()) copyAll(recordTotal);
    // mid() drops the CR LF in front of the first line. The result is true only when no line was
    // added and no save failed.
    if (!errors_.isEmpty()) showError(errors_.mid(kCrLf.size()));
    return errors_.isEmpty() && errorCount_ == 0;
  }

 private:
  void addError(const QString &line) { errors_ += kCrLf + line; }

  // ---- The table ------------------------------------------------------------------

  bool prepareTable(bool firstFieldAsKey, bool keepTable) {
    // With keepTable set, an existing table is kept and nothing is created. Without it, the table
    // is always dropped and created anew.
    bool create = !tableExists();
    if (!keepTable) {
      dropTable();
      create = true;
    }
    return !create || createTable(firstFieldAsKey);
  }

  // A table that was not there is no error; on MS SQL Server no failure is.
  void dropTable() {
    QString statement = QStringLiteral("drop table ") + table_;
    if (ExecSqlScriptEx(connection_, statement) == 0 || connection_->IsMSSQL()) return;
    // The failed script's error text is read from GloReconcileText.
    const QString error = gloParamStr(QStringLiteral("GloReconcileText"));
    if (oraErrorCode(error) == 942) return;
    addError(error);
    ShowMemoDlgSQLError(error, statement, false, QString());
  }

  bool createTable(bool firstFieldAsKey) {
    const int dialect = connection_->IsMSSQL() ? cdMsSql : cdOracle;
    // createStatement_ is kept so that openEmptyTarget can show it when the empty select fails.
    CreateTableStrucFromDatasource(table_, keyFields_, source_, createStatement_, firstFieldAsKey, dialect);
    if (createStatement_.isEmpty()) {
      addError(QStringLiteral("Fehler CreateTableStrucFromDatasource:"));
      return false;
    }
    // A table that could not be created (on MS SQL Server an old one whose
    // drop failed) must not take the rows as if it were new.
    if (ExecSqlScriptEx(connection_, createStatement_) == 0) return true;
    addError(gloParamStr(QStringLiteral("GloReconcileText")));
    return false;
  }

  QString emptySelect() const { return QStringLiteral("select * from ") + table_ + QStringLiteral(" where 1 = 2 "); }

  // Asked again each time, so saved rows leave the memory.
  bool openEmptyTarget() {
    if (data_request(connection_, target_.get(), emptySelect(), QString(), QString(), true) == 0 &&
        target_->DataSet()->Active())
      return true;
    addError(QStringLiteral("Fehler: ") + kCrLf + createStatement_ + kCrLf + emptySelect());
    return false;
  }

  // ---- The rows -------------------------------------------------------------------

  void copyAll(int &recordTotal) {
    if (!source_->DataSet()->Active()) source_->open();
    // recordTotal is in and out: it is counted from the source only when the caller passed zero or
    // less, and it sets the progress maximum.
    if (recordTotal <= 0) recordTotal = source_->RecordCount();
    // The dialog is null while the global dialog is locked. StepProgress then answers true, so the
    // copy runs without it.
    TfrmProgressDlg *dialog = BeginProgressSimple(QStringLiteral("Export: ") + table_,
                                                  QStringLiteral("Daten schreiben..."), recordTotal);
    // The final save runs only when the copy loop reached the end. The progress level is closed in
    // any case.
    if (copyRows(dialog)) save(dialog, true);
    if (dialog) dialog->EndProgress();
  }

  bool copyRows(TfrmProgressDlg *dialog) {
    int copied = 0;
    for (source_->first(); !source_->eof();) {
      // Cancel only asks. Answering No goes on copying.
      if (!StepProgress(1) && askYesNo(QStringLiteral("Wollen Sie den Export abbrechen?"))) {
        addError(QStringLiteral("Abbruch durch Benutzer"));
        return false;
      }
      if (!copyRow()) return false;
      // The key is read before moving on, so the following rows are compared with the one just
      // copied. Only duplicates directly behind it are skipped.
      const QString key = rowKey();
      source_->next();
      skipDuplicates(key);
      // Skipped duplicates are not counted, so a save follows every 100th copied row.
      if (++copied % kRowsPerSave == 0 && !save(dialog, false)) return false;
    }
    return true;
  }

  // A row that could not be filled is dropped, not saved half-filled.
  bool copyRow() {
    TDataSet *target = target_->DataSet();
    if (RecordCopy(source_->DataSet(), target, true, QString(), true, true)) return true;
    if (target->State() == dsInsert || target->State() == dsEdit) target->Cancel();
    addError(QStringLiteral("Fehler bei recordCopy"));
    return askYesNo(QStringLiteral("Fehler bei recordCopy.") + kCrLf + QStringLiteral("Trotzdem weiter?"));
  }

  QString rowKey() {
    QString key;
    if (!keyFields_.trimmed().isEmpty()) FieldValuesKey(source_, keyFields_, QStringLiteral(";"), key, QStringLiteral("_"));
    return key;
  }

  // Without key fields every row counts as its own.
  void skipDuplicates(const QString &key) {
    if (keyFields_.trimmed().isEmpty()) return;
    while (!source_->eof() && rowKey() == key) {
      addError(QStringLiteral("Doppelter Schlüssel ") + keyFields_ + QStringLiteral(" = ") + key);
      source_->next();
    }
  }

  // Saves the copied rows; within the run the target is emptied again.
  // False when the operator stops after a failed save.
  bool save(TfrmProgressDlg *dialog, bool last) {
    if (dialog) dialog->SetMessage(QStringLiteral("Daten speichern in ") + table_ + QStringLiteral("..."));
    // A non-zero answer is the number of rows that failed.
    const int failed = apply_updates(connection_, target_.get(), QStringLiteral("J"));
    if (failed != 0) {
      ++errorCount_;
      // A failed final save records the error text and ends the run without asking. An earlier one
      // lets the operator decide.
      if (last) {
        addError(gloParamStr(QStringLiteral("GloReconcileText")));
        return false;
      }
      if (!askYesNo(QString::number(failed) + QStringLiteral(" Fehler bei apply_updates.") + kCrLf +
                    QStringLiteral("Trotzdem weiter?")))
        return false;
    }
    if (last) return true;
    // The target is reopened empty after an intermediate save only, because nothing follows the
    // final one.
    if (!openEmptyTarget()) return false;
    if (dialog) dialog->SetMessage(QStringLiteral("Daten schreiben in ") + table_ + QStringLiteral("..."));
    return true;
  }

  TnmqCustomConnection *connection_;
  TnmqDatasource *source_;
  TempDatasource target_;
  QString table_, keyFields_, createStatement_, errors_;
  int errorCount_ = 0;
};

}  // namespace

bool CreateTableFromDatasource(const QString &table, const QString &keyFields, TnmqDatasource *source,
                               bool firstFieldAsKey, bool keepTable, int &recordTotal) {
  // The name is trimmed and lower-cased before it is checked and used. An empty name, a missing
  // source or dataset, or a dataset without fields gives false with no message.
  const QString name = table.trimmed().toLower();
  if (name.isEmpty() || !source || !source->DataSet() || source->DataSet()->FieldCount() == 0) return false;
  if (!isPlainTableName(name)) {
    showError(tableNameRefusal(name));
    return false;
  }
  TnmqCustomConnection *connection = connectionOf(source);
  if (!connection) {
    showError(QStringLiteral("Keine Datenbankverbindung"));
    return false;
  }
  return TTableExport(connection, source, name, keyFields).run(firstFieldAsKey, keepTable, recordTotal);
}

bool TableOfDatasourceExists(const QString &table, TnmqDatasource *source) {
  const QString name = table.trimmed().toLower();
  // The name is treated the same way as in the export, and no key fields are needed to ask.
  if (!source || !isPlainTableName(name)) return false;
  TnmqCustomConnection *connection = connectionOf(source);
  return connection && TTableExport(connection, source, name, QString()).tableExists();
}

bool CreateTableFromDatasource(const QString &table, const QString &keyFields, TnmqDatasource *source,
                               bool firstFieldAsKey, bool keepTable) {
  // A total of zero makes the export count the source's rows itself.
  int recordTotal = 0;
  return CreateTableFromDatasource(table, keyFields, source, firstFieldAsKey, keepTable, recordTotal);
}
