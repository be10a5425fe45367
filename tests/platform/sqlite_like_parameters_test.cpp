// A statement's LIKE with a parameter for its pattern on the embedded
// engine: the parameter may stand in several places under any spelling
// (the engine's own "$x" and "@x" too) and keeps its number, each LIKE
// searches through its column's index, a pattern that GLOB would run
// slowly or not at all still answers, so does one built from an
// expression, and a number, real or date bound as the pattern is read as
// the engine's text of it, its escape character included. The answers are
// those of the engine's own case-sensitive LIKE on the same file.
#include "platform/db/sqlite_driver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

class SqliteLikeParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("like.db")).toUtf8();
    ASSERT_EQ(sqlite3_open(path_.constData(), &raw_), SQLITE_OK);
    sqlite3_exec(raw_, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    DbConnectParams p;
    p.database = QString::fromUtf8(path_);
    ASSERT_TRUE(db_.open(p)) << error();
    run("create table kvd_l01 (id integer primary key, name varchar2(40), city varchar2(40), note varchar2(80), v)");
    run("create index kvd_l01_name on kvd_l01 (name)");
    run("create index kvd_l01_city on kvd_l01 (city)");
    const char *const rows[][3] = {{"N001", "Lager", "[eilig] 2*5"},  {"N002", "N001", "Rampe?"},
                                   {"Lager", "N0", "Lieferung"},      {"a_b", "50%", "[x]*?"},
                                   {"[x]*?", "a_b", "Lieferung [eilig]"}, {"N01", "Lagerhalle", "*"},
                                   {"n002", "lager", "lieferung"}};
    for (const auto &row : rows) {
      auto st = db_.prepare(QStringLiteral("insert into kvd_l01 (name, city, note) values (:n, :c, :o)"));
      ASSERT_TRUE(st) << error();
      for (int i = 0; i < 3; ++i) st->bindValue(i, DbValue(QString::fromUtf8(row[i])));
      ASSERT_TRUE(st->execute()) << st->lastError().text.toStdString();
    }
  }
  void TearDown() override { sqlite3_close(raw_); }

  void run(const char *sql) { ASSERT_TRUE(db_.execute(QString::fromUtf8(sql))) << sql << ": " << error(); }
  std::string error() const { return db_.lastError().text.toStdString(); }

  // The first column of every row, joined by ",".
  std::string driverRows(const std::string &sql, const std::vector<DbValue> &values) {
    auto st = db_.prepare(QString::fromStdString(sql));
    if (!st) return "<" + error() + ">";
    for (size_t i = 0; i < values.size(); ++i)
      if (!st->bindValue(int(i), values[i])) return "<bind " + st->lastError().text.toStdString() + ">";
    if (!st->execute()) return "<" + st->lastError().text.toStdString() + ">";
    std::string out;
    while (st->next()) out += st->value(st->columnCount() - 1).toText().toStdString() + ",";
    return out;
  }

  // The same on the engine's own case-sensitive LIKE; texts bound as UTF-8.
  std::string rawRows(const std::string &sql, const std::vector<DbValue> &values) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(raw_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(raw_);
    for (size_t i = 0; i < values.size(); ++i) {
      const int at = int(i) + 1;
      const DbValue &v = values[i];
      if (v.kind() == DbValue::Kind::Integer) {
        sqlite3_bind_int64(st, at, v.toInt());
      } else if (v.kind() == DbValue::Kind::Double) {
        sqlite3_bind_double(st, at, v.toDouble());
      } else {
        const QByteArray text = v.kind() == DbValue::Kind::DateTime
                                    ? v.toWallClock().date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + " " +
                                          v.toWallClock().time.toString(QStringLiteral("hh:mm:ss")).toUtf8()
                                    : v.toText().toUtf8();
        sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      }
    }
    std::string out;
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      out += std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, sqlite3_column_count(st) - 1))) + ",";
    if (rc != SQLITE_DONE) out = std::string("<") + sqlite3_errmsg(raw_) + ">";
    sqlite3_finalize(st);
    return out;
  }

  // The steps of the driver's plan, joined by ";".
  std::string plan(const std::string &sql, const std::vector<DbValue> &values) {
    auto st = db_.prepare(QString::fromStdString("explain query plan " + sql));
    if (!st) return "<" + error() + ">";
    for (size_t i = 0; i < values.size(); ++i) st->bindValue(int(i), values[i]);
    if (!st->execute()) return "<" + st->lastError().text.toStdString() + ">";
    std::string out;
    while (st->next()) out += st->value(st->columnCount() - 1).toText().toStdString() + ";";
    return out;
  }

  QTemporaryDir dir_;
  QByteArray path_;
  SqliteConnection db_;
  sqlite3 *raw_ = nullptr;
};

