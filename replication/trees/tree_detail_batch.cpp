// Detail rows of a record tree read for a batch of parent values at once.
#include "replication/trees/tree_detail_batch.h"

#include <QSet>

#include "data/data_request.h"
#include "data/sql_surgery.h"
#include "foundation/context_values.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

// There is one marker per value, numbered from 1 in list order, so values[0] binds to :V1. For
// example, three values give "in (:V1, :V2, :V3)".
bool TTreeDetailBatch::Read(const QString &table, const QString &linkColumn, const QString &condition,
                            const QStringList &values) {
  groups_.clear();
  QStringList markers;
  for (qsizetype i = 1; i <= values.size(); ++i) markers << QStringLiteral(":V") + QString::number(i);
  QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + linkColumn +
                QStringLiteral(" in (") + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
  if (!condition.isEmpty()) sql = sqlAddWhere(sql, condition, false);
  // A batch that fails is read again per parent, which reports its own errors.
  const QString errorText = gloParamStr(QStringLiteral("GloReconcileText"));
  const int errorCode = gloParamInt(QStringLiteral("GloReconcileCode"), 0);
  if (data_request(connection_, rows_.get(), sql, QString(), values) != 0) {
    setGloParamStr(QStringLiteral("GloReconcileText"), errorText);
    setGloParamInt(QStringLiteral("GloReconcileCode"), errorCode);
    return false;
  }
  return group(linkColumn, values);
}

// Walks the rows in query order and appends each record number under its link text. A missing link
// column, or a text that is none of the values, ends the walk with False.
bool TTreeDetailBatch::group(const QString &linkColumn, const QStringList &values) {
  TDataSet *data = rows_->DataSet();
  const TField *link = data->FindField(linkColumn);
  if (!link) return false;
  const QSet<QString> wanted(values.begin(), values.end());
  for (data->First(); !data->Eof(); data->Next()) {
    const QString value = link->AsString();
    if (!wanted.contains(value)) return false;
    groups_[value] << data->RecNo();
  }
  return true;
}

// A value that was not read gets a reference to one static empty list rather than to a temporary.
// A found list stays valid until the next Read clears groups_.
const QList<int> &TTreeDetailBatch::Records(const QString &value) const {
  static const QList<int> none;
  const auto found = groups_.constFind(value);
  return found == groups_.constEnd() ? none : found.value();
}
