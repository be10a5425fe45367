// The detail rows of many parent rows of a record tree read in one query:
// the rows of a detail table whose link column holds one of a batch of
// parent values, grouped by that value in the order the query gave them,
// so that each parent writes its share as the block it would have read
// alone.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/temp_datasource.h"

class TTreeDetailBatch {
 public:
  explicit TTreeDetailBatch(TnmqCustomConnection *connection) : connection_(connection), rows_(connection) {}

  // Reads "select * from table where linkColumn in (...)" with the values
  // bound, condition added to the WHERE clause. False when the request
  // fails (GloReconcileText and GloReconcileCode are left as they were)
  // and when a row's link value is none of the values as text, so that a
  // parent would miss it; the caller then reads per parent.
  bool Read(const QString &table, const QString &linkColumn, const QString &condition,
            const QStringList &values);

  // The record numbers (from 1) of the rows read for value; empty when none.
  const QList<int> &Records(const QString &value) const;
  TnmqDatasource *Rows() const { return rows_.get(); }

 private:
  bool group(const QString &linkColumn, const QStringList &values);

  TnmqCustomConnection *connection_;
  TempDatasource rows_;
  QHash<QString, QList<int>> groups_;
};
