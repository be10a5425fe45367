// The target table of one block of the row-wise import and its statements.
#include "replication/import/import_row_target.h"

#include <algorithm>
#include <utility>

#include "foundation/txt_file.h"
#include "platform/ansi_codec.h"
#include "platform/dataset/cell_convert.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/field.h"
#include "replication/file/transport_file.h"
#include "replication/rules/latest_change.h"

namespace {

const QString crlf = QStringLiteral("\r\n");
// A text longer than this stays in the file's bytes (one a character)
// until it is bound, half the size of its text.
constexpr qsizetype kLongBytes = 64 * 1024;

// A value of the file as the data layer puts it into a field of the type:
// raw bytes for a binary blob, a date not before the floor of stored
// dates, any other as its text.
Cell fileCell(const QByteArray &bytes, TFieldType type) {
  if (bytes.isEmpty()) return Cell();
  // The size is counted in the file's bytes, e.g. a text of 70,000 bytes exceeds 65,536 and stays
  // a byte cell until boundValue decodes it.
  if (type == ftBlob || (IsTextFieldType(type) && bytes.size() > kLongBytes)) return Cell::OfBytes(bytes);
  QString text = fromAnsi(bytes);
  if (type != ftDate && type != ftDateTime) return TextToCell(text, type);
  // A date of blanks only is null rather than parsed.
  if (text.trimmed().isEmpty()) return Cell();
  return Cell::OfFloat(std::max(TextToDateTime(text), noChange()));
}

// Markers are numbered in the order their values are bound, :P0 first, so the index given to
// bindValue matches the marker.
QString marker(int index) { return QStringLiteral(":P") + QString::number(index); }

bool isLong(const Cell &cell) {
  // Bytes are counted for a byte cell and characters for a text, both against the same limit.
  return cell.kind == Cell::Bytes ? cell.bytes.size() > kLongBytes
                                  : cell.kind == Cell::Text && cell.text.size() > kLongBytes;
}

// A long text the row holds in the file's bytes against a text: compared
// a piece at a time, so that neither is copied whole.
bool sameAnsiText(const QByteArray &ansi, const QString &text) {
  // Decoding gives one character per byte, so a length that differs can never be the same text.
  if (ansi.size() != text.size()) return false;  // one character a byte
  constexpr qsizetype piece = 64 * 1024;
  for (qsizetype at = 0; at < ansi.size(); at += piece) {
    const qsizetype n = std::min(piece, ansi.size() - at);
    // Each piece is decoded by itself, e.g. 150,000 bytes compare in pieces from 0, 65,536 and
    // 131,072, the last of 18,928 bytes.
    if (QStringView(text).mid(at, n) != QStringView(fromAnsi(ansi.constData() + at, n))) return false;
  }
  return true;
}

// The order of a long text the row holds in the file's bytes and a text,
// as compareTexts finds it: a piece at a time, so that neither is copied
// whole.
int compareAnsiText(const QByteArray &ansi, const QString &text) {
  constexpr qsizetype piece = 64 * 1024;
  for (qsizetype at = 0; at < ansi.size(); at += piece) {
    const qsizetype n = std::min(piece, ansi.size() - at);
    // The first piece that differs decides the order.
    if (const int order = compareTexts(fromAnsi(ansi.constData() + at, n), QStringView(text).mid(at, n)); order != 0)
      return order;
  }
  // When every piece matched and the bytes end before the text, the bytes sort first.
  return ansi.size() < text.size() ? -1 : 0;  // one character a byte
}

// The value a cell binds for a column of the type: a long text held in
// the file's bytes as its text.
DbValue boundValue(const Cell &cell, TFieldType type) {
  // Only here does a long text held as bytes become a string, when it is bound to a text column.
  if (cell.kind == Cell::Bytes && IsTextFieldType(type)) return DbValue(fromAnsi(cell.bytes));
  return CellToDbValue(cell, type);
}

}  // namespace

QString importColumnOfField(const QString &name) {
  // Two file fields map onto other columns, the names compared without regard to case; any other
  // name is taken as the column's own.
  if (name.compare(QStringLiteral("MAIN_ID"), Qt::CaseInsensitive) == 0) return QStringLiteral("ID");
  if (name.compare(QStringLiteral("MAIN_D0101_ID"), Qt::CaseInsensitive) == 0) return QStringLiteral("D0101_ID");
  return name;
}

