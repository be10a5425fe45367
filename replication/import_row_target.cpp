// The target table of one block of the row-wise import and its statements.
#include "replication/import_row_target.h"

#include <algorithm>
#include <utility>

#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/field.h"
#include "replication/latest_change.h"
#include "replication/transport_file.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

// A value of the file as the data layer puts it into a field of the type:
// raw bytes for a binary blob, a date not before the floor of stored
// dates, any other as its text.
Cell fileCell(const QByteArray &bytes, TFieldType type) {
  // An empty value gives a null cell for every type, checked before the blob case, so an empty
  // blob is stored as null rather than as zero bytes.
  if (bytes.isEmpty()) return Cell();
  if (type == ftBlob) return Cell::OfBytes(bytes);
  QString text = fromAnsi(bytes);
  if (type != ftDate && type != ftDateTime) return TextToCell(text, type);
  if (text.trimmed().isEmpty()) return Cell();
  // A date earlier than noChange() is raised to it; a blank date text was already turned into null
  // above.
  return Cell::OfFloat(std::max(TextToDateTime(text), noChange()));
}

// Positional placeholders bound by index: marker(0) is ":P0", marker(2) is ":P2".
QString marker(int index) { return QStringLiteral(":P") + QString::number(index); }

}  // namespace

// Maps the file's field names MAIN_ID and MAIN_D0101_ID, in any case, to the table columns ID and
// D0101_ID; every other name passes through unchanged.
QString importColumnOfField(const QString &name) {
  if (name.compare(QStringLiteral("MAIN_ID"), Qt::CaseInsensitive) == 0) return QStringLiteral("ID");
  if (name.compare(QStringLiteral("MAIN_D0101_ID"), Qt::CaseInsensitive) == 0) return QStringLiteral("D0101_ID");
  return name;
}

bool TImportRowTarget::open(const QStringList &fileFields, QString &error) {
  // The condition "1 = 2" matches no row, so executing this only describes the table's columns,
  // whose names and types fill columns_.
  std::unique_ptr<DbStatement> shape = db_.prepare(QStringLiteral("select * from ") + table_ + QStringLiteral(" where 1 = 2"));
  if (!shape || !shape->execute()) {
    error = (shape ? shape->lastError() : db_.lastError()).text;
    return false;
  }
  for (int i = 0; i < shape->columnCount(); ++i) {
    const DbColumn described = shape->column(i);
    columns_.push_back(Column{described.name, FieldDefFromColumn(described).DataType, false});
  }
  fieldNames_ = fileFields;
  // fieldColumns_ keeps one entry per file field, in file order, with -1 where the table has no
  // such column; those values are still read but then dropped.
  for (const QString &field : fileFields) {
    const int c = column(importColumnOfField(field));
    fieldColumns_.push_back(c);
    if (c >= 0) columns_[size_t(c)].fromFile = true;
  }
  // Each of these is -1 when the table lacks the column, and the methods below test for that
  // before use.
  idColumn_ = column(QStringLiteral("ID"));
  updDate_ = column(QStringLiteral("UPD_DATE"));
  delDate_ = column(QStringLiteral("DEL_DATE"));
  return true;
}

// Linear, case-insensitive search; the first match wins, and -1 means the table has no column of
// that name.
int TImportRowTarget::column(const QString &name) const {
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0) return int(c);
  return -1;
}

bool TImportRowTarget::read(TTxtFile &file, Row &row, QString &error) const {
  // Columns the file does not fill stay null cells, so row always has exactly one cell per table
  // column.
  row.assign(columns_.size(), Cell());
  QList<QByteArray> values;
  if (!readTransportValues(file, int(fieldColumns_.size()), values, error)) return false;
  for (int f = 0; f < int(fieldColumns_.size()); ++f) {
    // Each value goes as soon as its cell holds it.
    const QByteArray bytes = std::exchange(values[f], QByteArray());
    const int c = fieldColumns_[size_t(f)];
    if (c < 0) continue;
    try {
      row[size_t(c)] = fileCell(bytes, columns_[size_t(c)].type);
    } catch (const std::exception &e) {
      error = QStringLiteral("Fehler FieldPut: ") + fieldNames_.at(f) + QLatin1Char('=') + fromAnsi(bytes) + crlf +
              QString::fromUtf8(e.what());
      return false;
    }
  }
  return true;
}