DbValue text(const char *utf8) { return DbValue(QString::fromUtf8(utf8)); }

// One value searched with several LIKEs, or used beside its LIKE, under
// every spelling of its number or name, and "?"s before and after it: the
// rows of the engine's LIKE, each column searched through its index, and
// the caller's parameters as the engine would report them.
TEST_F(SqliteLikeParameters, AParameterInSeveralPlacesKeepsItsNumberAndTheIndex) {
  const struct {
    const char *sql;  // the engine's spelling of the same statement where it differs
    const char *raw;
    std::vector<DbValue> values;
  } cases[] = {
      {"select id from kvd_l01 where name like :p or city like :p order by id", nullptr, {text("N0%")}},
      {"select id from kvd_l01 where name like ?1 or city like ?1 order by id", nullptr, {text("Lager%")}},
      {"select id from kvd_l01 where name like :p and length(:p) > 3 order by id", nullptr, {text("N00%")}},
      {"select id from kvd_l01 where name like :p and :p = 'N0%' order by id", nullptr, {text("N0%")}},
      {"select id from kvd_l01 where name like ? and id > ? or city like ? order by id", nullptr,
       {text("N0%"), DbValue(qint64(1)), text("a!_%")}},
      {"select id from kvd_l01 where city like :c escape '!' or name like :n and length(?) > 0 and :c <> ? order by id",
       nullptr, {text("a!_%"), text("N01%"), text("x"), text("y")}},
      {"select id from kvd_l01 where name not like :p and city like :p order by id", nullptr, {text("N0%")}},
      {"select id from kvd_l01 where name like $p or city like $p order by id", nullptr, {text("N0%")}},
      {"select id from kvd_l01 where name like @p and length(@p) > 3 order by id", nullptr, {text("N00%")}},
      {"select id from kvd_l01 where name like :p and id > @n or city like $c::d(1) order by id", nullptr,
       {text("N0%"), DbValue(qint64(1)), text("Lager%")}},
  };
  for (const auto &c : cases) {
    const std::string sql = c.sql, raw = c.raw ? c.raw : c.sql;
    EXPECT_EQ(driverRows(sql, c.values), rawRows(raw, c.values)) << sql;
    const std::string steps = plan(sql, c.values);
    EXPECT_NE(steps.find("SEARCH kvd_l01 USING"), std::string::npos) << sql << ": " << steps;
    EXPECT_EQ(steps.find("SCAN"), std::string::npos) << sql << ": " << steps;
    // The caller's parameters, by number and name, as the engine counts them.
    auto st = db_.prepare(QString::fromUtf8(c.sql));
    ASSERT_TRUE(st) << error();
    sqlite3_stmt *engine = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw_, raw.c_str(), -1, &engine, nullptr), SQLITE_OK);
    ASSERT_EQ(st->parameterCount(), sqlite3_bind_parameter_count(engine)) << sql;
    for (int i = 0; i < st->parameterCount(); ++i) {
      const char *name = sqlite3_bind_parameter_name(engine, i + 1);
      EXPECT_EQ(st->parameterName(i).toStdString(), name && *name != '?' ? name + 1 : "") << sql << " " << i;
    }
    sqlite3_finalize(engine);
  }
  // By name, and row by row in a batch.
  auto st = db_.prepare(QStringLiteral("update kvd_l01 set note = :n where name like :p or city like :p"));
  ASSERT_TRUE(st) << error();
  DbBatch batch;
  batch.columnCount = 2;
  batch.values = {text("erstes"), text("N00%"), text("zweites"), text("a_%")};
  ASSERT_TRUE(st->executeBatch(batch)) << st->lastError().text.toStdString();
  EXPECT_EQ(st->rowsAffected(), 4);
  EXPECT_EQ(driverRows("select note from kvd_l01 where note in ('erstes', 'zweites') order by id", {}),
            "erstes,erstes,zweites,zweites,");
}