bool TImportRowTarget::open(const QStringList &fileFields, QString &error) {
  // The condition selects no row, so the statement yields only the table's columns and their
  // types.
  std::unique_ptr<DbStatement> shape = db_.prepare(QStringLiteral("select * from ") + table_ + QStringLiteral(" where 1 = 2"));
  if (!shape || !shape->execute()) {
    // A failed prepare leaves no statement, so the error is taken from the connection.
    error = (shape ? shape->lastError() : db_.lastError()).text;
    return false;
  }
  for (int i = 0; i < shape->columnCount(); ++i) {
    const DbColumn described = shape->column(i);
    // Each column starts as not filled from the file; the loop below marks those a file field maps
    // to.
    columns_.push_back(Column{described.name, FieldDefFromColumn(described).DataType, false});
  }
  fieldNames_ = fileFields;
  for (const QString &field : fileFields) {
    // A field with no column gets -1: read still takes its value from the file but drops it.
    const int c = column(importColumnOfField(field));
    fieldColumns_.push_back(c);
    if (c >= 0) columns_[size_t(c)].fromFile = true;
  }
  QStringList filled;
  for (const Column &c : columns_)
    if (c.fromFile) filled << c.name;
  // Only columns the file fills take part in the order compareContents follows, in the order
  // contentOrder gives.
  for (const QString &name : contentOrder(filled)) contentOrder_.push_back(column(name));
  // Each of these is -1 when the table lacks the column, and the methods using them check for
  // that.
  idColumn_ = column(QStringLiteral("ID"));
  updDate_ = column(QStringLiteral("UPD_DATE"));
  delDate_ = column(QStringLiteral("DEL_DATE"));
  return true;
}

int TImportRowTarget::column(const QString &name) const {
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0) return int(c);
  return -1;
}

bool TImportRowTarget::read(TTxtFile &file, Row &row, QString &error) const {
  // One cell per table column, so a column the file does not fill stays null.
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
      // The error names the field, its value as the file gives it, and the conversion's own
      // message.
      error = QStringLiteral("Fehler FieldPut: ") + fieldNames_.at(f) + QLatin1Char('=') + fromAnsi(bytes) + crlf +
              QString::fromUtf8(e.what());
      return false;
    }
  }
  return true;
}

DbStatement *TImportRowTarget::prepared(std::unique_ptr<DbStatement> &slot, const QString &sql) {
  // A statement is prepared once per slot and reused after that; a failed prepare leaves the slot
  // empty, so the next call prepares it again.
  if (!slot) slot = db_.prepare(sql);
  if (!slot) error_ = db_.lastError();
  return slot.get();
}

bool TImportRowTarget::run(DbStatement &statement) {
  // Each execution that goes through here runs within a DbBudgetScope of budgetMs_.
  const DbBudgetScope budget(db_, budgetMs_);
  if (statement.execute()) return true;
  error_ = statement.lastError();
  return false;
}

bool TImportRowTarget::prepareFind(const QString &key, QString &error) {
  keyColumn_ = column(key);
  // A new key needs a new statement, so the one prepared for the last key is dropped first.
  find_.reset();
  if (!prepared(find_, QStringLiteral("select * from ") + table_ + QStringLiteral(" where ") + key +
                           QStringLiteral(" = :ID"))) {
    error = error_.text;
    return false;
  }
  // find reads the key's cells by this index, so a key that is not a column of the shape read in
  // open is an error even when the statement prepared.
  if (keyColumn_ >= 0) return true;
  error = QStringLiteral("Die Tabelle ") + table_ + QStringLiteral(" hat keine Spalte ") + key;
  return false;
}

void TImportRowTarget::fetchRow(DbStatement &statement, Row &row) const {
  row.assign(columns_.size(), Cell());
  // Cells follow the statement's columns by position; any columns beyond the shape are ignored.
  for (int i = 0; i < statement.columnCount() && i < int(columns_.size()); ++i)
    row[size_t(i)] = DbValueToCell(statement.value(i), columns_[size_t(i)].type);
}

