// A statement's upper and lower answer as Oracle's (ä to Ä) while the
// schema's index on upper(name) holds the engine's keys, whole for the
// engine's own tools; a statement's "upper(name) = v" reads that index and
// finds the rows Oracle's upper finds, whatever the letters.
#include "platform/db/sqlite_driver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Names whose upper and lower Oracle's and the engine's answer otherwise:
// letters outside ASCII, the long s and the dotless i (whose upper is S and
// I), a final sigma, the sharp s (which stays), bytes that are not UTF-8.
const char *const kNames[] = {"Müller", "MÜLLER", "müller", "MüLLER", "Schmidt", "ſchmidt", "SCHMIDT", "Ismail",
                              "ısmaıl", "Straße", "STRASSE", "σας", "ΣΑΣ", "Σας", "x\xc3", "X\xc3", "12", "Ärger"};
const char *const kLookups[] = {"MÜLLER", "müller", "SCHMIDT", "schmidt", "ISMAIL", "ismail", "STRAßE", "strasse",
                                "ΣΑΣ",    "σασ",    "X\xc3",   "x\xc3",   "12",     "M",      "ÄRGER",  "ärger"};

class OracleCaseLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("case.db"));
    DbConnectParams p;
    p.database = path_;
    QFile(path_).open(QIODevice::WriteOnly);
    ASSERT_TRUE(db_.open(p)) << db_.lastError().text.toStdString();
    run(QStringLiteral("create table kvd_d30 (id number(10) primary key, name varchar2(80))"));
    run(QStringLiteral("create index kvd_d30_up on kvd_d30 (upper(name))"));
    run(QStringLiteral("create index kvd_d30_low on kvd_d30 (lower(name))"));
    int id = 0;
    for (const char *name : kNames) {
      auto st = db_.prepare(QStringLiteral("insert into kvd_d30 (id, name) values (:id, :name)"));
      ASSERT_TRUE(st && st->bindValue(QStringLiteral(":id"), DbValue(qint64(++id))) &&
                  st->bindUtf8Text(QStringLiteral(":name"), QByteArray(name)) && st->execute())
          << name << ": " << db_.lastError().text.toStdString();
    }
  }

  void run(const QString &sql) { ASSERT_TRUE(db_.execute(sql)) << sql.toStdString() << ": " << db_.lastError().text.toStdString(); }

  // The first values of the rows a statement finds, with the value bound
  // to :v where it has one, "," between.
  std::string ids(const QString &sql, const char *value) {
    auto st = db_.prepare(sql);
    const bool bound = !sql.contains(QLatin1String(":v")) || (st && st->bindUtf8Text(QStringLiteral(":v"), QByteArray(value)));
    if (!st || !bound || !st->execute())
      return "error: " + (st ? st->lastError().text : db_.lastError().text).toStdString();
    std::string found;
    while (st->next()) found += (found.empty() ? "" : ",") + st->value(0).toText().toStdString();
    return found;
  }

  std::string plan(const QString &sql) {
    auto st = db_.prepare(QStringLiteral("explain query plan ") + sql);
    if (!st || !st->execute()) return "error: " + db_.lastError().text.toStdString();
    std::string text;
    while (st->next()) text += st->value(st->columnCount() - 1).toText().toStdString() + ";";
    return text;
  }

  QString path_;
  QTemporaryDir dir_;
  SqliteConnection db_;
};

TEST_F(OracleCaseLookup, AStatementsUpperIsOraclesAndTheIndexTheEngines) {
  EXPECT_EQ(ids(QStringLiteral("select upper(name) || '/' || lower(name) from kvd_d30 where id = 1"), ""),
            "MÜLLER/müller");
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path_).constData(), &raw), SQLITE_OK);
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "select upper(name) from kvd_d30 where id = 1", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "MüLLER");
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(raw, "pragma integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

// Each of the conditions finds by the index what Oracle's upper (or lower)
// of every row finds, read without the index.
TEST_F(OracleCaseLookup, UpperEqualsReadsTheIndexAndFindsWhatOraclesUpperFinds) {
  const struct {
    const char *indexed;
    const char *scanned;
  } conditions[] = {
      {"upper(name) = :v", "upper(name) || '' = :v"},
      {"lower(name) = :v", "lower(name) || '' = :v"},
      {"name is not null and upper(kvd_d30.name) = :v and (id < 100 or id > 200)", "upper(name) || '' = :v"},
  };
  for (const auto &c : conditions) {
    const QString indexed = QStringLiteral("select id from kvd_d30 where %1 order by id").arg(QLatin1String(c.indexed));
    const QString scanned = QStringLiteral("select id from kvd_d30 where %1 order by id").arg(QLatin1String(c.scanned));
    EXPECT_NE(plan(indexed).find(std::string(c.indexed).find("lower") == 0 ? "kvd_d30_low" : "kvd_d30_up"),
              std::string::npos)
        << c.indexed << ": " << plan(indexed);
    for (const char *value : kLookups) EXPECT_EQ(ids(indexed, value), ids(scanned, value)) << c.indexed << " " << value;
  }
  EXPECT_EQ(ids(QStringLiteral("select id from kvd_d30 where upper(name) = :v order by id"), "MÜLLER"), "1,2,3,4");
  EXPECT_EQ(ids(QStringLiteral("select id from kvd_d30 where upper(name) = :v order by id"), "SCHMIDT"), "5,6,7");
  // A literal, and conditions that are no AND of the WHERE: the same rows.
  EXPECT_EQ(ids(QStringLiteral("select id from kvd_d30 where upper(name) = 'ISMAIL' order by id"), ""), "8,9");
  EXPECT_EQ(ids(QStringLiteral("select id from kvd_d30 where upper(name) = :v or id = 18 order by id"), "ΣΑΣ"),
            "12,13,14,18");
  EXPECT_EQ(ids(QStringLiteral("select id from kvd_d30 where not upper(name) = :v and id < 5 order by id"), "MÜLLER"),
            "");
}

}  // namespace
