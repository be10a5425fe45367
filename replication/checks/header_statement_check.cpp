// The refusal texts of header statements; the grammar itself is in
// header_grammar.cpp.
#include "replication/checks/header_statement_check.h"

#include <QFileInfo>

QString headerBlockLine(const QString &fileName, int block) {
  // QFileInfo drops the folder, so "in/a.trn" with block 3 gives "Datei: a.trn, Block 3".
  return QStringLiteral("Datei: ") + QFileInfo(fileName).fileName() + QStringLiteral(", Block ") +
         QString::number(block);
}

QString headerStatementRefusal(const QString &fault, const QString &fileName, int block, const QString &sql) {
  // The three parts are joined with CRLF, and left() returns the whole statement when it is
  // shorter than the limit.
  return QStringLiteral("Ungültige SQL-Anweisung im Kopf der Transportdatei: ") + fault + QStringLiteral("\r\n") +
         headerBlockLine(fileName, block) + QStringLiteral("\r\n") + sql.left(kMaxHeaderStatementLength);
}
