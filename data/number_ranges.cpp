// nextS99: drawing a new key number from the number-range table kvd_S99.
// A draw reads and advances the range row inside one transaction that
// holds the row (or, before the row exists, the table) against other
// connections, so two processes never hand out the same number.
#include "data/number_ranges.h"

#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "data/sql_surgery.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/exceptions.h"
#include "platform/protocol_text.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Concatenated directly before table names with nothing in between, so any separator the schema
// name needs has to be part of the parameter's value.
QString owner() { return gloParamStr(QStringLiteral("GloOwner")); }

// Only table and field vary in the header; the SKZ, code, client, user and filter values in it are
// fixed text and do not reflect the draw's actual values.
QString errorHeader(const QString &table, const QString &field) {
  return QStringLiteral("Beim Generieren einer neuen Nummer (Funktion nextS99) trat ein Fehler auf:") + kCrLf +
         QStringLiteral("Tabelle '") + table + QStringLiteral("', Feld '") + field +
         QStringLiteral("', SKZ '0', Code '', Mandant '-1', User '-1', Filter ''") + kCrLf +
         QStringLiteral("Die Nummer konnte nicht generiert werden.Benachrichtigen Sie bitte Ihren "
                        "System-Administrator.") +
         kCrLf + kCrLf;
}

QString dataIdSql() {
  return QStringLiteral("select dat_id ") + kCrLf + QStringLiteral("from ") + owner() + QStringLiteral("kvd_S00");
}

// Runs sql on the dataset through the connection's provider "p0" and opens
// it; a failed statement raises.
void openQuery(TnmqClientDataSet *ds, TnmqCustomConnection *connection, const QString &sql) {
  // The dataset is closed before its server, provider and command text change; the SQL is sent to
  // the provider through DataRequest, and the returned text becomes the command text before Open.
  ds->Close();
  ds->SetRemoteServer(connection);
  ds->SetProviderName(QStringLiteral("p0"));
  if (!ds->HasAppServer()) ds->SetAppServer(connection->Provider());
  connection->AddRequestParam(QString(), QString());
  ds->SetCommandText(ds->DataRequest(Variant(sql)).ToString());
  ds->Open();
}

// The fault of rows rows in kvd_S00; empty for one.
QString dataIdRowsFault(int rows) {
  // More than one row is checked first, and zero or a negative count means "no row"; only a count
  // of exactly one gives the empty text.
  if (rows > 1) return protocolText(u"Fehler: zu viele Datensaetze in Tabelle S00 gefunden.");
  if (rows < 1) return protocolText(u"Fehler: kein Datensatz in Tabelle S00 gefunden.");
  return {};
}

// A failure that has been shown and ends the draw with its result.
struct DrawFailure {
  // Carries the return value of nextS99 out of any depth of the draw; fail shows the message
  // before throwing this, so the catch only returns the result.
  int result;
};

// The transaction of one draw: the caller's when one is open, else its own.
class DrawTransaction {
 public:
  // For Oracle, the draw owns the transaction only when the session has none open, so it joins a
  // caller's transaction without committing it. For other connections, a return of 0 from
  // startTransaction counts as ownership.
  explicit DrawTransaction(TnmqCustomConnection *connection) : connection_(connection) {
    if (auto *oracle = qobject_cast<TnmqODACConnection *>(connection)) {
      own_ = !oracle->Session()->InTransaction();
      if (own_) connection->startTransaction();
    } else {
      own_ = connection->startTransaction() == 0;
    }
  }
  // Any exception or DrawFailure that leaves run before Commit rolls back a transaction the draw
  // owns. The destructor runs during unwinding, before nextS99's handlers.
  ~DrawTransaction() {
    if (own_ && open_) rollbackQuietly();
  }
  void Commit() {
    // Cleared before commit, so a commit that throws does not also trigger the rollback in the
    // destructor.
    open_ = false;
    if (own_) connection_->commit();
  }

 private:
  void rollbackQuietly() {
    // Errors are swallowed because an exception thrown from a destructor during unwinding would
    // terminate the program.
    try {
      connection_->rollback();
    } catch (const Exception &) {  // the draw's own error is the one to report
    }
  }
  TnmqCustomConnection *connection_;
  bool own_ = false;
  bool open_ = true;
};

