// The refusal texts of header statements and the check of definition
// statements token by token.
#include "replication/select_statement_check.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_tokens.h"

namespace {

using Tokens = std::vector<OracleToken>;

const QString kNotSelect = QStringLiteral("Die Anweisung ist keine einzelne SELECT-Anweisung");

// Words that write, run a program or a procedure, or end a transaction, in
// either dialect or the embedded engine; a qualified name counts by each
// part ("dbo.xp_cmdshell").
bool isRunningWord(const QString &name) {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char *w : {"insert", "update", "delete", "merge", "upsert", "drop", "create", "alter", "truncate",
                          "rename", "grant", "revoke", "begin", "declare", "exec", "execute", "call", "commit",
                          "rollback", "savepoint", "into", "pragma", "attach", "detach", "vacuum", "reindex",
                          "shutdown", "kill", "waitfor", "backup", "restore", "dbcc", "bulk", "openrowset",
                          "opendatasource", "openquery", "xp_cmdshell", "sp_executesql"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  const QStringList parts = name.split(QLatin1Char('.'));
  return std::any_of(parts.begin(), parts.end(), [](const QString &part) { return words.contains(part); });
}

QString runningWordFault(const Tokens &tokens) {
  for (const OracleToken &t : tokens)
    if (t.kind == OracleToken::Name && isRunningWord(t.text))
      return QStringLiteral("Die Anweisung darf nichts schreiben oder ausführen: ") + t.text;
  return QString();
}

}  // namespace

QString headerBlockLine(const QString &fileName, int block) {
  return QStringLiteral("Datei: ") + QFileInfo(fileName).fileName() + QStringLiteral(", Block ") +
         QString::number(block);
}

QString headerStatementRefusal(const QString &fault, const QString &fileName, int block, const QString &sql) {
  return QStringLiteral("Ungültige SQL-Anweisung im Kopf der Transportdatei: ") + fault + QStringLiteral("\r\n") +
         headerBlockLine(fileName, block) + QStringLiteral("\r\n") + sql;
}

QString definitionStatementFault(const QString &sql) {
  // A macro token stands for a value; what it expands to is the
  // installation's own.
  static const QRegularExpression macro(QStringLiteral("::.*?::|<:.*?:>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  QString text = sql;
  text.replace(macro, QStringLiteral(" 0 "));
  const Tokens tokens = tokenizeOracle(text, maskOracleStatement(text));
  if (tokens.empty() || !tokens[0].isName("select")) return kNotSelect;
  for (const OracleToken &t : tokens)
    if (t.kind == OracleToken::Semicolon) return QStringLiteral("Unzulässiges Zeichen in der Anweisung: \";\"");
  return runningWordFault(tokens);
}