bool TImportRowTarget::find(const Cell &key, const Cell *id, Row &target, bool &found) {
  found = false;
  DbStatement &statement = *find_;
  statement.bindValue(0, key.IsNull() ? DbValue(QStringLiteral("-9999")) : CellToDbValue(key, type(keyColumn_)));
  if (!run(statement)) return false;
  // With an ID given and an ID column present, several rows sharing the key are told apart by
  // their ID, compared as text.
  const bool byId = id && idColumn_ >= 0;
  const QString idText = byId ? CellToString(*id, type(idColumn_)) : QString();
  const auto hasId = [&](const Row &row) { return CellToString(row[size_t(idColumn_)], type(idColumn_)) == idText; };
  while (statement.next()) {
    if (!found) {
      fetchRow(statement, target);
      found = true;
      // The first row is kept as the target; without an ID to match it is the answer, and with one
      // a later row replaces it only when its ID matches, e.g. rows with ID 5 and 7 and an id of 7
      // end with the row of 7.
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
  // An error during the fetch is told apart from the end of the rows here.
  if (statement.lastError().isError()) {
    error_ = statement.lastError();
    return false;
  }
  // The statement lets go of the row it read.
  statement.bindValue(0, DbValue());
  return true;
}

int TImportRowTarget::bind(DbStatement &statement, int index, Row &row, const std::vector<int> &columns) const {
  for (int c : columns) {
    Cell &cell = row[size_t(c)];
    // A value within the limit is bound from the row as it is, and the row keeps it.
    if (!isLong(cell)) {
      statement.bindValue(index++, boundValue(cell, type(c)));
      continue;
    }
    // The row lets go of a long value before the statement takes its copy.
    const DbValue value = boundValue(std::exchange(cell, Cell()), type(c));
    statement.bindValue(index++, value);
  }
  // The next free index is returned, so a caller can bind its own values after these.
  return index;
}

bool TImportRowTarget::write(DbStatement &statement, int bound, bool oneRow) {
  // The statement and its count of bindings are kept so that again can run it once more and
  // release can clear it.
  written_ = &statement;
  bound_ = bound;
  oneRow_ = oneRow;
  return again();
}

bool TImportRowTarget::again() {
  if (!written_ || !run(*written_)) return false;
  // For an update, no affected row means the target row no longer matches its key, and this is
  // reported as an error; an insert is not checked.
  if (!oneRow_ || written_->rowsAffected() != 0) return true;
  // The error is reset so that it holds only the text below.
  error_ = DbError();
  error_.text = QStringLiteral("Der Datensatz wurde nicht gefunden");
  return false;
}

void TImportRowTarget::release() {
  // Clearing every binding lets the statement drop its copies of the last row's values, long texts
  // among them.
  for (int i = 0; written_ && i < bound_; ++i) written_->bindValue(i, DbValue());
  written_ = nullptr;
  bound_ = 0;
}

bool TImportRowTarget::insert(Row &row, int skip, int also) {
  // The last write's bindings are cleared before this statement binds new ones.
  release();
  // One insert statement is kept for each pair of skip and also; its columns are those the file
  // fills, less skip, plus also.
  std::unique_ptr<DbStatement> &slot = inserts_[{skip, also}];
  std::vector<int> written;
  for (int c = 0; c < columnCount(); ++c)
    if ((fromFile(c) && c != skip) || c == also) written.push_back(c);
  if (!slot) {
    QStringList names, marks;
    for (int c : written) {
      names << name(c);
      // The markers follow the column list, e.g. three columns give :P0, :P1 and :P2.
      marks << marker(int(marks.size()));
    }
    if (!prepared(slot, QStringLiteral("insert into ") + table_ + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')')))
      return false;
  }
  return write(*slot, bind(*slot, 0, row, written), false);
}

bool TImportRowTarget::update(Row &row, int keyColumn, const Row &target) {
  release();
  // The condition also names the ID only when the table has one, the key is another column, and
  // the target's ID is not null.
  const bool byId = idColumn_ >= 0 && idColumn_ != keyColumn && !target[size_t(idColumn_)].IsNull();
  std::unique_ptr<DbStatement> &slot = updates_[byId ? 1 : 0];
  std::vector<int> written;
  for (int c = 0; c < columnCount(); ++c)
    if (fromFile(c) && c != keyColumn) written.push_back(c);
  // With nothing to set, no statement runs and the update counts as done.
  if (written.empty()) return true;
  if (!slot) {
    QStringList sets;
    for (int c : written) sets << name(c) + QStringLiteral(" = ") + marker(int(sets.size()));
    // The key's marker follows the set markers, e.g. three set columns take :P0 to :P2, the key
    // :P3 and the ID :P4.
    QString sql = QStringLiteral("update ") + table_ + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" where ") + name(keyColumn) + QStringLiteral(" = ") + marker(int(written.size()));
    if (byId) sql += QStringLiteral(" and ") + name(idColumn_) + QStringLiteral(" = ") + marker(int(written.size()) + 1);
    if (!prepared(slot, sql)) return false;
  }
  int index = bind(*slot, 0, row, written);
  // The key and the ID are bound from the target as read, not from the row the file gives.
  slot->bindValue(index++, CellToDbValue(target[size_t(keyColumn)], type(keyColumn)));
  if (byId) slot->bindValue(index++, CellToDbValue(target[size_t(idColumn_)], type(idColumn_)));
  // oneRow makes again report an update that found no row.
  return write(*slot, index, true);
}

