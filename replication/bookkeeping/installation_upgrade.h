// The installation's database as the program reads and writes it: the
// tables and indexes of the manager's schema (manager/schema, built into
// the program, the one list of them), checked at the program's start and
// made where an installation set up by an earlier version lacks them.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TnmqCustomConnection;

// A table or an index of the schema.
struct TSchemaObject {
  bool isIndex = false;
  QString name;         // as the schema writes it
  QString table;        // a table's own name, an index's table
  QStringList columns;  // upper case: a table's columns, an index's key
  QString statement;    // the schema's "create" statement, without its ";"
  QStringList rows;     // a table's: the schema's "insert into" statements for it
  // "Tabelle kvd_d1722", "Index kvd_d1722_ins_date".
  QString shown() const;
};

// The schema's tables and indexes, in the schema's order (each index after
// its table).
const std::vector<TSchemaObject> &installationSchema();

// What bringing a database up to date found and did.
struct TInstallationUpgrade {
  QStringList made;     // what was made, each as TSchemaObject::shown gives it
  QStringList missing;  // what the database still lacks: objects, or "Spalten A, B der Tabelle T"
  QString reason;       // the database's reason when a statement failed
  // What the data layer's first open of the database in this program
  // rebuilt of what an earlier version stored by functions of its own, and
  // the rows a CHECK now refuses, for the start's protocol, one row each
  // ("Indizes mit LIKE neu aufgebaut: ...", DbStoredAnswers); empty when
  // it had nothing to do.
  QStringList rebuilt;
  // What that rebuild could not do yet ("der Neuaufbau des eindeutigen
  // Index t_u mit LIKE ..."): its tables wait, no row of them is written,
  // while everything else is made and replicates. reason holds the
  // database's words for it too.
  QStringList waiting;
  bool upToDate() const { return missing.isEmpty(); }
};

// Checks every table and index of the schema and makes those the database
// lacks, a table with its rows, all in one transaction (on Oracle, whose
// DDL commits by itself, one by one; what a failure leaves unmade is made
// at the next start). What an earlier version stored by functions of its
// own the data layer's first open rebuilt (DbStoredAnswers, marked by the
// rows of kvd_d1726); where it could not (a unique index whose rows now
// hold equal keys), waiting names it, and what the database lacks is made
// all the same: only the tables of that rebuild wait. A table that
// lacks a column the schema declares is not the program's: then nothing is
// made, and the table's missing columns are named. Another process that
// makes the same objects meanwhile does no harm: what it made counts as
// there.
TInstallationUpgrade upgradeInstallation(TnmqCustomConnection *connection);

// Makes the schema's table (by name, ignoring case) with its rows and indexes where
// the database lacks it; another process may make it meanwhile. False with
// the database's reasons in error.
bool ensureInstallationTable(TnmqCustomConnection *connection, const QString &table, QString &error);
