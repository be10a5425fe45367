// The rows a WHERE selected, read before they are written.
#include "replication/import/import_where_rows.h"

// Keeps the rowids and, when keyed, the keys that a limited select returns; read first drops what
// an earlier read kept. Each key's UTF-8 text goes into one shared buffer, with a null flag and an
// end offset per row. KeepsRowids is true only when a main-schema table of that name, letter case
// aside, has wr 0; a failure or no such row gives false.
bool TImportWhereRows::KeepsRowids(DbConnection &db, const QString &table) {
  std::unique_ptr<DbStatement> st =
      db.prepare(QStringLiteral("select wr from pragma_table_list where type = 'table' and schema = 'main' "
                                "and lower(name) = lower(:name)"));
  if (!st || !st->bindValue(0, DbValue(table)) || !st->execute() || !st->next()) return false;
  return st->value(0).toInt() == 0;
}

bool TImportWhereRows::read(DbConnection &db, const QString &sql, bool keyed, const DbUntrustedLimits &limits,
                            DbError &error) {
  rowids_.clear();
  keyEnds_.clear();
  nullKeys_.clear();
  keys_.clear();
  keyed_ = keyed;
  const DbUntrustedScope scope(db, limits);
  std::unique_ptr<DbStatement> st = db.prepare(sql);
  if (!st) {
    error = db.lastError();
    return false;
  }
  if (!st->execute()) {
    error = st->lastError();
    return false;
  }
  while (st->next()) {
    if (size() >= kMaxRows) {
      error = DbError();
      error.code = -1;
      error.text = QStringLiteral("Die Bedingung im Kopf der Transportdatei wählt mehr als %1 Zeilen.").arg(kMaxRows);
      return false;
    }
    rowids_.push_back(st->value(0).toInt());
    if (!keyed_) continue;
    const DbValue key = st->value(1);
    nullKeys_.push_back(key.isNull());
    if (!key.isNull()) keys_ += key.toText().toUtf8();
    keyEnds_.push_back(keys_.size());
  }
  if (st->lastError().isError()) {
    error = st->lastError();
    return false;
  }
  return true;
}

DbValue TImportWhereRows::key(qsizetype row) const {
  if (nullKeys_[size_t(row)]) return DbValue();
  // A NULL key adds no bytes but still records an end: keys ab, NULL, c give abc with ends 2, 2,
  // 3, so row 2 reads bytes 2 to 3, c.
  const qint64 begin = row == 0 ? 0 : keyEnds_[size_t(row - 1)];
  return DbValue(QString::fromUtf8(keys_.constData() + begin, keyEnds_[size_t(row)] - begin));
}
