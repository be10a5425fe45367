// TnmqDatasource: the direct data modes (placeholder bodies).
#include "data/datasource.h"

void TnmqDatasource::LogDatasetInfo() {}
void TnmqDatasource::SetDataMode(quint8 mode) { dataMode_ = mode; }
void TnmqDatasource::setSQL(const QString &sql) { directSql_ = preparedSql_ = sql; }
void TnmqDatasource::setParam(int, const Variant &) {}
void TnmqDatasource::setDatasetOption(const QString &, const QString &) {}
void TnmqDatasource::fetch() {}
QString TnmqDatasource::GetStatementTag() { return QStringLiteral("#") + QString::number(statementNumber_); }
int TnmqDatasource::directRecordCount(int datasetCount) { return datasetCount; }