DbStatement *TImportRowTarget::prepared(std::unique_ptr<DbStatement> &slot, const QString &sql) {
  // Each slot is prepared once and then reused; when preparing fails, the slot stays empty, error_
  // is set, and the next call tries again.
  if (!slot) slot = db_.prepare(sql);
  if (!slot) error_ = db_.lastError();
  return slot.get();
}

bool TImportRowTarget::run(DbStatement &statement) {
  if (statement.execute()) return true;
  error_ = statement.lastError();
  return false;
}

bool TImportRowTarget::prepareFind(const QString &key, QString &error) {
  keyColumn_ = column(key);
  // Resetting first makes a new key column prepare a new statement instead of reusing the old one.
  find_.reset();
  if (!prepared(find_, QStringLiteral("select * from ") + table_ + QStringLiteral(" where ") + key +
                           QStringLiteral(" = :ID"))) {
    error = error_.text;
    return false;
  }
  // The statement is prepared before the key column is checked, so a missing column is reported
  // with the table's own name.
  if (keyColumn_ >= 0) return true;
  error = QStringLiteral("Die Tabelle ") + table_ + QStringLiteral(" hat keine Spalte ") + key;
  return false;
}

bool TImportRowTarget::fetchRow(DbStatement &statement, Row &row) const {
  // Copies cells by position, relying on the statement's columns coming in the same order as
  // columns_, since both come from "select *".
  row.assign(columns_.size(), Cell());
  for (int i = 0; i < statement.columnCount() && i < int(columns_.size()); ++i)
    row[size_t(i)] = DbValueToCell(statement.value(i), columns_[size_t(i)].type);
  return true;
}

bool TImportRowTarget::find(const Cell &key, const Cell *id, Row &target, bool &found) {
  found = false;
  DbStatement &statement = *find_;
  // A null key is bound as the text -9999 instead of null.
  statement.bindValue(0, key.IsNull() ? DbValue(QStringLiteral("-9999")) : CellToDbValue(key, type(keyColumn_)));
  if (!run(statement)) return false;
  const bool byId = id && idColumn_ >= 0;
  const QString idText = byId ? CellToString(*id, type(idColumn_)) : QString();
  // IDs are compared as text of the ID column's type.
  const auto hasId = [&](const Row &row) { return CellToString(row[size_t(idColumn_)], type(idColumn_)) == idText; };
  while (statement.next()) {
    if (!found) {
      fetchRow(statement, target);
      found = true;
      // The first row is kept; the scan goes on only when an id was asked for and differs. With
      // rows of ID 5 and 7 and id 7, target ends as the row of 7; with id 9 it stays the row of 5
      // and found is still true.
      if (!byId || hasId(target)) break;
      continue;
    }
    Row row;
    fetchRow(statement, row);
    if (hasId(row)) {
      target = std::move(row);
      break;
    }
  }
  if (statement.lastError().isError()) {
    error_ = statement.lastError();
    return false;
  }
  // The statement lets go of the row it read.
  statement.bindValue(0, DbValue());
  return true;
}

bool TImportRowTarget::insert(const Row &row, int skip, int also) {
  // One statement per pair (skip, also), since the pair decides the column list: file columns A
  // and C, B not from the file, skip -1 and also 1 write A, B, C as ":P0, :P1, :P2".
  std::unique_ptr<DbStatement> &slot = inserts_[{skip, also}];
  std::vector<int> written;
  for (int c = 0; c < columnCount(); ++c)
    if ((fromFile(c) && c != skip) || c == also) written.push_back(c);
  if (!slot) {
    QStringList names, marks;
    for (int c : written) {
      names << name(c);
      marks << marker(int(marks.size()));
    }
    if (!prepared(slot, QStringLiteral("insert into ") + table_ + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')')))
      return false;
  }
  for (int i = 0; i < int(written.size()); ++i)
    slot->bindValue(i, CellToDbValue(row[size_t(written[size_t(i)])], type(written[size_t(i)])));
  const bool ok = run(*slot);
  // Nothing of the row stays bound once it is written.
  for (int i = 0; i < int(written.size()); ++i) slot->bindValue(i, DbValue());
  return ok;
}

