// A database an earlier version wrote with functions of its own (a LIKE
// that counted case, Oracle's upper in the engine's stead) is brought up to
// the engine's answers by the first open of the data layer: once, in one
// transaction, marked in kvd_d1726, also where two connections open it
// together; the rows a CHECK now refuses are named, and a unique index
// with equal keys now undoes the step until its rows are mended.
#include "platform/db/sqlite_driver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "platform/db/sqlite_stored_answers.h"
#include "tests/earlier_version_functions.h"

namespace {

const QString kLikeLabel = QStringLiteral("LIKE");
const QString kCaseLabel =
    QStringLiteral("upper, lower, substr, instr, replace, trim, ltrim, rtrim, round oder trunc");

// An earlier version's customer table with an index and a stored column
// by its upper (and a CHECK by its LIKE, which stores nothing), and a
// table whose partial index and CHECK call its LIKE.
const char *const kEarlierSchema =
    "CREATE TABLE kvd_d30 (id INTEGER PRIMARY KEY, name TEXT CHECK (name NOT LIKE '%#%'), "
    "up TEXT GENERATED ALWAYS AS (upper(name)) STORED);"
    "CREATE INDEX kvd_d30_up ON kvd_d30 (upper(name));"
    "CREATE TABLE kvd_d32 (id TEXT PRIMARY KEY, name TEXT CHECK (name NOT LIKE 'verboten%'));"
    "CREATE INDEX kvd_d32_lager ON kvd_d32 (id) WHERE name LIKE 'Lager%';"
    "INSERT INTO kvd_d30 (id, name) VALUES (2, 'Müller 2');"
    "INSERT INTO kvd_d32 (id, name) VALUES ('L2', 'lager 2'), ('V4', 'Verboten 4');";

class SqliteStoredAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("earlier.db")).toUtf8();
  }

  void writeEarlier(const char *script) { ASSERT_EQ(earlier_version::write(path_, script), ""); }

  // Opens a connection of the data layer, its warnings kept.
  void open(SqliteConnection &c) {
    DbConnectParams p;
    p.database = QString::fromUtf8(path_);
    p.warning = [this](const QString &text) { warnings_ << text; };
    ASSERT_TRUE(c.open(p)) << c.lastError().text.toStdString();
  }

  // The values of a query on a connection of the engine's own kind, "|"
  // between them, or its error.
  std::string raw(const char *sql) const {
    sqlite3 *db = nullptr;
    sqlite3_open(path_.constData(), &db);
    sqlite3_stmt *st = nullptr;
    std::string values;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) values = sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      values += (values.empty() ? "" : "|") + std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
  }
  std::string integrity() const { return raw("PRAGMA integrity_check"); }
  // Runs statements on a connection of the engine's own kind.
  void rawRun(const char *sql) const {
    sqlite3 *db = nullptr;
    sqlite3_open(path_.constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
  QByteArray path_;
  QStringList warnings_;
};

QStringList rowsOf(const DbStoredAnswers &a) { return a.rows; }

TEST_F(SqliteStoredAnswers, AnEarlierVersionsDatabaseAnswersAsTheEngineAfterTheFirstOpen) {
  writeEarlier(kEarlierSchema);
  ASSERT_NE(integrity(), "ok");

  SqliteConnection c;
  open(c);
  const DbStoredAnswers answers = c.takeStoredAnswers();
  EXPECT_TRUE(answers.done()) << answers.reason.toStdString();
  // Named again by each look until they are marked named.
  EXPECT_EQ(rowsOf(c.takeStoredAnswers()), rowsOf(answers));
  EXPECT_TRUE(c.markStoredAnswersNamed()) << c.lastError().text.toStdString();
  EXPECT_EQ(rowsOf(answers),
            (QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d32_lager"),
                         QStringLiteral("Zeilen, die eine Prüfung mit LIKE nicht mehr bestehen: kvd_d32 id = 'V4' "
                                        "(name NOT LIKE 'verboten%')"),
                         QStringLiteral("Indizes mit %1 neu aufgebaut: kvd_d30_up; berechnete Spalten mit %1 neu "
                                        "berechnet: kvd_d30")
                             .arg(kCaseLabel)}));
  EXPECT_EQ(warnings_, QStringList());
  // Whole but for the row kept as written, which the engine's CHECK refuses.
  EXPECT_EQ(integrity(), "CHECK constraint failed in kvd_d32");
  EXPECT_EQ(raw("select up from kvd_d30"), "MüLLER 2");
  EXPECT_EQ(raw("select id || ': ' || substr(bez, 1, 35) from kvd_d1726 where id not like 'GEMELDET%' order by id"),
            "FUNKTIONEN: Indizes mit upper, lower, substr, i|LIKE: Indizes mit LIKE neu aufgebaut: kvd|"
            "LIKE:1: Zeilen, die eine Prüfung mit LIKE n");

  // The program writes the rows whose answers changed; the statements'
  // upper stays Oracle's.
  EXPECT_TRUE(c.execute(QStringLiteral("update kvd_d30 set name = 'Müller 3'"))) << c.lastError().text.toStdString();
  EXPECT_TRUE(c.execute(QStringLiteral("delete from kvd_d32 where id = 'L2'"))) << c.lastError().text.toStdString();
  auto st = c.prepare(QStringLiteral("select upper(name) from kvd_d30"));
  ASSERT_TRUE(st && st->execute() && st->next());
  EXPECT_EQ(st->value(0).toText(), QStringLiteral("MÜLLER 3"));
  EXPECT_EQ(integrity(), "CHECK constraint failed in kvd_d32");

  // Done once: neither this connection nor the next one has more to tell.
  EXPECT_EQ(rowsOf(c.takeStoredAnswers()), QStringList());
  SqliteConnection next;
  open(next);
  EXPECT_EQ(rowsOf(next.takeStoredAnswers()), QStringList());
  EXPECT_EQ(raw("select id from kvd_d1726 order by id"), "FUNKTIONEN|GEMELDET FUNKTIONEN|GEMELDET LIKE|GEMELDET LIKE:1|LIKE|LIKE:1");
}

