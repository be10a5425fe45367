// Transport files built block by block from texts, as the project's own
// writer writes them, for the import tests.
#pragma once

#include <QFile>
#include <QList>
#include <QStringList>

#include "foundation/txt_file.h"
#include "replication/file/transport_file.h"

// The rows of a block as texts, for the row writer.
class RowSource : public TTransportRecordSource {
 public:
  RowSource(const QStringList &names, const QList<QStringList> &rows) : names_(names), rows_(rows) {}
  bool Eof() const override { return at_ >= rows_.size(); }
  int FieldCount() const override { return int(names_.size()); }
  QString FieldName(int i) const override { return names_.at(i); }
  QByteArray FieldBytes(int i) const override { return rows_.at(at_).at(i).toLatin1(); }
  void next() { ++at_; }

 private:
  QStringList names_;
  QList<QStringList> rows_;
  int at_ = 0;
};

struct BlockSpec {
  BlockSpec(const QString &sql, const QStringList &fields, int mode, const QList<QStringList> &rows,
            const QString &key = {}, const QString &link = {}, const QString &linkValue = {})
      : sql(sql), fields(fields), mode(mode), rows(rows), key(key), link(link), linkValue(linkValue) {}
  QString sql;
  QStringList fields;
  int mode;
  QList<QStringList> rows;
  QString key, link, linkValue;
};

// Writes the blocks into a new file and answers its name.
inline QString writeBlocks(const QString &file, const QList<BlockSpec> &blocks) {
  QFile::remove(file);
  TTxtFile out(file, true, false, false, false, false);
  for (const BlockSpec &b : blocks) {
    writeTransportBlockHeader(out, transportHeaderText(int(b.rows.size()) - 1, b.sql, b.fields.join(';'), b.mode,
                                                       false, b.key, b.link, b.linkValue));
    RowSource rows(b.fields, b.rows);
    for (int i = 0; i < b.rows.size(); ++i, rows.next())
      TransportExportRecord(rows, int(b.fields.size()) - 1, out, nullptr);
  }
  return out.Close() ? file : QString();
}
