// The installation's own tables, the catalogue's names, and the guard that
// lets a transport file fill one of the installation's tables only where a
// definition this installation runs brings it from that participant.
#include "replication/import/manager_tables.h"

#include <QFileInfo>
#include <QSet>
#include <vector>

#include "data/data_request.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "platform/db/oracle_rewrite.h"
#include "platform/db/oracle_tokens.h"
#include "replication/trees/trans_replica.h"

namespace {

QSet<QString> nameSet(std::initializer_list<const char *> names) {
  QSet<QString> set;
  for (const char *name : names) set.insert(QString::fromLatin1(name));
  return set;
}

// The one list. A table named here takes rows from a file only through
// the guard; keep the manager's schema (manager/schema) covered: a test
// reads it.
const QSet<QString> &installationTables() {
  static const QSet<QString> tables = nameSet({
      // The manager: participants, run settings, run protocol, the changes
      // imports wrote late, the participants' stamped runs, when imports
      // wrote the details of record trees, the mark of the rebuild of what
      // LIKE stored, what the trees sent each participant, whether each
      // participant's input folder tells the sender.
      "kvd_s1722", "kvd_s172201", "kvd_d1722", "kvd_d1723", "kvd_d1724", "kvd_d1725", "kvd_d1726", "kvd_d1727",
      "kvd_d1728",
      // Replication definitions, their line sets and lines, and the
      // further rows of a definition's tree.
      "kvd_s1711", "kvd_s17", "kvd_s1710", "kvd_s1730", "kvd_s1731", "kvd_s10",
      // Users and their profiles, their roles and the roles.
      "kvd_s50", "kvd_s5001", "kvd_s5002", "kvd_s5003", "kvd_s5004", "kvd_s52",
      // Rights: of users on objects, of roles on records.
      "kvd_s5040", "kvd_s5241",
      // The object catalogue, its rows per role and its assignments.
      "kvd_s5200", "kvd_s5201", "kvd_s5240",
      // Parameters the macro language puts into statements.
      "kvd_s0010",
      // Layouts and filter definitions, and the values a session selected.
      "kvd_s5010", "kvd_s5011",
      // Lookup definitions and the form dictionary.
      "kvd_s0104", "kvd_s0141",
      // The table catalogue with the table cache modes.
      "kvd_s01", "kvd_s0101", "kvd_s0102",
      // Descriptions of objects and their assignments.
      "kvd_s04", "kvd_s0440",
      // The import and protocol log and the SQL protocol.
      "kvd_d91", "kvd_d92",
      // Number ranges and the installation's data id.
      "kvd_s99", "kvd_s00",
  });
  return tables;
}

// Tables the framework reads that hold the application's data: they
// replicate like any other application table.
const QSet<QString> &applicationDataTables() {
  static const QSet<QString> tables = nameSet({
      "kvd_a0018", "kvd_d0018",                // text blocks, stored rich texts
      "kvd_d0101", "kvd_d0102", "kvd_d010200",  // clients, units, a user's unit within a client
      "glo_a24",                                // countries
  });
  return tables;
}

// The rows a definition's export writes besides its tree: the filter
// definitions and descriptions that travel with every definition.
const QStringList kDefinitionExtras{QStringLiteral("kvd_s5010"), QStringLiteral("kvd_s04"),
                                    QStringLiteral("kvd_s0440")};

// Every table a statement names after FROM or JOIN, at any depth, each as
// plainTableName gives it.
QStringList tablesReadBy(const QString &sql) {
  const std::vector<OracleToken> tokens = tokenizeOracle(sql, maskOracleStatement(sql));
  QStringList tables;
  std::vector<bool> inFromList{false};  // per bracket depth
  bool expectTable = false;
  for (const OracleToken &t : tokens) {
    if (t.kind == OracleToken::Open || t.kind == OracleToken::Close) {
      if (t.kind == OracleToken::Open) inFromList.push_back(false);
      else if (inFromList.size() > 1) inFromList.pop_back();
      expectTable = false;
    } else if (t.isName("from") || t.isName("join")) {
      inFromList.back() = expectTable = true;
    } else if (t.kind == OracleToken::Comma) {
      expectTable = inFromList.back();
    } else if (t.kind == OracleToken::Name && isOracleKeyword(t.text)) {
      if (!t.isName("as")) inFromList.back() = expectTable = false;
    } else if (expectTable && (t.kind == OracleToken::Name || t.kind == OracleToken::QuotedName)) {
      tables << plainTableName(sql.mid(t.start, t.end - t.start));
      expectTable = false;
    }
  }
  return tables;
}

void addNew(QStringList &to, const QStringList &tables) {
  for (const QString &table : tables)
    if (!table.isEmpty() && !to.contains(table)) to << table;
}

// The active lines of the definitions the manager runs, with their
// parameters.
QString runLinesSql(const QString &repliDefs) {
  return QStringLiteral(
             "select s1710.inhalt, s1710.params \r\nfrom kvd_s1711 s1711, kvd_s1710 s1710 \r\n"
             "where s1711.typ = 3 \r\n  and ") +
         managerDefinitionsCondition(repliDefs) +
         QStringLiteral(" \r\n  and s1711.deleted > -1 \r\n  and s1711.tv_img = 1 \r\n"
                        "  and s1710.s17_sid = s1711.s17_sid \r\n  and s1710.deleted > -1 \r\n"
                        "  and s1710.inaktiv = 0 \r\n");
}

QString blockPlace(const QString &fileName, int block) {
  return QStringLiteral("\r\nDatei: ") + QFileInfo(fileName).fileName() + QStringLiteral(", Block ") +
         QString::number(block);
}

}  // namespace