class S99Draw {
 public:
  S99Draw(TnmqClientDataSet *dataSet, TnmqCustomConnection *connection, const QString &table, const QString &field)
      : ds_(dataSet), connection_(connection), table_(table), field_(field) {}

  // The order of steps is fixed: the max and data id are read, the range row is locked, the number
  // is computed, the row is written and committed, and only then is max_sid checked. A limit of 0
  // or less means no limit. With max_sid 500 and number 501, the result is -1 with a message that
  // has no header, although the row is already committed.
  int run() {
    DrawTransaction transaction(connection_);
    // For field "ZZZ", the max read is skipped, so useMax_ stays false, the data id stays 0, and
    // the range query does not filter on s00_SID.
    if (field_.compare(QLatin1String("ZZZ"), Qt::CaseInsensitive) != 0) readMaxAndDataId();
    openRangeRow();
    const int number = advance();
    writeRow(transaction);
    const int maxSid = ds_->FieldByName(QStringLiteral("max_sid"))->AsInteger();
    if (maxSid >= 1 && maxSid < number) fail(-1, QStringLiteral("Im Nummernbreich sind keine freien Nummern mehr vorhanden."), false);
    return number;
  }

  // Not caught inside run, so the DrawTransaction still rolls back when it owns an open
  // transaction.
  [[noreturn]] void fail(int result, const QString &text, bool withHeader = true) {
    showError(withHeader ? errorHeader(table_, field_) + text : text);
    throw DrawFailure{result};
  }

 private:
  void query(const QString &sql) { openQuery(ds_, connection_, sql); }

  // A null, non-numeric or small maximum becomes 1000. kvd_S00 must then hold exactly one row, and
  // its dat_id is used as the suffix for numbers.
  void readMaxAndDataId() {
    query(QStringLiteral("select max(") + field_ + QStringLiteral(") from ") + owner() + table_);
    bool ok = false;
    max_ = ds_->Fields()[0]->AsString().toInt(&ok);
    if (!ok || max_ < 1000) max_ = 1000;
    useMax_ = true;
    query(dataIdSql());
    const QString fault = dataIdRowsFault(ds_->RecordCount());
    if (!fault.isEmpty()) fail(-1, fault);
    dataIdText_ = ds_->FieldByName(QStringLiteral("dat_id"))->AsString();
    dataId_ = dataIdText_.toInt();
  }

  // The table name was uppercased by nextS99 to match upper(tabellenname). Rows are locked by a
  // table hint on MSSQL and by a trailing "for update" elsewhere.
  QString rangeSql() const {
    const bool msSql = connection_->IsMSSQL();
    QString sql = QStringLiteral("select id, code, bez, ") + kCrLf + QStringLiteral(" next_SID, min_sid, max_sid, ") +
                  kCrLf + QStringLiteral(" tabellenname, s00_sid, skz, filter, mandant, S50_03_SID,") + kCrLf +
                  QStringLiteral(" ins_user, ins_date, upd_user, upd_date ") + kCrLf + QStringLiteral("from ") +
                  owner() + QStringLiteral("kvd_S99 ") + (msSql ? QStringLiteral("with (updlock, holdlock) ") : QString()) +
                  kCrLf + QStringLiteral("where ") + kCrLf + QStringLiteral("     upper(tabellenname) = '") + table_ +
                  QStringLiteral("'") + kCrLf + QStringLiteral(" and deleted = 0");
    sql = sqlAddWhere(sql, QStringLiteral("skz = 0"), false);
    if (dataIdText_ != QLatin1String("0")) sql = sqlAddWhere(sql, QStringLiteral("s00_SID = ") + dataIdText_, false);
    return msSql ? sql : sql + QStringLiteral(" for update");
  }

  void openRangeRow() {
    query(rangeSql());
    // On Oracle, an empty result means there is no row to lock yet, so the whole table is locked
    // exclusively until the transaction ends and the query is repeated.
    if (!ds_->IsEmpty() || connection_->IsMSSQL()) return;
    // No row to hold yet: the table lock keeps a second draw from making
    // the same row.
    const QString error =
        connection_->exec_sql(QStringLiteral("lock table ") + owner() + QStringLiteral("kvd_S99 in exclusive mode"));
    if (!error.isEmpty()) throw Exception(error);
    query(rangeSql());
  }

