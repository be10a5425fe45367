// The application's schema on the embedded engine's connections: LIKE in a
// view, a trigger, a CHECK constraint, a partial index, an expression index
// and a generated column runs as the engine itself runs it, read and
// written on the application's connection and under an import's limits,
// while the statements' own LIKE stays case-sensitive; and the registered
// functions a schema may call run in its indexes and views.
#include "platform/db/sqlite_driver.h"
#include "platform/db/sqlite_stored_rebuild.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/earlier_version_functions.h"

namespace {

// The schema as the sqlite3 shell makes it: through the C API, trusting it.
const char *const kShellSchema =
    "CREATE TABLE kvd_s01 (id INTEGER PRIMARY KEY, name TEXT NOT NULL CHECK (name NOT LIKE '%;%'),"
    " lager INTEGER GENERATED ALWAYS AS (name LIKE 'lager%') VIRTUAL);"
    "CREATE INDEX kvd_s01_lager ON kvd_s01 (name) WHERE name LIKE 'Lager%';"
    "CREATE INDEX kvd_s01_l ON kvd_s01 (name LIKE 'l%');"
    "CREATE VIEW kvd_v01 AS SELECT id, name FROM kvd_s01 WHERE name LIKE 'lager%';"
    "CREATE TABLE kvd_log (name TEXT);"
    "CREATE TRIGGER kvd_s01_log AFTER INSERT ON kvd_s01 WHEN new.name LIKE 'LAGER%'"
    " BEGIN INSERT INTO kvd_log VALUES (new.name); END;";

class SqliteSchemaFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("schema.db")).toUtf8();
    sqlite3 *raw = openRaw();
    ASSERT_EQ(sqlite3_exec(raw, kShellSchema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    DbConnectParams p;
    p.database = QString::fromUtf8(path_);
    ASSERT_TRUE(db_.open(p)) << db_.lastError().text.toStdString();
  }

  sqlite3 *openRaw() const {
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open(path_.constData(), &raw), SQLITE_OK);
    return raw;
  }

  // The first value of a query on a connection of the shell's kind.
  std::string rawFirst(const char *sql) const {
    sqlite3 *raw = openRaw();
    sqlite3_stmt *st = nullptr;
    std::string value = "<fehlt>";
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    else
      value = sqlite3_errmsg(raw);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return value;
  }

  // The engine's own check of every table and index, on a connection.
  static std::string integrity(sqlite3 *db) {
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void *out, int, char **values, char **) {
          *static_cast<std::string *>(out) += values[0] ? values[0] : "NULL";
          return 0;
        },
        &result, nullptr);
    return result;
  }

  void run(const QString &sql) { ASSERT_TRUE(db_.execute(sql)) << sql.toStdString() << ": " << error(); }

  QString first(const QString &sql) {
    auto st = db_.prepare(sql);
    if (!st || !st->execute() || !st->next()) return QStringLiteral("<fehlt> ") + db_.lastError().text;
    return st->value(0).toText();
  }

  void insertName(const QString &name) {
    auto st = db_.prepare(QStringLiteral("insert into kvd_s01 (name) values (:name)"));
    ASSERT_TRUE(st) << error();
    st->bindValue(QStringLiteral(":name"), DbValue(name));
    ASSERT_TRUE(st->execute()) << name.toStdString() << ": " << st->lastError().text.toStdString();
  }

  std::string error() const { return db_.lastError().text.toStdString(); }

  QTemporaryDir dir_;
  QByteArray path_;
  SqliteConnection db_;
};

