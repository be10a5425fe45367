// The target table of one block of the row-wise import: its columns as the
// data layer types them, the file's fields mapped onto them, a row of the
// file read into cells of those types, and the statements that look a row
// up by its key, insert it and update it, each prepared once for the block
// and run on the connection's driver with the values bound.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "platform/dataset/dataset_types.h"
#include "platform/dataset/record_store.h"
#include "platform/db/db_driver.h"
#include "platform/date_time.h"

class TTxtFile;

// The column a field of a transport file fills: "MAIN_ID" fills "ID",
// "MAIN_D0101_ID" fills "D0101_ID", every other the column of its name.
QString importColumnOfField(const QString &name);

class TImportRowTarget {
 public:
  // One cell per column of the table, in the column's field type; a text
  // of more than 64 KB read from the file stays in the file's bytes (one a
  // character, half the size of its text) until it is bound.
  using Row = std::vector<Cell>;

  // Statements on db for table, whose name was checked before, each
  // execution bounded by budgetMs (DbBudgetScope; 0 none).
  TImportRowTarget(DbConnection &db, const QString &table, int budgetMs)
      : db_(db), table_(table), budgetMs_(budgetMs) {}
  // Bounds each execution from now on by budgetMs (0 none): the caller
  // gives a row what is left of its file's budget.
  void setBudgetMs(int budgetMs) { budgetMs_ = budgetMs; }
  TImportRowTarget(const TImportRowTarget &) = delete;
  TImportRowTarget &operator=(const TImportRowTarget &) = delete;

  // Reads the table's columns and maps the file's fields onto them:
  // "MAIN_ID" onto "ID", "MAIN_D0101_ID" onto "D0101_ID", every other by
  // its name, letter case aside; a field the table lacks is read and
  // dropped. False with the database's reason in error.
  bool open(const QStringList &fileFields, QString &error);

  // The column of that name, letter case aside; -1 none.
  int column(const QString &name) const;
  int columnCount() const { return int(columns_.size()); }
  const QString &name(int column) const { return columns_[size_t(column)].name; }
  TFieldType type(int column) const { return columns_[size_t(column)].type; }
  // Whether the file carries a value for the column.
  bool fromFile(int column) const { return columns_[size_t(column)].fromFile; }

  // Reads the next row of the file into row: each column of the file gets
  // its value, converted as the data layer puts a text into a field of its
  // type (an empty value is NULL, a date not before 31.12.1920); every
  // other column is NULL. False with the reader's text or "Fehler
  // FieldPut: " + field + "=" + value + CR LF + the reason in error.
  bool read(TTxtFile &file, Row &row, QString &error) const;

  // Prepares the look-up of rows by the key column of that name (a column
  // of the table). False with the database's reason in error.
  bool prepareFind(const QString &key, QString &error);
  // The table's row whose key column holds key: of several, the one whose
  // ID has the text of id (when given), else the first. found is false
  // when there is none. False on a database error (lastError()).
  bool find(const Cell &key, const Cell *id, Row &target, bool &found);

  // Inserts the row: the file's columns but skip (-1 none), and also (-1
  // none) besides. The row's long values go once they are bound; the
  // bindings stay for again() until release(). False on a database error
  // (lastError()).
  bool insert(Row &row, int skip = -1, int also = -1);
  // Writes the file's columns of the row but the key column into the row
  // target that find gave: the one with target's key and, where the key is
  // not the ID, target's ID. Its long values go and its bindings stay as
  // insert's do. False on a database error (lastError()), or when no row
  // was written.
  bool update(Row &row, int keyColumn, const Row &target);
  // Runs the last insert or update again with the values bound.
  bool again();
  // Lets go of the values bound for the last insert or update.
  void release();
  // Lets go of the row's long values but those of the key column and the
  // ID, which update still needs.
  void dropLong(Row &row, int keyColumn) const;
  // Whether update would change the target: some file column but the key
  // column holds another value.
  bool changes(const Row &row, int keyColumn, const Row &target) const;

  // The later of the row's upd_date and del_date, a NULL counting as
  // 31.12.1920. False, with latest at that floor, when the table has
  // neither column.
  bool latestChange(const Row &row, TDateTime &latest) const;
  // The order of two rows of the same latest change over the file's
  // columns, as compareCellValues (latest_change.h) orders each in
  // contentOrder: negative when target's contents are the greater, 0 when
  // both hold the same, positive when row's are.
  int compareContents(const Row &row, const Row &target) const;
  // The same over the file's columns only; without the deletion columns
  // when ignoreDeletion, and without skipColumn.
  bool sameFileValues(const Row &row, const Row &target, bool ignoreDeletion, int skipColumn = -1) const;
  // The column's date in the row, 0 for NULL or no such column (-1).
  TDateTime date(const Row &row, int column) const;
  // Sets the row's upd_date to at, where the file carries that column
  // (else the row stays as it is, and False).
  bool stampChange(Row &row, TDateTime at) const;

  const DbError &lastError() const { return error_; }

 private:
  struct Column {
    QString name;  // as the database names it
    TFieldType type = ftUnknown;
    bool fromFile = false;
  };

  DbStatement *prepared(std::unique_ptr<DbStatement> &slot, const QString &sql);
  bool run(DbStatement &statement);
  void fetchRow(DbStatement &statement, Row &row) const;
  bool sameAt(const Row &a, const Row &b, int column) const;
  int compareAt(const Row &a, const Row &b, int column) const;
  // Binds the columns' values of row to the statement from index on, the
  // long ones then dropped from the row.
  int bind(DbStatement &statement, int index, Row &row, const std::vector<int> &columns) const;
  bool write(DbStatement &statement, int bound, bool oneRow);

  DbConnection &db_;
  QString table_;
  int budgetMs_;
  std::vector<Column> columns_;
  std::vector<int> fieldColumns_;  // per field of the file: its column, -1 none
  std::vector<int> contentOrder_;  // the file's columns in the order rows compare by
  QStringList fieldNames_;
  int keyColumn_ = -1, idColumn_ = -1, updDate_ = -1, delDate_ = -1;
  std::unique_ptr<DbStatement> find_;
  std::map<std::pair<int, int>, std::unique_ptr<DbStatement>> inserts_;  // by skip and also
  std::unique_ptr<DbStatement> updates_[2];  // by key alone, by key and ID
  DbStatement *written_ = nullptr;  // the last insert or update
  int bound_ = 0;                   // its parameters
  bool oneRow_ = false;             // it must write a row
  DbError error_;
};