  int field(const char *name) const { return ds_->FieldByName(QString::fromLatin1(name))->AsInteger(); }
  void set(const char *name, const QString &value) { ds_->FieldByName(QString::fromLatin1(name))->SetAsString(value); }
  void set(const char *name, int value) { ds_->FieldByName(QString::fromLatin1(name))->SetAsInteger(value); }

  // For an existing row, counter = max(next_SID+1, min_sid), and the data id is appended as the
  // last three digits. For example, next_SID 41, min_sid 1 and dataId 7 give counter 42 and number
  // 42007. A new row starts at 1000+dataId, or 1 without a data id.
  int advance() {
    int number = 0;
    if (!ds_->IsEmpty()) {
      ds_->Edit();
      const int counter = std::max(field("next_SID") + 1, field("min_sid"));
      set("next_SID", counter);
      number = dataId_ > 0 ? counter * 1000 + dataId_ : counter;
    } else {
      ds_->Append();
      number = dataId_ > 0 ? 1000 + dataId_ : 1;
      set("next_SID", 1);
      set("min_sid", 1);
      set("max_sid", 0);
      set("ID", newGuidStr());
      set("tabellenName", table_);
      set("s00_SID", dataIdText_);
      set("SKZ", QStringLiteral("0"));
      set("filter", QString());
      set("bez", table_);
      set("code", QString());
      set("mandant", QStringLiteral("-1"));
      set("S50_03_SID", QStringLiteral("-1"));
    }
    // Jumps past existing keys. With max_ 57007 and number 42007, lo is 57, the number becomes
    // 58007, and next_SID is set to 58.
    if (useMax_ && max_ >= number) {
      const int lo = max_ / 1000;
      number = lo * 1000 + dataId_ + 1000;
      set("next_SID", lo + 1);
    }
    return number;
  }

  void writeRow(DrawTransaction &transaction) {
    // ApplyUpdates(-1) returns the count of records that failed. For example, 2 failures give the
    // result -2, and the transaction is only committed when none failed.
    ds_->Post();
    const int failed = ds_->ApplyUpdates(-1);
    if (failed > 0) {
      const QString reconcile = gloParamStr(QStringLiteral("GloReconcileText"));
      fail(-failed, kCrLf + reconcile + kCrLf +
                        QStringLiteral("Fehler: Das Schreiben der neuen Nummer in der Nummerndatei war nicht erfolgreich."));
    }
    transaction.Commit();
  }

  TnmqClientDataSet *ds_;
  TnmqCustomConnection *connection_;
  QString table_, field_;
  int max_ = 0;
  bool useMax_ = false;
  QString dataIdText_ = QStringLiteral("0");
  int dataId_ = 0;
};

}  // namespace

// A null dataSet yields no connection, and that case is reported through fail like an empty name.
// Database exceptions are shown with the header and rethrown, after the draw's transaction has
// already been rolled back.
int nextS99(TnmqClientDataSet *dataSet, const QString &table, const QString &field) {
  const QString name = table.toUpper();
  auto *connection = dataSet ? qobject_cast<TnmqCustomConnection *>(dataSet->RemoteServer()) : nullptr;
  S99Draw draw(dataSet, connection, name, field);
  try {
    if (isEmpty(name)) draw.fail(-1, QStringLiteral("Fehler: Der Tabellenname ist leer."));
    if (!connection) draw.fail(-1, QStringLiteral("Fehler: Das Dataset hat keine Verbindung zur Datenbank."));
    return draw.run();
  } catch (const DrawFailure &failure) {
    return failure.result;
  } catch (const Exception &e) {
    showError(errorHeader(name, field) + e.Message());
    throw;
  }
}

// Uses its own temporary dataset and shows nothing; a raised error is returned as its message
// text.
QString dataIdFault(TnmqCustomConnection *connection) {
  if (!connection) return QStringLiteral("Fehler: Das Dataset hat keine Verbindung zur Datenbank.");
  TnmqClientDataSet ds;
  try {
    openQuery(&ds, connection, dataIdSql());
    return dataIdRowsFault(ds.RecordCount());
  } catch (const Exception &e) {
    return e.Message();
  }
}
