// oraErrorCode.
#include "data/ora_error_code.h"

// Upper-casing lets "ora-" match. For "x ora-01017: denied" the slice between "ORA-" and ":" is
// "01017", which toInt reads as 1017.
int oraErrorCode(const QString &text) {
  constexpr int kNoOracleError = 99;
  const QString upper = text.toUpper();
  const qsizetype start = upper.indexOf(QStringLiteral("ORA-"));
  if (start < 0) return kNoOracleError;
  const qsizetype from = start + 4;
  const qsizetype colon = upper.indexOf(QLatin1Char(':'), from);
  if (colon < 0) return kNoOracleError;
  bool ok = false;
  const int code = upper.mid(from, colon - from).toInt(&ok);
  return ok ? code : kNoOracleError;
}