// A write that meets the CHECK the kept row fails names that row.
TEST_F(SqliteStoredAnswers, AWriteTheCheckRefusesNamesTheRowsThatFailIt) {
  writeEarlier(kEarlierSchema);
  SqliteConnection c;
  open(c);
  EXPECT_FALSE(c.execute(QStringLiteral("update kvd_d32 set name = 'Verboten 4' where id = 'V4'")));
  EXPECT_EQ(c.lastError().text.toStdString(),
            "ORA-02290: check constraint (NAME NOT LIKE 'VERBOTEN%') violated - Zeilen der Tabelle kvd_d32, die die "
            "Prüfung nicht bestehen: id = 'V4'");
  // Mended, it names none.
  EXPECT_TRUE(c.execute(QStringLiteral("update kvd_d32 set name = 'Gesperrt 4' where id = 'V4'")));
  EXPECT_FALSE(c.execute(QStringLiteral("update kvd_d32 set name = 'Verboten 5' where id = 'L2'")));
  EXPECT_EQ(c.lastError().text.toStdString(), "ORA-02290: check constraint (NAME NOT LIKE 'VERBOTEN%') violated");
  EXPECT_EQ(integrity(), "ok");
}

// The previous version rebuilt what its LIKE stored and marked it: the
// functions are done alone.
TEST_F(SqliteStoredAnswers, ADatabaseMarkedForLikeGetsTheFunctionsAlone) {
  writeEarlier("CREATE TABLE kvd_d1726 (id VARCHAR2(32) NOT NULL PRIMARY KEY, bez VARCHAR2(2000), ins_date DATE);"
               "INSERT INTO kvd_d1726 VALUES ('LIKE', 'Indizes mit LIKE neu aufgebaut: keine', '2026-12-01 10:00:00');"
               "CREATE TABLE kvd_d33 (id INTEGER PRIMARY KEY, name TEXT);"
               "CREATE INDEX kvd_d33_low ON kvd_d33 (lower(name)) WHERE name LIKE 'x%';"
               "INSERT INTO kvd_d33 (name) VALUES ('xÄRGER'), ('yZ');");
  ASSERT_NE(integrity(), "ok");
  SqliteConnection c;
  open(c);
  EXPECT_EQ(rowsOf(c.takeStoredAnswers()),
            QStringList{QStringLiteral("Indizes mit %1 neu aufgebaut: kvd_d33_low").arg(kCaseLabel)});
  EXPECT_EQ(integrity(), "ok");
  EXPECT_EQ(raw("select id from kvd_d1726 where id not like 'GEMELDET%' order by id"), "FUNKTIONEN|LIKE");
}