QString plainTableName(const QString &table) {
  QString name = table;
  name.remove(QLatin1Char('"'));
  return name.section(QLatin1Char('.'), -1).trimmed().toLower();
}

bool isManagerTable(const QString &table) { return installationTables().contains(plainTableName(table)); }

bool isApplicationDataTable(const QString &table) { return applicationDataTables().contains(plainTableName(table)); }

bool isCatalogueTable(const QString &table) {
  static const QSet<QString> schemas = nameSet({"sys", "information_schema", "pg_catalog", "master", "msdb", "tempdb",
                                                "model", "mysql", "performance_schema"});
  static const QSet<QString> names = nameSet({"dictionary", "dict", "dict_columns", "tab", "tabs", "cat", "col",
                                              "cols", "obj", "ind", "seq", "syn", "dbstat", "json_each",
                                              "json_tree", "generate_series", "fts3tokenize", "fts4aux",
                                              "fts5vocab"});
  static const char *const prefixes[] = {"sqlite_", "pragma_", "all_", "dba_", "user_", "cdb_", "sys"};
  QString name = table.trimmed().toLower();
  for (const char *bracket : {"\"", "[", "]"}) name.remove(QLatin1String(bracket));
  if (name.contains(QLatin1Char('@')) || name.contains(QLatin1Char('$'))) return true;
  const QStringList parts = name.split(QLatin1Char('.'));
  for (const QString &part : parts)
    if (schemas.contains(part.trimmed())) return true;
  const QString last = parts.last().trimmed();
  if (names.contains(last)) return true;
  for (const char *prefix : prefixes)
    if (last.startsWith(QLatin1String(prefix))) return true;
  return false;
}

QString managerDefinitionsCondition(const QString &repliDefs) {
  QStringList sids;
  for (const QString &item : repliDefs.split(QLatin1Char(','))) {
    bool number = false;
    const qlonglong sid = item.trimmed().toLongLong(&number);
    if (!number) return QStringLiteral("1 = 0");
    sids << QString::number(sid);
  }
  return QStringLiteral("upper(s1711.suchb) = 'SYNCOMAT' and s1711.sid in (") + sids.join(QLatin1Char(',')) +
         QLatin1Char(')');
}

QStringList definitionLineTables(const QString &lineSql) {
  const QString main = plainTableName(sqlGetFromTable(lineSql, 1, false));
  if (main.isEmpty()) return {};
  // The line's own rows travel under its table, whatever root its tree names.
  QStringList tables{main};
  for (const QString &table : TransReplicaTables(main)) addNew(tables, {plainTableName(table)});
  if (main == QLatin1String("kvd_s1711")) addNew(tables, kDefinitionExtras);
  return tables;
}

TManagerTableGuard::TManagerTableGuard(TnmqCustomConnection *connection, const TImportParticipant &participant)
    : connection_(connection), participant_(participant) {
  if (participant_.Known()) readDefinitions();
}

// Unread definitions name nothing: the installation's tables stay closed.
void TManagerTableGuard::readDefinitions() {
  TempDatasource lines(connection_);
  if (data_request(connection_, lines.get(), runLinesSql(participant_.repliDefs),
                   QStringLiteral("Replikationsdefinitionen")) != 0) {
    readFault_ = QStringLiteral(" Die Replikationsdefinitionen konnten nicht gelesen werden: ") +
                 gloParamStr(QStringLiteral("GloReconcileText"));
    return;
  }
  const bool fromServer = isServerParticipant(participant_.code);
  for (lines->first(); !lines->eof(); lines->next()) {
    const QString sql = lines->asString(QStringLiteral("INHALT"));
    const QStringList tables = definitionLineTables(sql);
    if (lineLeavesSide(lineDirection(lines->asString(QStringLiteral("PARAMS"))), fromServer)) addNew(takes_, tables);
    addNew(replicated_, tables);
    addNew(replicated_, tablesReadBy(sql));
  }
}

QString TManagerTableGuard::Refusal(const QString &fileName, int block, const QString &table) const {
  const QString name = table.trimmed();
  if (isCatalogueTable(table))
    return QStringLiteral("Die Tabelle ") + name +
           QStringLiteral(" gehört zum Katalog der Datenbank. Der Block wird nicht importiert.") +
           blockPlace(fileName, block);
  if (!isManagerTable(table) || takes_.contains(plainTableName(table))) return QString();
  if (!participant_.Known())
    return QStringLiteral("Die Tabelle ") + name +
           QStringLiteral(" gehört zur Verwaltung dieser Installation und wird nur aus dem Eingangsverzeichnis "
                          "eines Teilnehmers übernommen. Der Block wird nicht importiert.") +
           blockPlace(fileName, block);
  return QStringLiteral("Die Tabelle ") + name +
         QStringLiteral(" gehört zur Verwaltung dieser Installation, und keine ihrer Replikationsdefinitionen "
                        "übernimmt sie vom Teilnehmer ") +
         participant_.code.trimmed() + QStringLiteral(". Der Block wird nicht importiert.") + readFault_ +
         blockPlace(fileName, block);
}

bool TManagerTableGuard::MayRead(const QString &table) const {
  const QString name = plainTableName(table);
  if (name.isEmpty() || isCatalogueTable(table) || isManagerTable(name)) return false;
  return !participant_.Known() || replicated_.contains(name);
}
