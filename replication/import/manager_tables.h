// The installation's own tables, in one list: every table of the manager's
// schema and the framework's configuration tables (participants, run
// settings, definitions, users and profiles, roles and rights, parameters,
// layouts and filter definitions, lookup definitions, the catalogue, the
// table cache modes, protocols, number ranges), and beside it the tables
// the framework knows that hold application data. Also the guard that
// keeps transport files out of the installation's own tables and out of
// the engine's catalogue: a block may fill one only where a definition
// this installation runs brings that table from the participant whose
// input folder holds the file. Both import roads ask the same guard.
#pragma once

#include <QString>
#include <QStringList>

#include "replication/rules/replication_direction.h"

class TnmqCustomConnection;

// The table name as it is compared: without quotes and owner prefix
// ("KAVOR.kvd_s50" gives "kvd_s50"), trimmed, in lower case.
QString plainTableName(const QString &table);

// True for a table of the installation's own, compared as plainTableName
// gives it.
bool isManagerTable(const QString &table);

// True for a table that the framework reads but that holds the
// application's data (text blocks, clients and their units, countries).
bool isApplicationDataTable(const QString &table);

// True for a name of the engine's catalogue in either server dialect or
// the embedded engine (sqlite_*, pragma_*, user_tables, all_*, dba_*, v$*,
// sys.*, information_schema.*, ...), a table-valued function of the
// embedded engine, or a name through a database link ("@").
bool isCatalogueTable(const QString &table);

// The condition on kvd_s1711 (alias s1711) that picks the definitions the
// manager runs: marked "SYNCOMAT" and listed in repliDefs, the program
// ini's comma list of SIDs. A list that holds anything but whole numbers
// picks none.
QString managerDefinitionsCondition(const QString &repliDefs);

// The tables whose rows the export of a definition line writes, each as
// plainTableName gives it: the first FROM table of its SQL, the tables of
// that table's record tree (TransReplicaTables) and, for a tree of
// definitions, the filter definitions and descriptions that travel with it.
QStringList definitionLineTables(const QString &lineSql);

// The decision for the blocks of one file. The definitions are read once,
// when the guard is made, so no block of the file can open the door for a
// later one.
class TManagerTableGuard {
 public:
  // Without a known participant no table of the installation's own opens,
  // and nothing is read.
  TManagerTableGuard(TnmqCustomConnection *connection, const TImportParticipant &participant);

  // Empty when block number `block` of the file (1-based) may fill table;
  // otherwise the German refusal naming the table, the file (its name
  // without folder) and the block. A table of the installation's own may
  // be filled only when an active, not deleted line of a definition this
  // installation runs (marked for the manager, listed in RepliDefs, active,
  // not deleted) writes it and its direction brings it from the
  // participant; the catalogue never. When the definitions could not be
  // read, the refusal says so with the database's reason.
  QString Refusal(const QString &fileName, int block, const QString &table) const;

  // True when a subquery in a block's header may read table: neither a
  // table of the installation's own nor the catalogue, and, with a known
  // participant, a table the definitions this installation runs replicate
  // with it (in either direction) or read in their lines. Without one, any
  // other table: a person chose the file.
  bool MayRead(const QString &table) const;

 private:
  void readDefinitions();

  TnmqCustomConnection *connection_;
  TImportParticipant participant_;
  QStringList takes_;       // the installation's tables the participant may fill
  QStringList replicated_;  // tables replicated with the participant or read by the lines
  QString readFault_;       // why the definitions could not be read; empty when they were
};