// Two connections that open the file at once: one does the step, the
// other finds it done.
TEST_F(SqliteStoredAnswers, TwoConnectionsOpeningTogetherDoItOnce) {
  writeEarlier(kEarlierSchema);
  DbStoredAnswers answers[2];
  std::thread threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = std::thread([&, i] {
      SqliteConnection c;
      DbConnectParams p;
      p.database = QString::fromUtf8(path_);
      if (c.open(p)) {
        answers[i] = c.takeStoredAnswers();
        if (!c.markStoredAnswersNamed()) answers[i].missing << QStringLiteral("mark ") + c.lastError().text;
      } else {
        answers[i].missing << c.lastError().text;
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_TRUE(answers[0].done() && answers[1].done())
      << answers[0].missing.join(QLatin1Char(',')).toStdString() << answers[1].missing.join(QLatin1Char(',')).toStdString();
  // Both may name what one did, none loses it, each marked once.
  EXPECT_EQ(std::max(answers[0].rows.size(), answers[1].rows.size()), 3);
  EXPECT_TRUE(answers[0].rows.isEmpty() || answers[0].rows == answers[1].rows || answers[1].rows.isEmpty());
  EXPECT_EQ(raw("select count(*) from kvd_d1726 where id not like 'GEMELDET%'"), "3");
  EXPECT_EQ(raw("select count(*) from kvd_d1726 where id like 'GEMELDET%'"), "3");
  EXPECT_EQ(integrity(), "CHECK constraint failed in kvd_d32");
}

// A unique index whose keys the engine's LIKE makes equal cannot be
// rebuilt without changing rows: its table's step is undone, said on the
// warning channel, and done at the next open once the rows are mended.
TEST_F(SqliteStoredAnswers, AUniqueIndexWithKeysNowEqualUndoesTheStepUntilMended) {
  writeEarlier("CREATE TABLE t (name TEXT, grp INTEGER);"
               "CREATE UNIQUE INDEX t_u ON t (grp, name LIKE 'a%');"
               "CREATE INDEX t_l ON t (grp) WHERE name LIKE 'a%';"
               "INSERT INTO t VALUES ('a1', 1), ('A1', 1);");
  const std::string before = integrity();
  SqliteConnection c;
  open(c);
  DbStoredAnswers answers = c.takeStoredAnswers();
  EXPECT_EQ(answers.missing,
            QStringList{QStringLiteral("der Neuaufbau des eindeutigen Index t_u mit LIKE (Zeilen mit gleichem Schlüssel)")});
  EXPECT_EQ(answers.reason.toStdString(), "ORA-00001: unique constraint (INDEX 'T_U') violated");
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_NE(warnings_[0].indexOf(QStringLiteral("es fehlen: der Neuaufbau des eindeutigen Index t_u")), -1)
      << warnings_[0].toStdString();
  EXPECT_EQ(integrity(), before);  // nothing rebuilt
  EXPECT_EQ(raw("select count(*) from kvd_d1726"), "0");

  // As the operator mends them in the engine's shell: the unique index
  // dropped, the table's other indexes rebuilt by the engine's LIKE, the
  // rows changed until their keys differ, the index made again.
  rawRun("drop index t_u; reindex t; update t set grp = 2 where rowid = 2; "
         "create unique index t_u on t (grp, name like 'a%')");
  answers = c.takeStoredAnswers();
  EXPECT_TRUE(answers.done()) << answers.reason.toStdString();
  EXPECT_EQ(rowsOf(answers), QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: t_l, t_u")});
  EXPECT_EQ(integrity(), "ok");
}

// A customer table with indexes on upper(name), lower(name), a stored
// upper column with its index and a partial index by LIKE, beside a table
// whose unique index by LIKE now finds equal keys ('Lager 1' and 'lager 2').
const char *const kCustomers =
    "PRAGMA journal_mode = WAL;"
    "CREATE TABLE kvd_d40 (id INTEGER PRIMARY KEY, name TEXT, bem TEXT, betrag INTEGER, "
    "nup TEXT GENERATED ALWAYS AS (upper(name)) STORED);"
    "CREATE INDEX kvd_d40_up ON kvd_d40 (upper(name));"
    "CREATE INDEX kvd_d40_low ON kvd_d40 (lower(name));"
    "CREATE INDEX kvd_d40_nup ON kvd_d40 (nup);"
    "CREATE INDEX kvd_d40_lager ON kvd_d40 (id) WHERE name LIKE 'Lager%';"
    "INSERT INTO kvd_d40 (id, name, betrag) VALUES (1, 'Müller 1', 1), (2, 'MÜLLER 1', 2), (3, 'müller 3', 3), "
    "(4, 'Meier 4', 4), (5, 'lager 5', 5), (7, 'Straße 7', 7);"
    "CREATE TABLE kvd_d42 (nr INTEGER, name TEXT);"
    "CREATE UNIQUE INDEX kvd_d42_u ON kvd_d42 (nr, name LIKE 'lager%');"
    "INSERT INTO kvd_d42 VALUES (1, 'Lager 1'), (1, 'lager 2');";

// The ids of the rows whose name has Oracle's upper value, as the
// connection finds them by its statements (through the index on upper
// where it trusts it), and as the rows hold them (a call no index
// serves). The earlier version's upper made 'Straße' 'STRASSE', Oracle's
// and the engine's keep the ß.
struct LookUp {
  QString found;
  QString held;
};

LookUp lookUp(SqliteConnection &c, const QString &value) {
  LookUp out;
  auto st = c.prepare(QStringLiteral("select id from kvd_d40 where upper(name) = :v order by id"));
  if (st && st->bindValue(QStringLiteral(":v"), DbValue(value)) && st->execute())
    while (st->next()) out.found += st->value(0).toText() + QLatin1Char(' ');
  auto all = c.prepare(QStringLiteral("select id from kvd_d40 where upper(name) || '' = :v order by id"));
  if (all && all->bindValue(QStringLiteral(":v"), DbValue(value)) && all->execute())
    while (all->next()) out.held += all->value(0).toText() + QLatin1Char(' ');
  return out;
}

class StoredAnswersHeldBack : public SqliteStoredAnswers {
 protected:
  // The engine's answers through each index of kvd_d40 and past them agree.
  void expectIndexesAgree() {
    EXPECT_EQ(raw("PRAGMA integrity_check(kvd_d40)"), "ok");
    EXPECT_EQ(raw("select count(*) from kvd_d40 where nup is not upper(name)"), "0");
    for (const char *name : {"Müller 1", "MÜLLER 1.", "müller 3", "lager 5"}) {
      SCOPED_TRACE(name);
      const std::string v = QString::fromUtf8(name).replace(QLatin1Char('\''), QStringLiteral("''")).toStdString();
      const auto ids = [&](const std::string &from, const std::string &where) {
        return raw(("select coalesce(group_concat(id), '') from (select id from kvd_d40 " + from + " where " + where +
                    " order by id)")
                       .c_str());
      };
      const std::pair<const char *, std::string> looks[] = {
          {"kvd_d40_up", "upper(name) = upper('" + v + "')"},
          {"kvd_d40_low", "lower(name) = lower('" + v + "')"},
          {"kvd_d40_nup", "nup = upper('" + v + "')"},
      };
      for (const auto &[index, where] : looks)
        EXPECT_EQ(ids(std::string("indexed by ") + index, where), ids("not indexed", where)) << where;
    }
  }

  // Each write to kvd_d40 goes in; the indexes agree and the statements'
  // look-ups find what the rows hold after each.
  void expectWritesKeepIndexesWhole(SqliteConnection &c) {
    const char *const writes[] = {
        "update kvd_d40 set name = name || '.'",
        "update kvd_d40 set bem = bem || '.', betrag = betrag + 1",
        "update kvd_d40 set bem = 'x' where upper(name) = 'MÜLLER 1.'",
        "insert into kvd_d40 (id, name) values (6, 'Müller 1.')",
        "delete from kvd_d40 where id = 2",
    };
    for (const char *write : writes) {
      SCOPED_TRACE(write);
      EXPECT_TRUE(c.execute(QString::fromUtf8(write))) << c.lastError().text.toStdString();
      expectIndexesAgree();
      for (const char *value : {"MÜLLER 1.", "MÜLLER 3.", "LAGER 5.", "STRAßE 7."}) {
        const LookUp l = lookUp(c, QString::fromUtf8(value));
        EXPECT_EQ(l.found, l.held) << value;
        EXPECT_FALSE(l.held.isEmpty()) << value;
      }
    }
  }
};

// kvd_d42's unique index refuses: its table is held back, the customer
// table is rebuilt all the same and written whole; kvd_d42 is written by
// nothing of the data layer until its rows are mended.
TEST_F(StoredAnswersHeldBack, AUniqueIndexThatRefusesHoldsBackItsOwnTableOnly) {
  writeEarlier(kCustomers);
  const std::string before = raw("PRAGMA integrity_check(kvd_d42)");
  SqliteConnection c;
  open(c);
  const DbStoredAnswers answers = c.takeStoredAnswers();
  EXPECT_TRUE(c.markStoredAnswersNamed()) << c.lastError().text.toStdString();
  EXPECT_EQ(answers.missing, QStringList{QStringLiteral(
                                 "der Neuaufbau des eindeutigen Index kvd_d42_u mit LIKE (Zeilen mit gleichem Schlüssel)")});
  EXPECT_EQ(rowsOf(answers),
            (QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d40_lager"),
                         QStringLiteral("Indizes mit %1 neu aufgebaut: kvd_d40_up, kvd_d40_low, kvd_d40_nup, "
                                        "kvd_d40_lager; berechnete Spalten mit %1 neu berechnet: kvd_d40")
                             .arg(kCaseLabel)}));
  EXPECT_EQ(raw("select id from kvd_d1726 where id not like 'GEMELDET%' order by id"), "FUNKTIONEN|LIKE KVD_D40");
  expectWritesKeepIndexesWhole(c);

  for (const char *write : {"insert into kvd_d42 values (2, 'Lager 3')", "update kvd_d42 set nr = 3",
                            "delete from kvd_d42 where nr = 1"}) {
    SCOPED_TRACE(write);
    EXPECT_FALSE(c.execute(QString::fromUtf8(write)));
    EXPECT_EQ(c.lastError().text.toStdString(),
              "ORA-01031: Die Tabelle kvd_d42 wird nicht geschrieben, bis ihre Indizes neu aufgebaut sind, die eine "
              "frühere Version schrieb (siehe docs/installation-over-the-years.md, \"A table whose rebuild waits\")");
  }
  EXPECT_EQ(raw("PRAGMA integrity_check(kvd_d42)"), before);
  EXPECT_EQ(raw("select count(*) from kvd_d42"), "2");

  // Mended in the engine's shell, the next open rebuilds kvd_d42 alone.
  rawRun("drop index kvd_d42_u; update kvd_d42 set nr = 2 where name = 'lager 2'; "
         "create unique index kvd_d42_u on kvd_d42 (nr, name like 'lager%')");
  SqliteConnection next;
  open(next);
  EXPECT_EQ(rowsOf(next.takeStoredAnswers()), QStringList{QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d42_u")});
  EXPECT_TRUE(next.execute(QStringLiteral("insert into kvd_d42 values (3, 'Lager 3')"))) << next.lastError().text.toStdString();
  EXPECT_EQ(integrity(), "ok");
}

// A tool holds the write lock past the wait: nothing is rebuilt, no table
// whose indexes an earlier version wrote is written, and the look-ups
// read past the index on upper that the engine's keys would miss in. The
// next try, the lock free, does what it can.
TEST_F(StoredAnswersHeldBack, ALockHeldPastTheWaitWritesNothingTheStepHasNotMadeWhole) {
  writeEarlier(kCustomers);
  const std::string before = raw("PRAGMA integrity_check");
  sqlite3 *tool = nullptr;
  ASSERT_EQ(sqlite3_open(path_.constData(), &tool), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(tool, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  SqliteConnection c;
  DbConnectParams p;
  p.database = QString::fromUtf8(path_);
  p.busyTimeoutMs = 200;
  p.warning = [this](const QString &text) { warnings_ << text; };
  ASSERT_TRUE(c.open(p)) << c.lastError().text.toStdString();
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_NE(warnings_[0].indexOf(QStringLiteral("es fehlen: der Neuaufbau der Indizes mit LIKE")), -1)
      << warnings_[0].toStdString();
  for (const char *write : {"update kvd_d40 set name = name || '.'", "update kvd_d40 set bem = 'x'",
                            "insert into kvd_d40 (id, name) values (6, 'x')", "delete from kvd_d42"}) {
    SCOPED_TRACE(write);
    EXPECT_FALSE(c.execute(QString::fromUtf8(write)));
    EXPECT_NE(c.lastError().text.indexOf(QStringLiteral("wird nicht geschrieben")), -1) << c.lastError().text.toStdString();
  }
  for (const char *value : {"MÜLLER 1", "MÜLLER 3", "LAGER 5", "STRAßE 7"}) {
    const LookUp l = lookUp(c, QString::fromUtf8(value));
    EXPECT_EQ(l.found, l.held) << value;
    EXPECT_FALSE(l.held.isEmpty()) << value;
  }
  ASSERT_EQ(sqlite3_exec(tool, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(tool);
  EXPECT_EQ(raw("PRAGMA integrity_check"), before);

  c.takeStoredAnswers();  // the start's look, which tries again
  EXPECT_EQ(c.takeStoredAnswers().missing,
            QStringList{QStringLiteral("der Neuaufbau des eindeutigen Index kvd_d42_u mit LIKE (Zeilen mit gleichem Schlüssel)")});
  expectWritesKeepIndexesWhole(c);
}

// A CHECK calling both LIKE and upper names each row it no longer passes
// once: under LIKE where Oracle's upper would refuse it as well, under the
// functions where Oracle's upper let it in.
TEST_F(SqliteStoredAnswers, ARowACheckNoLongerPassesIsNamedOnceUnderTheFunctionThatFailsIt) {
  writeEarlier("CREATE TABLE kvd_d34 (id TEXT PRIMARY KEY, name TEXT, "
               "CHECK (name NOT LIKE 'verboten%' AND upper(name) <> 'äRGER'));"
               "INSERT INTO kvd_d34 VALUES ('V4', 'Verboten 4'), ('A5', 'ärger'), ('G6', 'Gut 6');");
  SqliteConnection c;
  open(c);
  const QString check = QStringLiteral("name NOT LIKE 'verboten%' AND upper(name) <> 'äRGER'");
  EXPECT_EQ(rowsOf(c.takeStoredAnswers()),
            (QStringList{QStringLiteral("Zeilen, die eine Prüfung mit LIKE nicht mehr bestehen: kvd_d34 id = 'V4' (%1)")
                             .arg(check),
                         QStringLiteral("Zeilen, die eine Prüfung mit %1 nicht mehr bestehen: kvd_d34 id = 'A5' (%2)")
                             .arg(kCaseLabel, check)}));
}

// A stored or virtual column by the earlier upper is found however its
// definition is written: comments where the engine allows blanks, quotes
// and parentheses in names, texts and comments. A virtual one's index
// would stay as the earlier version wrote it.
TEST_F(SqliteStoredAnswers, AGeneratedColumnIsFoundHoweverItsDefinitionIsWritten) {
  const char *const columns[] = {
      "up TEXT GENERATED ALWAYS AS(upper(name)) STORED",
      "up TEXT as\n\t((upper(name) || ')''(')) stored",
      "\"x as (\" TEXT, [as] TEXT, up TEXT AS (upper(name)) STORED",
      "up TEXT GENERATED ALWAYS AS/**/(upper(name)) STORED",
      "up TEXT AS -- Großschrift (\n (upper(name)) STORED",
      "up TEXT AS ( /* ) */ upper(name)) STORED",
      "x TEXT, -- it's\n up TEXT AS (upper(name)) STORED, y TEXT DEFAULT 'z'",
      "x TEXT, /* [ \" */ up TEXT AS (upper(name)) STORED, y TEXT DEFAULT ']\"'",
      "up TEXT AS /* Großschrift */ (upper(name)), i TEXT, CHECK (i IS NULL)",
      "up TEXT AS (upper/* Großschrift */(name)) STORED",
      "up TEXT AS (upper -- Großschrift\n (name)) STORED",
  };
  for (const char *column : columns) {
    SCOPED_TRACE(column);
    QTemporaryDir dir;
    path_ = dir.filePath(QStringLiteral("earlier.db")).toUtf8();
    const std::string script = std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, ") + column +
                               ");CREATE INDEX t_up ON t (up);INSERT INTO t (id, name) VALUES (1, 'Müller');";
    writeEarlier(script.c_str());
    SqliteConnection c;
    open(c);
    EXPECT_TRUE(c.takeStoredAnswers().done());
    EXPECT_EQ(raw("select substr(up, 1, 6) from t"), "MüLLER");
    EXPECT_EQ(integrity(), "ok");
  }
}

// A long list of rebuilt indexes beside the rows a CHECK no longer passes:
// each text is named whole, however long, one line each.
TEST_F(SqliteStoredAnswers, EveryTextIsNamedWholeHoweverLong) {
  std::string script = "CREATE TABLE kvd_d34 (id TEXT PRIMARY KEY, name TEXT CHECK (name NOT LIKE 'verboten%'));";
  for (int i = 0; i < 100; ++i)
    script += "CREATE INDEX kvd_d34_lager_index_" + std::to_string(i) + " ON kvd_d34 (id) WHERE name LIKE 'Lager" +
              std::to_string(i) + "%';";
  for (int i = 0; i < 20; ++i)
    script += "INSERT INTO kvd_d34 VALUES ('VERBOTENE_ZEILE_" + std::to_string(1000 + i) + "', 'Verboten " +
              std::to_string(i) + "');";
  writeEarlier(script.c_str());
  SqliteConnection c;
  open(c);
  const QStringList rows = c.takeStoredAnswers().rows;
  ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Indizes mit LIKE neu aufgebaut: kvd_d34_lager_index_0, ")));
  EXPECT_TRUE(rows[0].endsWith(QStringLiteral(", kvd_d34_lager_index_99"))) << rows[0].right(60).toStdString();
  EXPECT_GT(rows[0].size(), 2000);
  for (int i = 0; i < 20; ++i)
    EXPECT_NE(rows[1].indexOf(QStringLiteral("kvd_d34 id = 'VERBOTENE_ZEILE_%1' (name NOT LIKE 'verboten%')").arg(1000 + i)),
              -1)
        << i;
  EXPECT_TRUE(c.markStoredAnswersNamed()) << c.lastError().text.toStdString();
  EXPECT_EQ(c.takeStoredAnswers().rows, QStringList());
}

// A table with a stored upper column whose unique index by LIKE refuses:
// the refusal is LIKE's, named once.
TEST_F(SqliteStoredAnswers, AUniqueIndexByLikeInATableWithAStoredUpperIsNamedOnceUnderLike) {
  writeEarlier("CREATE TABLE kvd_d42 (nr INTEGER, name TEXT, nup TEXT GENERATED ALWAYS AS (upper(name)) STORED);"
               "CREATE UNIQUE INDEX kvd_d42_u ON kvd_d42 (nr, name LIKE 'lager%');"
               "INSERT INTO kvd_d42 (nr, name) VALUES (1, 'Lager 1'), (1, 'lager 2');");
  SqliteConnection c;
  open(c);
  const DbStoredAnswers answers = c.takeStoredAnswers();
  EXPECT_EQ(answers.missing, QStringList{QStringLiteral(
                                 "der Neuaufbau des eindeutigen Index kvd_d42_u mit LIKE (Zeilen mit gleichem Schlüssel)")});
  EXPECT_EQ(answers.reason.toStdString(), "ORA-00001: unique constraint (INDEX 'KVD_D42_U') violated");
  EXPECT_EQ(warnings_.size(), 1);
  EXPECT_EQ(sqliteTablesAwaitingStep(c.handle()), QSet<QString>{QStringLiteral("kvd_d42")});
}

}  // namespace
