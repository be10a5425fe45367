// The manager's own tables (participants, definitions, users and profiles,
// the installation, the run protocol, and the SQL parameters that the
// macro language puts into statements) and the rule that keeps transport
// files out of them: a block may fill one only when this installation's
// own replication definitions name that table, so a server that sends its
// definitions on purpose still can. Both import roads ask the same guard.
#pragma once

#include <QString>
#include <QStringList>

class TnmqCustomConnection;

// The table name as it is compared: without quotes and owner prefix
// ("KAVOR.kvd_s50" gives "kvd_s50"), trimmed, in lower case.
QString plainTableName(const QString &table);

// True for kvd_s1722, kvd_s17, kvd_s1710, kvd_s1711, kvd_s50, kvd_S00,
// kvd_S99, kvd_d1722 and kvd_s0010, compared as plainTableName gives them.
bool isManagerTable(const QString &table);

// The tables that the installation's replication definitions name: for
// every active line of a definition of type 3, the first FROM table of its
// SQL and the tables of that table's record tree (TransReplicaTables), each
// as plainTableName gives it. False when the lines cannot be read; tables
// is then empty.
bool tablesNamedByDefinitions(TnmqCustomConnection *connection, QStringList &tables);

// The decision for the blocks of one file. The definitions are read once,
// at the first block over a manager table, so a block of the file cannot
// open the door for a later one.
class TManagerTableGuard {
 public:
  explicit TManagerTableGuard(TnmqCustomConnection *connection) : connection_(connection) {}

  // Empty when block number `block` of the file (1-based) may fill table;
  // otherwise the German refusal naming the file (its name without folder),
  // the block and the table.
  QString Refusal(const QString &fileName, int block, const QString &table);

  // True when a subquery in a block's header may read table: not one of
  // the installation's own tables nor the engine's catalogue.
  bool MayRead(const QString &table) const;

 private:
  TnmqCustomConnection *connection_;
  bool read_ = false;
  QStringList named_;
};