// Written on the application's connection, each object answers as the
// engine's LIKE (without case) decides, there and on the shell's kind of
// connection, whose indexes stay whole; the statements' LIKE compares case.
TEST_F(SqliteSchemaFunctions, SchemaLikeRunsAsTheEngineRunsItOnTheApplicationsConnection) {
  for (const char *name : {"Lager Nord", "lager Süd", "Büro", "Lagerhalle"}) insertName(QString::fromUtf8(name));
  EXPECT_FALSE(db_.execute(QStringLiteral("insert into kvd_s01 (name) values ('Lager;1')")));
  EXPECT_NE(error().find("ORA-02290"), std::string::npos) << error();
  run(QStringLiteral("update kvd_s01 set name = 'Lager Ost' where name = 'Büro'"));
  run(QStringLiteral("delete from kvd_s01 where name = 'Lagerhalle'"));

  const struct {
    const char *what;
    const char *sql;
    const char *value;
  } reads[] = {
      {"view", "select count(*) from kvd_v01", "3"},
      {"trigger", "select count(*) from kvd_log", "3"},
      {"generated column", "select sum(lager) from kvd_s01", "3"},
      {"CHECK constraint", "select count(*) from kvd_s01 where name like '%;%'", "0"},
      {"the statement's own LIKE, with case", "select count(*) from kvd_s01 where name like 'Lager%'", "2"},
      {"the statement's own NOT LIKE, over the view", "select count(*) from kvd_v01 where name not like 'L%'", "1"},
  };
  for (const auto &r : reads) EXPECT_EQ(first(QString::fromUtf8(r.sql)), QLatin1String(r.value)) << r.what;
  {
    auto bound = db_.prepare(QStringLiteral("select count(*) from kvd_s01 where name like :p"));
    ASSERT_TRUE(bound) << error();
    bound->bindValue(QStringLiteral(":p"), DbValue(QStringLiteral("lager%")));
    ASSERT_TRUE(bound->execute() && bound->next()) << bound->lastError().text.toStdString();
    EXPECT_EQ(bound->value(0).toText(), QStringLiteral("1"));
  }
  EXPECT_EQ(rawFirst("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(rawFirst("select count(*) from kvd_s01 indexed by kvd_s01_lager where name like 'Lager%'"), "3");
  EXPECT_EQ(rawFirst("select count(*) from kvd_s01 indexed by kvd_s01_l where (name like 'l%') = 1"), "3");

  // The shell's connection writes, the application's reads again.
  sqlite3 *raw = openRaw();
  ASSERT_EQ(sqlite3_exec(raw, "insert into kvd_s01 (name) values ('LAGER West')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_v01")), QStringLiteral("4"));
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_log")), QStringLiteral("4"));
}

// The statements' LIKE answers as the engine's case-sensitive LIKE in
// every spelling: brackets and GLOB's wildcards in the pattern, an escape
// character, a pattern that is a column or an expression, LIKE in a
// subquery, a CASE and NOT LIKE, a bound pattern bound again.
TEST_F(SqliteSchemaFunctions, StatementLikeAnswersAsTheEnginesCaseSensitiveLike) {
  // The engine's case-sensitive LIKE over the same names in a plain table.
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  sqlite3_exec(raw, "PRAGMA case_sensitive_like=ON; create table kvd_s01 (id integer primary key, name text)", nullptr,
               nullptr, nullptr);
  for (const char *name : {"Lager Nord", "lager Süd", "Büro", "Lagerhalle", "[x]*?", "50%", "a_b", "LAGER", "^a",
                           "L%", "l%"}) {
    insertName(QString::fromUtf8(name));
    sqlite3_exec(raw, (std::string("insert into kvd_s01 (name) values ('") + name + "')").c_str(), nullptr, nullptr,
                 nullptr);
  }
  const auto rawCount = [&](const char *sql) {
    sqlite3_stmt *st = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    else
      value = sqlite3_errmsg(raw);
    sqlite3_finalize(st);
    return value;
  };
  const char *const statements[] = {
      "select count(*) from kvd_s01 where name like '[x]%'",
      "select count(*) from kvd_s01 where name like '%*?'",
      "select count(*) from kvd_s01 where name like '^%'",
      "select count(*) from kvd_s01 where name like '%]%'",
      "select count(*) from kvd_s01 where name like 'a!_b' escape '!'",
      "select count(*) from kvd_s01 where name like '50!%' escape '!'",
      "select count(*) from kvd_s01 where name like '_a%' escape '_'",
      "select count(*) from kvd_s01 where name like 'L%%' escape '%'",
      "select count(*) from kvd_s01 where name like 'l%ü%'",
      "select count(*) from kvd_s01 where name not like 'L%'",
      "select count(*) from kvd_s01 where id in (select id from kvd_s01 where name like 'lager%')",
      "select sum(case when name like 'Lager%' then 1 else 0 end) from kvd_s01",
      "select count(*) from kvd_s01 a where 'Lager Nord' like a.name",
      "select count(*) from kvd_s01 a where 'lager' like a.name || '%'",
      "select count(*) from kvd_s01 where name like 'La' || 'ger%'",
      "select count(*) from kvd_s01 where upper(name) like 'LAGER%'",
      "select count(*) from kvd_s01 where not (name like 'lager%')",
  };
  for (const char *sql : statements)
    EXPECT_EQ(first(QString::fromUtf8(sql)).toStdString(), rawCount(sql)) << sql;
  sqlite3_close(raw);

  // One prepared statement, its pattern bound to one value after another.
  auto bound = db_.prepare(QStringLiteral("select count(*) from kvd_s01 where name like :p escape '!'"));
  ASSERT_TRUE(bound) << error();
  const struct {
    const char *pattern;
    const char *count;
  } binds[] = {{"lager%", "1"}, {"L%", "4"}, {"[x]*?", "1"}, {"L!%", "1"}, {"%!_%", "1"}, {"", "0"}, {"_%", "11"}};
  for (const auto &b : binds) {
    ASSERT_TRUE(bound->bindValue(QStringLiteral(":p"), DbValue(QString::fromUtf8(b.pattern))));
    ASSERT_TRUE(bound->execute() && bound->next()) << bound->lastError().text.toStdString();
    EXPECT_EQ(bound->value(0).toText().toStdString(), b.count) << b.pattern;
  }
}

// LIKE spelled as the function like(pattern, text) in a statement compares
// case-sensitively as the operator does.
TEST_F(SqliteSchemaFunctions, StatementLikeAsAFunctionComparesCase) {
  for (const char *name : {"Lager Nord", "lager Süd", "LAGER"}) insertName(QString::fromUtf8(name));
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_s01 where like('Lager%', name)")), QStringLiteral("1"));
}

// Under an import's limits the write table's CHECK constraint, indexes and
// generated column run their LIKE as well, and so does a view that calls it.
TEST_F(SqliteSchemaFunctions, SchemaLikeOfTheWriteTableRunsUnderLimits) {
  insertName(QStringLiteral("Büro"));
  DbUntrustedLimits limits;
  limits.readTables = {QStringLiteral("kvd_s01"), QStringLiteral("kvd_v01")};
  limits.writeTable = QStringLiteral("kvd_s01");
  limits.write = DbUntrustedLimits::Write::Update;
  limits.textLimitBytes = 32767;
  limits.timeoutMs = 5000;
  {
    DbUntrustedScope scope(db_, limits);
    run(QStringLiteral("update kvd_s01 set name = 'Lager Ost' where name like 'B%'"));
    EXPECT_FALSE(db_.execute(QStringLiteral("update kvd_s01 set name = 'Lager;Ost' where name like 'L%'")));
    EXPECT_NE(error().find("ORA-02290"), std::string::npos) << error();
    EXPECT_EQ(first(QStringLiteral("select name from kvd_v01")).toStdString(), "Lager Ost");
  }
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_v01")), QStringLiteral("1"));
  EXPECT_EQ(first(QStringLiteral("select sum(lager) from kvd_s01")), QStringLiteral("1"));
  EXPECT_EQ(rawFirst("PRAGMA integrity_check"), "ok");
}

// The test's database written with a LIKE that counted case.
void writeWithCaseCountingLike(sqlite3 *raw, const char *sql) {
  earlier_version::registerLike(raw);
  ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// What LIKE stored rebuilt as the first open of a database does it.
int rebuildLike(SqliteConnection &db, QStringList &indexes, QStringList &tables, QStringList &refused,
                QStringList &refusals) {
  SqliteStoredRebuild rebuilt;
  QString message;
  const int rc = rebuildStoredAnswers(
      db.handle(), QRegularExpression(QStringLiteral("\\blike\\b"), QRegularExpression::CaseInsensitiveOption),
      rebuilt, &message);
  indexes = rebuilt.indexes;
  tables = rebuilt.tables;
  refused = rebuilt.refused;
  refusals = rebuilt.refusals;
  return rc;
}

// What a LIKE that counted case stored (an earlier version's) is rebuilt
// inside the caller's transaction: the indexes that call LIKE or stand on
// a table with LIKE in a generated column, and a stored generated column,
// whose rows are written again without firing their triggers, which stay,
// and without judging their CHECK constraints again: 'X1' passed its
// constraint when written and stays.
TEST_F(SqliteSchemaFunctions, WhatACaseCountingLikeStoredIsRebuilt) {
  writeWithCaseCountingLike(openRaw(),
                         "CREATE TABLE kvd_s02 (id INTEGER PRIMARY KEY, name TEXT,"
                         " lager INTEGER GENERATED ALWAYS AS (name LIKE 'lager%') STORED);"
                         "CREATE INDEX kvd_s02_lager ON kvd_s02 (id) WHERE name LIKE 'Lager%';"
                         "CREATE INDEX kvd_s02_g ON kvd_s02 (lager);"
                         "CREATE INDEX kvd_s02_name ON kvd_s02 (name);"
                         "CREATE TABLE kvd_s03 (id INTEGER PRIMARY KEY, name TEXT CHECK (name NOT LIKE '%;%'));"
                         "CREATE INDEX kvd_s03_name ON kvd_s03 (name);"
                         "CREATE TABLE kvd_fired (n INTEGER);"
                         "CREATE TRIGGER kvd_s02_u AFTER UPDATE ON kvd_s02 BEGIN INSERT INTO kvd_fired VALUES (1); END;"
                         "INSERT INTO kvd_s02 (name) VALUES ('Lager 1'), ('lager 2'), ('LAGER 3'), ('Büro');"
                         "INSERT INTO kvd_s01 (name) VALUES ('lager 4');"
                         "CREATE TABLE kvd_s04 (name TEXT CHECK (name NOT LIKE 'x%'),"
                         " g INTEGER GENERATED ALWAYS AS (name LIKE 'a%') STORED);"
                         "INSERT INTO kvd_s04 (name) VALUES ('X1'), ('A1');");
  ASSERT_NE(rawFirst("PRAGMA integrity_check"), "ok");

  ASSERT_TRUE(db_.beginTransaction()) << error();
  QStringList indexes, tables, refused, refusals;
  ASSERT_EQ(rebuildLike(db_, indexes, tables, refused, refusals), SQLITE_OK) << refusals.join(QLatin1Char(';')).toStdString();
  ASSERT_TRUE(db_.commit()) << error();
  EXPECT_EQ(indexes.join(QLatin1Char(',')), QStringLiteral("kvd_s01_lager,kvd_s01_l,kvd_s02_lager,kvd_s02_g,kvd_s02_name"));
  EXPECT_EQ(tables, (QStringList{QStringLiteral("kvd_s02"), QStringLiteral("kvd_s04")}));
  EXPECT_EQ(refused, QStringList());
  // Sound but for the row kept as written.
  EXPECT_EQ(rawFirst("select group_concat(integrity_check, '|') from pragma_integrity_check"),
            "CHECK constraint failed in kvd_s04");
  EXPECT_EQ(rawFirst("select sum(lager) from kvd_s02"), "3");
  EXPECT_EQ(rawFirst("select count(*) from kvd_fired"), "0");
  EXPECT_EQ(rawFirst("select count(*) from sqlite_master where type = 'trigger'"), "2");
  run(QStringLiteral("update kvd_s02 set name = 'Halle' where name = 'lager 2'"));
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_fired")), QStringLiteral("1"));
  EXPECT_EQ(rawFirst("select group_concat(name || '=' || g) from kvd_s04"), "X1=0,A1=1");
  // New rows are judged again.
  EXPECT_FALSE(db_.execute(QStringLiteral("insert into kvd_s04 (name) values ('x2')")));
  EXPECT_NE(error().find("ORA-02290"), std::string::npos) << error();
}

// A unique index whose keys the engine's LIKE makes equal cannot be
// rebuilt without changing rows: it is named, with the engine's reason,
// its table is held back whole, and every other table is rebuilt all the
// same; the caller's rollback keeps the rows.
TEST_F(SqliteSchemaFunctions, AUniqueIndexWithKeysNowEqualIsNamed) {
  writeWithCaseCountingLike(openRaw(),
                            "CREATE TABLE t (name TEXT, grp INTEGER);"
                            "CREATE UNIQUE INDEX t_u ON t (grp, name LIKE 'a%');"
                            "CREATE INDEX t_l ON t (grp) WHERE name LIKE 'a%';"
                            "CREATE UNIQUE INDEX t_v ON t (name LIKE 'a%', grp);"
                            "INSERT INTO t VALUES ('a1', 1), ('A1', 1), ('b1', 2);");

  ASSERT_TRUE(db_.beginTransaction()) << error();
  QStringList indexes, tables, refused, refusals;
  EXPECT_EQ(rebuildLike(db_, indexes, tables, refused, refusals), SQLITE_OK);
  EXPECT_EQ(refused, (QStringList{QStringLiteral("t_u"), QStringLiteral("t_v")}));
  EXPECT_EQ(indexes.join(QLatin1Char(',')), QStringLiteral("kvd_s01_lager,kvd_s01_l"));
  EXPECT_EQ(refusals.join(QLatin1Char(';')).toStdString(),
            "UNIQUE constraint failed: index 't_u';UNIQUE constraint failed: index 't_v'");
  ASSERT_TRUE(db_.rollback()) << error();
  EXPECT_EQ(rawFirst("select count(*) from t"), "3");
}

// The registered functions that depend on their arguments alone may stand
// in an expression index and a generated column, made on the application's
// connection and written on another one; what tells of the session may not
// stand in a view.
TEST_F(SqliteSchemaFunctions, RegisteredPureFunctionsRunInTheSchema) {
  const char *const expressions[] = {
      "nvl(name, '-')",           "nvl2(name, 1, 0)",        "decode(name, 'a', 1, 2)",
      "greatest(name, 'b')",      "least(name, 'b')",        "upper(name)",
      "lower(name)",              "instr(name, 'a')",        "lpad(name, 5, '*')",
      "rpad(name, 5, '*')",       "substr(name, 2, 3)",      "replace(name, 'a', 'b')",
      "trim(name)",               "ltrim(name, 'L')",        "rtrim(name, 'd')",
      "to_number(length(name))",  "to_char(id)",             "trunc(id)",
      "round(id, 1)",             "rawtohex(id)",          "dbms_lob_substr(name, 2, 1)",
      "to_date('01.02.2024', 'DD.MM.YYYY')",
  };
  int k = 0;
  for (const char *e : expressions) {
    SCOPED_TRACE(e);
    const QString n = QString::number(++k);
    run(QStringLiteral("create index kvd_s01_f%1 on kvd_s01 (%2)").arg(n, QLatin1String(e)));
    run(QStringLiteral("create table kvd_g%1 (name text, id integer, g generated always as (%2))").arg(n, QLatin1String(e)));
  }
  SqliteConnection other;
  DbConnectParams p;
  p.database = QString::fromUtf8(path_);
  ASSERT_TRUE(other.open(p)) << other.lastError().text.toStdString();
  for (int i = 1; i <= k; ++i) {
    SCOPED_TRACE(expressions[i - 1]);
    EXPECT_TRUE(other.execute(QStringLiteral("insert into kvd_g%1 (name, id) values ('Lager', 7)").arg(i)))
        << other.lastError().text.toStdString();
  }
  EXPECT_TRUE(other.execute(QStringLiteral("insert into kvd_s01 (name) values ('Lager Süd')")))
      << other.lastError().text.toStdString();
  run(QStringLiteral("create view kvd_v02 as select sysdate as jetzt, sys_guid() as g from kvd_s01"));
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_v02")), QStringLiteral("1"));
  run(QStringLiteral("create view kvd_v03 as select userenv('SESSIONID') as s from kvd_s01"));
  EXPECT_FALSE(other.execute(QStringLiteral("select s from kvd_v03")));
  EXPECT_NE(other.lastError().text.indexOf(QStringLiteral("unsafe use")), -1) << other.lastError().text.toStdString();
  EXPECT_EQ(integrity(other.handle()), "ok");
}

}  // namespace

namespace {

// Texts, LIKE patterns and escape characters that GLOB reads in its own way.
const char *const kAwkwardNames[] = {"Lager Nord", "lager Süd", "Büro", "[x]*?", "50%", "a_b", "a]b", "^a", "a[b",
                                   "L%",         "l%",        "ü_",   "a*b",   "a?b", "a\\b", "x!y", "a-c", "äÄ"};

// The answer of the engine's case-sensitive LIKE over kAwkwardNames.
class CaseSensitiveLikeOracle {
 public:
  CaseSensitiveLikeOracle() {
    sqlite3_open(":memory:", &raw_);
    sqlite3_exec(raw_, "PRAGMA case_sensitive_like=ON; create table kvd_s01 (id integer primary key, name text)",
                 nullptr, nullptr, nullptr);
    for (const char *name : kAwkwardNames) {
      sqlite3_stmt *st = nullptr;
      sqlite3_prepare_v2(raw_, "insert into kvd_s01 (name) values (?)", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_finalize(st);
    }
  }
  ~CaseSensitiveLikeOracle() { sqlite3_close(raw_); }
  // The first value of sql with texts bound to ?1, ?2, ...
  std::string first(const char *sql, std::initializer_list<const char *> values = {}) const {
    sqlite3_stmt *st = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(raw_, sql, -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(raw_);
    int i = 0;
    for (const char *v : values) sqlite3_bind_text(st, ++i, v, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_text(st, 0) ? reinterpret_cast<const char *>(sqlite3_column_text(st, 0)) : "NULL";
    else
      value = sqlite3_errmsg(raw_);
    sqlite3_finalize(st);
    return value;
  }

 private:
  sqlite3 *raw_ = nullptr;
};

}  // namespace

// Literal patterns with GLOB's own metacharacters, an escape character
// that is one of them, a multi-byte escape and a trailing escape; patterns
// and escapes that are columns or expressions, which nmq_like runs.
TEST_F(SqliteSchemaFunctions, LiteralLikePatternsAnswerAsTheEnginesCaseSensitiveLike) {
  for (const char *name : kAwkwardNames) insertName(QString::fromUtf8(name));
  CaseSensitiveLikeOracle oracle;
  const char *const statements[] = {
      "select count(*) from kvd_s01 where name like 'a]%'",
      "select count(*) from kvd_s01 where name like '%]%'",
      "select count(*) from kvd_s01 where name like 'a[b'",
      "select count(*) from kvd_s01 where name like '[a-z]%'",
      "select count(*) from kvd_s01 where name like '[^x]%'",
      "select count(*) from kvd_s01 where name like '^_'",
      "select count(*) from kvd_s01 where name like 'a**b' escape '*'",
      "select count(*) from kvd_s01 where name like 'a*%' escape '*'",
      "select count(*) from kvd_s01 where name like 'a??b' escape '?'",
      "select count(*) from kvd_s01 where name like 'a[[b' escape '['",
      "select count(*) from kvd_s01 where name like 'a[]b' escape '['",
      "select count(*) from kvd_s01 where name like 'a]]b' escape ']'",
      "select count(*) from kvd_s01 where name like '^^a' escape '^'",
      "select count(*) from kvd_s01 where name like 'a\\\\b' escape '\\'",
      "select count(*) from kvd_s01 where name like 'a\\_b' escape '\\'",
      "select count(*) from kvd_s01 where name like 'a_b!' escape '!'",
      "select count(*) from kvd_s01 where name like 'x!y' escape '!'",
      "select count(*) from kvd_s01 where name like 'üü_' escape 'ü'",
      "select count(*) from kvd_s01 where name like '%ü%' escape 'ü'",
      "select count(*) from kvd_s01 where name like '__' ",
      "select count(*) from kvd_s01 where name like 'a-c'",
      "select count(*) from kvd_s01 where name like '%%%' escape '%'",
      "select count(*) from kvd_s01 where name like '50%%' escape '%'",
      "select count(*) from kvd_s01 where name like 'a__b' escape '_'",
      "select count(*) from kvd_s01 where name not like '%[%'",
      "select count(*) from kvd_s01 where name like 'ä%' and name not like '%Ä'",
      "select count(*) from kvd_s01 where like('a!_b', name, '!')",
      "select count(*) from kvd_s01 where like('%[%', name)",
      "select count(*) from kvd_s01 a, kvd_s01 b where like(b.name, a.name, '%')",
      "select count(*) from kvd_s01 where not like('L%', name)",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name not like b.name",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name || '%'",
      "select count(*) from kvd_s01 a, kvd_s01 b, kvd_s01 c where a.name like b.name escape c.name "
      "and length(c.name) = 1",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name escape '!'",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name escape '%'",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name escape '_'",
      "select count(*) from kvd_s01 a, kvd_s01 b where a.name like b.name escape 'ü'",
      "select count(*) from kvd_s01 a where a.name like (select min(name) from kvd_s01 where name like 'a%')",
      "select count(*) from kvd_s01 a where (select min(name) from kvd_s01 where name like 'L%') like a.name",
      "select count(*) from kvd_s01 a where substr(a.name, 1, 2) like a.name",
      "select count(*) from kvd_s01 a where case when a.name like 'a%' then 'x' end like 'x'",
  };
  for (const char *sql : statements) EXPECT_EQ(first(QString::fromUtf8(sql)).toStdString(), oracle.first(sql)) << sql;
}

// The same patterns bound to a parameter, with and without an
// escape character, one prepared statement bound again and again.
TEST_F(SqliteSchemaFunctions, BoundLikePatternsAnswerAsTheEnginesCaseSensitiveLike) {
  for (const char *name : kAwkwardNames) insertName(QString::fromUtf8(name));
  CaseSensitiveLikeOracle oracle;
  const char *const patterns[] = {"a]%", "%]%", "a[b", "[a-z]%", "[^x]%", "^_", "a**b", "a*%", "a??b", "a[[b",
                                  "a]]b", "^^a",  "a_b!", "üü_",   "%%%",   "a__b", "50%%", "%",   "_",    "a\\_b"};
  const char *const escapes[] = {"", "*", "?", "[", "]", "^", "!", "ü", "%", "_", "\\"};
  for (const char *escape : escapes) {
    const std::string tail = *escape ? std::string(" escape '") + escape + "'" : std::string();
    const std::string driverSql = "select count(*) from kvd_s01 where name like :p" + tail;
    const std::string rawSql = "select count(*) from kvd_s01 where name like ?1" + tail;
    auto st = db_.prepare(QString::fromStdString(driverSql));
    ASSERT_TRUE(st) << driverSql << ": " << error();
    for (const char *pattern : patterns) {
      for (bool utf8 : {false, true}) {
        ASSERT_TRUE(utf8 ? st->bindUtf8Text(QStringLiteral(":p"), QByteArray(pattern))
                         : st->bindValue(QStringLiteral(":p"), DbValue(QString::fromUtf8(pattern))));
        ASSERT_TRUE(st->execute() && st->next()) << st->lastError().text.toStdString();
        EXPECT_EQ(st->value(0).toText().toStdString(), oracle.first(rawSql.c_str(), {pattern}))
            << pattern << tail << (utf8 ? " (UTF-8)" : "");
      }
    }
  }
  // The escape character a parameter of its own.
  auto st = db_.prepare(QStringLiteral("select count(*) from kvd_s01 where name like :p escape :e"));
  ASSERT_TRUE(st) << error();
  for (const char *escape : {"!", "%", "_", "[", "*"})
    for (const char *pattern : patterns) {
      ASSERT_TRUE(st->bindValue(QStringLiteral(":p"), DbValue(QString::fromUtf8(pattern))));
      ASSERT_TRUE(st->bindValue(QStringLiteral(":e"), DbValue(QString::fromUtf8(escape))));
      ASSERT_TRUE(st->execute() && st->next()) << st->lastError().text.toStdString();
      EXPECT_EQ(st->value(0).toText().toStdString(),
                oracle.first("select count(*) from kvd_s01 where name like ?1 escape ?2", {pattern, escape}))
          << pattern << " escape " << escape;
    }
}

// A parameter that is a LIKE's pattern and stands elsewhere in the
// statement under another spelling of the same number ("?" and "?1", ":p"
// and "?1") keeps its text there.
TEST_F(SqliteSchemaFunctions, LikePatternParameterUsedTwiceKeepsItsTextElsewhere) {
  for (const char *name : kAwkwardNames) insertName(QString::fromUtf8(name));
  CaseSensitiveLikeOracle oracle;
  const char *const rawSql = "select count(*) from kvd_s01 where name like ?1 and ?1 = name";
  const char *const statements[] = {
      "select count(*) from kvd_s01 where name like :p and :p = name",
      "select count(*) from kvd_s01 where name like ? and ?1 = name",
      "select count(*) from kvd_s01 where name like :p and ?1 = name",
  };
  for (const char *sql : statements) {
    auto st = db_.prepare(QString::fromUtf8(sql));
    ASSERT_TRUE(st) << sql << ": " << error();
    for (const char *pattern : {"a_b", "50%", "[x]*?"}) {
      ASSERT_TRUE(st->bindValue(0, DbValue(QString::fromUtf8(pattern))));
      ASSERT_TRUE(st->execute() && st->next()) << st->lastError().text.toStdString();
      EXPECT_EQ(st->value(0).toText().toStdString(), oracle.first(rawSql, {pattern})) << sql << " " << pattern;
    }
  }
}

// A prefix pattern, literal or bound, is searched through the
// column's index.
TEST_F(SqliteSchemaFunctions, PrefixLikeUsesTheIndex) {
  run(QStringLiteral("create table kvd_p01 (id integer primary key, name varchar2(40))"));
  run(QStringLiteral("create index kvd_p01_name on kvd_p01 (name)"));
  for (const char *sql : {"explain query plan select id from kvd_p01 where name like 'Lag%'",
                          "explain query plan select id from kvd_p01 where name like 'L[a]%'"}) {
    auto st = db_.prepare(QString::fromUtf8(sql));
    ASSERT_TRUE(st && st->execute()) << sql << ": " << error();
    QString plan;
    while (st->next()) plan += st->value(st->columnCount() - 1).toText() + QLatin1Char(';');
    EXPECT_NE(plan.indexOf(QStringLiteral("USING COVERING INDEX kvd_p01_name")), -1)
        << sql << ": " << plan.toStdString();
  }
}

// Values of other kinds bound to a LIKE's pattern: NULL, an empty
// text, a number, a date and bytes, as the engine's LIKE reads them.
TEST_F(SqliteSchemaFunctions, OtherValuesBoundToALikePattern) {
  for (const char *name : {"12", "125", "1*5", "L*", "Lager", "2024-01-02 00:00:00"})
    insertName(QString::fromUtf8(name));
  auto st = db_.prepare(QStringLiteral("select count(*) from kvd_s01 where name like :p"));
  ASSERT_TRUE(st) << error();
  const struct {
    DbValue value;
    const char *count;
  } binds[] = {{DbValue(), "0"},
               {DbValue(QString()), "0"},
               {DbValue(qint64(12)), "1"},
               {DbValue(DbDateTime{QDate(2024, 1, 2), QTime(0, 0)}), "1"},
               {DbValue(QByteArray("L*")), "0"},  // the engine's LIKE matches no bytes either
               {DbValue(QByteArray("1*5")), "0"}};
  for (const auto &b : binds) {
    ASSERT_TRUE(st->bindValue(QStringLiteral(":p"), b.value));
    ASSERT_TRUE(st->execute() && st->next()) << st->lastError().text.toStdString();
    EXPECT_EQ(st->value(0).toText().toStdString(), b.count) << b.value.toText().toStdString();
  }
}

// Under an import's limits GLOB, the engine's own like() and glob()
// are out of reach, and a LIKE is the bounded one.
TEST_F(SqliteSchemaFunctions, UnderLimitsNoUnboundedMatcher) {
  insertName(QStringLiteral("Lager"));
  DbUntrustedLimits limits;
  limits.readTables = {QStringLiteral("kvd_s01")};
  limits.writeTable = QStringLiteral("kvd_s01");
  limits.write = DbUntrustedLimits::Write::Delete;
  limits.textLimitBytes = 32767;
  limits.timeoutMs = 5000;
  {
    DbUntrustedScope scope(db_, limits);
    for (const char *sql :
         {"delete from kvd_s01 where name glob 'L*'", "delete from kvd_s01 where glob('L*', name)",
          "delete from kvd_s01 where like('L%', name)", "delete from kvd_s01 where like('L%', name, '!')",
          "delete from kvd_s01 where nmq_like_call('L%', name)"})
      EXPECT_FALSE(db_.execute(QString::fromUtf8(sql))) << sql;
    EXPECT_TRUE(db_.execute(QStringLiteral("delete from kvd_s01 where name like 'l%'"))) << error();
  }
  EXPECT_EQ(first(QStringLiteral("select count(*) from kvd_s01")), QStringLiteral("1"));
}