// Patterns whose GLOB form the engine runs slowly (a bracket right after
// "*", with no prefix to search by) or not at all (longer than its limit)
// answer as its LIKE, written and bound; one with a prefix keeps its index.
TEST_F(SqliteLikeParameters, PatternsGlobRunsSlowlyOrNotAtAllAnswerAsTheEnginesLike) {
  const std::string dense = "%" + std::string(20000, '*') + "%", denser = "%" + std::string(20000, '?') + "_%";
  for (const std::string &pattern :
       {std::string("%[%"), std::string("%*%"), std::string("%?%"), std::string("%[eilig]%"), std::string("%_[%"),
        std::string("_[%"), std::string("N0%[%"), std::string("%"), dense, denser, "%*" + dense}) {
    const std::string written = "select id from kvd_l01 where note like '" + pattern + "' order by id";
    EXPECT_EQ(driverRows(written, {}), rawRows(written, {})) << pattern.substr(0, 20);
    const std::string bound = "select id from kvd_l01 where note like :p or name like :p order by id";
    const std::vector<DbValue> values{DbValue(QString::fromStdString(pattern))};
    EXPECT_EQ(driverRows(bound, values), rawRows(bound, values)) << pattern.substr(0, 20);
  }
  const std::string steps = plan("select id from kvd_l01 where name like :p", {text("N0%[%")});
  EXPECT_NE(steps.find("SEARCH kvd_l01 USING COVERING INDEX kvd_l01_name"), std::string::npos) << steps;
  // Beyond the limit in the LIKE form too, the engine's own error.
  const std::string tooLong = "select id from kvd_l01 where note like '%" + std::string(50001, '*') + "'";
  EXPECT_NE(driverRows(tooLong, {}).find("LIKE or GLOB pattern too complex"), std::string::npos);
}