void TImportRowTarget::dropLong(Row &row, int keyColumn) const {
  for (int c = 0; c < int(row.size()); ++c)
    if (c != keyColumn && c != idColumn_ && isLong(row[size_t(c)])) row[size_t(c)] = Cell();
}

bool TImportRowTarget::sameAt(const Row &a, const Row &b, int column) const {
  const Cell &x = a[size_t(column)], &y = b[size_t(column)];
  const TFieldType t = type(column);
  // In a text column, a byte cell against a text is compared piece by piece; against a null or any
  // other kind it is not the same.
  if (IsTextFieldType(t) && x.kind != y.kind && (x.kind == Cell::Bytes || y.kind == Cell::Bytes)) {
    const Cell &ansi = x.kind == Cell::Bytes ? x : y, &other = x.kind == Cell::Bytes ? y : x;
    return other.kind == Cell::Text && sameAnsiText(ansi.bytes, other.text);
  }
  return sameCellValue(x, y, t);
}

bool TImportRowTarget::changes(const Row &row, int keyColumn, const Row &target) const {
  // Only the columns the file fills are compared, the key's excepted and the deletion columns
  // included.
  return !sameFileValues(row, target, false, keyColumn);
}

bool TImportRowTarget::latestChange(const Row &row, TDateTime &latest) const {
  // The later of the non-null update and deletion dates, or noChange() when both are null; the
  // result only tells whether the table has either column.
  latest = noChange();
  for (int c : {updDate_, delDate_})
    if (c >= 0 && !row[size_t(c)].IsNull()) latest = std::max(latest, date(row, c));
  return updDate_ >= 0 || delDate_ >= 0;
}

int TImportRowTarget::compareAt(const Row &a, const Row &b, int column) const {
  const Cell &x = a[size_t(column)], &y = b[size_t(column)];
  const TFieldType t = type(column);
  if (IsTextFieldType(t) && x.kind == Cell::Bytes && y.kind == Cell::Text) return compareAnsiText(x.bytes, y.text);
  // With the bytes on the right, their order against the text is turned round.
  if (IsTextFieldType(t) && x.kind == Cell::Text && y.kind == Cell::Bytes) return -compareAnsiText(y.bytes, x.text);
  return compareCellValues(x, y, t);
}

int TImportRowTarget::compareContents(const Row &row, const Row &target) const {
  // The first column in contentOrder_ that differs decides the order; rows equal in all of them
  // give 0.
  for (int c : contentOrder_)
    if (const int order = compareAt(row, target, c); order != 0) return order;
  return 0;
}

bool TImportRowTarget::sameFileValues(const Row &row, const Row &target, bool ignoreDeletion,
                                      int skipColumn) const {
  // These names are matched without regard to case and are skipped only when ignoreDeletion is
  // set.
  static const QStringList deletion{QStringLiteral("deleted"), QStringLiteral("del_date"), QStringLiteral("del_user")};
  for (int c = 0; c < columnCount(); ++c) {
    if (!fromFile(c) || c == skipColumn || (ignoreDeletion && deletion.contains(name(c), Qt::CaseInsensitive)))
      continue;
    if (!sameAt(row, target, c)) return false;
  }
  return true;
}

TDateTime TImportRowTarget::date(const Row &row, int column) const {
  TDateTime value(0.0);
  // A missing column, a null cell, any other kind of cell or a text that does not parse all give
  // 0.0.
  if (column < 0) return value;
  const Cell &cell = row[size_t(column)];
  if (cell.kind == Cell::Float) return TDateTime(cell.f);
  if (cell.kind == Cell::Text && !TryTextToDateTime(cell.text, value)) value = TDateTime(0.0);
  return value;
}

bool TImportRowTarget::stampChange(Row &row, TDateTime at) const {
  // Only a row whose update date the file fills is stamped; otherwise the row stays as it is and
  // the result is false.
  if (updDate_ < 0 || !fromFile(updDate_)) return false;
  row[size_t(updDate_)] = Cell::OfFloat(double(at));
  return true;
}