bool TImportRowTarget::update(const Row &row, int keyColumn, const Row &target) {
  // The ID condition is added only when the table has an ID column other than the key and the
  // target's ID is not null; slot 1 holds that variant and slot 0 the other.
  const bool byId = idColumn_ >= 0 && idColumn_ != keyColumn && !target[size_t(idColumn_)].IsNull();
  std::unique_ptr<DbStatement> &slot = updates_[byId ? 1 : 0];
  std::vector<int> written;
  for (int c = 0; c < columnCount(); ++c)
    if (fromFile(c) && c != keyColumn) written.push_back(c);
  // With no file column besides the key, there is nothing to set, and no statement is prepared or
  // run.
  if (written.empty()) return true;
  if (!slot) {
    QStringList sets;
    for (int c : written) sets << name(c) + QStringLiteral(" = ") + marker(int(sets.size()));
    // The set columns take :P0 to :P(n-1), the key :Pn and the ID :P(n+1); for two set columns the
    // key is :P2 and the ID :P3.
    QString sql = QStringLiteral("update ") + table_ + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" where ") + name(keyColumn) + QStringLiteral(" = ") + marker(int(written.size()));
    if (byId) sql += QStringLiteral(" and ") + name(idColumn_) + QStringLiteral(" = ") + marker(int(written.size()) + 1);
    if (!prepared(slot, sql)) return false;
  }
  int index = 0;
  for (int c : written) slot->bindValue(index++, CellToDbValue(row[size_t(c)], type(c)));
  slot->bindValue(index++, CellToDbValue(target[size_t(keyColumn)], type(keyColumn)));
  if (byId) slot->bindValue(index++, CellToDbValue(target[size_t(idColumn_)], type(idColumn_)));
  bool ok = run(*slot);
  // An update that matched no row counts as a failure with its own text, since the database
  // reports no error for it.
  if (ok && slot->rowsAffected() == 0) {
    error_ = DbError();
    error_.text = QStringLiteral("Der Datensatz wurde nicht gefunden");
    ok = false;
  }
  for (int i = 0; i < index; ++i) slot->bindValue(i, DbValue());
  return ok;
}

bool TImportRowTarget::sameAt(const Row &a, const Row &b, int column) const {
  return sameCellValue(a[size_t(column)], b[size_t(column)], type(column));
}

bool TImportRowTarget::changes(const Row &row, int keyColumn, const Row &target) const {
  for (int c = 0; c < columnCount(); ++c)
    if (fromFile(c) && c != keyColumn && !sameAt(row, target, c)) return true;
  return false;
}

bool TImportRowTarget::latestChange(const Row &row, TDateTime &latest) const {
  latest = noChange();
  // Starts from noChange(), so the result is the later of the non-null UPD_DATE and DEL_DATE, or
  // noChange() when both are null; the return value says only whether the table has either column.
  for (int c : {updDate_, delDate_})
    if (c >= 0 && !row[size_t(c)].IsNull()) latest = std::max(latest, date(row, c));
  return updDate_ >= 0 || delDate_ >= 0;
}

bool TImportRowTarget::sameContents(const Row &row, const Row &target) const {
  for (int c = 0; c < columnCount(); ++c)
    if (name(c).compare(QLatin1String("checksum"), Qt::CaseInsensitive) != 0 && !sameAt(row, target, c)) return false;
  return true;
}

bool TImportRowTarget::sameFileValues(const Row &row, const Row &target, bool ignoreDeletion) const {
  static const QStringList deletion{QStringLiteral("deleted"), QStringLiteral("del_date"), QStringLiteral("del_user")};
  for (int c = 0; c < columnCount(); ++c) {
    // With ignoreDeletion, the columns deleted, del_date and del_user are skipped, so two rows
    // that differ only in their deletion still count as the same.
    if (!fromFile(c) || (ignoreDeletion && deletion.contains(name(c), Qt::CaseInsensitive))) continue;
    if (!sameAt(row, target, c)) return false;
  }
  return true;
}

TDateTime TImportRowTarget::date(const Row &row, int column) const {
  TDateTime value(0.0);
  if (column < 0) return value;
  const Cell &cell = row[size_t(column)];
  // A number is taken as the date itself; text that cannot be parsed, a null cell and a missing
  // column all give 0.0.
  if (cell.kind == Cell::Float) return TDateTime(cell.f);
  if (cell.kind == Cell::Text && !TryTextToDateTime(cell.text, value)) value = TDateTime(0.0);
  return value;
}