// A pattern built from an expression, of bound values or of the row's
// columns, answers as the engine's LIKE, also where the row's text is NULL
// or a BLOB.
TEST_F(SqliteLikeParameters, PatternsBuiltFromExpressionsAnswerAsTheEnginesLike) {
  ASSERT_EQ(sqlite3_exec(raw_, "insert into kvd_l01 (id, v) values (11, x'7831'), (12, 'x1')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  const struct {
    const char *sql;
    std::vector<DbValue> values;
  } cases[] = {
      {"select id from kvd_l01 where name like ? || '%' order by id", {text("N0")}},
      {"select id from kvd_l01 where name like :p || '%' or city like :p || '%' order by id", {text("Lager")}},
      {"select id from kvd_l01 where name not like '%' || $p order by id", {text("1")}},
      {"select id from kvd_l01 where note like '%' || ? || '%' order by id", {text("[")}},
      {"select id from kvd_l01 where city like substr(name, 1, 2) || '%' order by id", {}},
      {"select id, coalesce(v like ? || '%', -1) from kvd_l01 order by id", {text("x")}},
  };
  for (const auto &c : cases) EXPECT_EQ(driverRows(c.sql, c.values), rawRows(c.sql, c.values)) << c.sql;
}

// LIKE shares its level with =, IS and IN, which the engine reads left to
// right: "1 = name LIKE :p" is "(1 = name) LIKE :p", and "name NOT LIKE :p
// IS NULL" asks about the whole NOT LIKE; written and bound alike.
TEST_F(SqliteLikeParameters, OperatorsOfLikesLevelAroundItReadAsTheEnginesLike) {
  for (const char *expression :
       {"name not like :p is null", "1 = name like :p", "0 = name not like :p", "name not like :p in (1)",
        "name like :p = 0", "0 < name like :p", "name is not name like :p", "id between 0 and name like :p",
        "not name like :p", "- name like :p"}) {
    for (const char *pattern : {"N0%", "%[%"}) {
      std::string bound = std::string("select id, ") + expression + " from kvd_l01 order by id";
      EXPECT_EQ(driverRows(bound, {text(pattern)}), rawRows(bound, {text(pattern)})) << bound << " " << pattern;
      std::string written = bound;
      written.replace(written.find(":p"), 2, std::string("'") + pattern + "'");
      EXPECT_EQ(driverRows(written, {}), rawRows(written, {})) << written;
    }
  }
}

// No BLOB matches on either side, NOT LIKE included, and a text ends at
// its first NUL, for patterns that GLOB takes and those it does not.
TEST_F(SqliteLikeParameters, BlobsNeverMatchAndTextsEndAtTheirFirstNul) {
  ASSERT_EQ(sqlite3_exec(raw_, "insert into kvd_l01 (id, v) values (11, cast('x[y' as blob)), (12, x'615b00')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw_, "insert into kvd_l01 (id, v) values (13, ?1)", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_text(st, 1, "a\0[b", 4, SQLITE_STATIC);
  sqlite3_step(st);
  sqlite3_finalize(st);
  for (const char *where : {"v like '%[%'", "v not like '%[%'", "v like :p", "v not like :p",
                            "v like '%b'", "v like 'a%'"}) {
    const std::string sql = std::string("select id from kvd_l01 where id > 10 and ") + where + " order by id";
    const std::vector<DbValue> values =
        sql.find(":p") == std::string::npos ? std::vector<DbValue>{} : std::vector<DbValue>{text("%[%")};
    EXPECT_EQ(driverRows(sql, values), rawRows(sql, values)) << sql;
  }
  const std::string pattern = "select id from kvd_l01 where id > 10 and v like :p escape '!' order by id";
  EXPECT_EQ(driverRows(pattern, {DbValue(QByteArray("x[y"))}), "");
}

// A number, real or date bound as the pattern is the engine's text of it,
// in which the escape character counts: 12 with ESCAPE '1' looks for "2".
TEST_F(SqliteLikeParameters, ValuesOfOtherKindsAreTheirTextWithTheirEscape) {
  for (const char *value : {"12", "2", "-1", "1", "15", "1.5", "2.0", "1.0e+20", "0.1", "'15'", "'2024-01-02 00:00:00'",
                            "'20240102 00:00:00'", "'2024-01-0200:00:00'"})
    run((std::string("insert into kvd_l01 (v) values (") + value + ")").c_str());
  const DbValue date(DbDateTime{QDate(2024, 1, 2), QTime(0, 0)});
  const struct {
    const char *escape;
    DbValue value;
  } cases[] = {{"1", DbValue(qint64(12))}, {"-", DbValue(qint64(-1))}, {"", DbValue(qint64(2))},
               {".", DbValue(1.5)},        {"", DbValue(2.0)},         {"", DbValue(1e20)},
               {"", DbValue(0.1)},         {"0", DbValue(0.1)},        {"-", date},
               {"", date},                 {" ", date}};
  for (const auto &c : cases) {
    const std::string sql = std::string("select id from kvd_l01 where v like ?") +
                            (*c.escape ? std::string(" escape '") + c.escape + "'" : std::string()) + " order by id";
    EXPECT_EQ(driverRows(sql, {c.value}), rawRows(sql, {c.value})) << sql << " " << c.value.toText().toStdString();
  }
}

// A statement whose parameters the engine numbers otherwise than the
// driver reads them (":x::y" is one to the engine alone) is refused rather
// than bound to the wrong places.
TEST_F(SqliteLikeParameters, ParametersTheDriverDoesNotSeeAreRefused) {
  EXPECT_FALSE(db_.prepare(QStringLiteral("select id from kvd_l01 where name like :p and :x::y is null")));
  EXPECT_NE(error().find("ORA-01745"), std::string::npos) << error();
}

}  // namespace
