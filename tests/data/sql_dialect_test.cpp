// Tests of dialect markers, the default connection's services in the text
// routines, and the conversion through the built system library.
#include "data/sql_dialect.h"
#include "data/sql_surgery.h"
#include "foundation/sys_dll_loader.h"
#include "platform/exceptions.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Holds one line per marker kind, so each expected string below shows how every marker resolves.
const QString kMarked = QStringLiteral(
    "select a ::SQL:: , b\n::ora:: , c\n::sql_begin:: x ::sql_end::\n"
    "::sql2000:: 2000\n::sql2005:: 2005\n::ora9:: 9\n::ora10:: 10");

struct MarkerCase {
  bool msSql;
  const char *version;
  const char *expected;
};

}  // namespace

TEST(DialectMarkersTest, ResolvedByDialectAndVersion) {
  const MarkerCase cases[] = {
      {true, "8",
       "select a  , b\n-- , c\n x \n 2000\n-- 2005\n-- 9\n-- 10"},
      {true, "9",
       "select a  , b\n-- , c\n x \n-- 2000\n 2005\n-- 9\n-- 10"},
      {true, "",
       "select a  , b\n-- , c\n x \n::sql2000:: 2000\n::sql2005:: 2005\n-- 9\n-- 10"},
      {false, "9",
       "select a -- , b\n , c\n/* x */\n-- 2000\n-- 2005\n 9\n-- 10"},
      {false, "10",
       "select a -- , b\n , c\n/* x */\n-- 2000\n-- 2005\n-- 9\n 10"},
      {false, "11",
       "select a -- , b\n , c\n/* x */\n-- 2000\n-- 2005\n::ora9:: 9\n::ora10:: 10"},
  };
  for (const MarkerCase &c : cases) {
    SCOPED_TRACE(std::string(c.msSql ? "MS SQL " : "Oracle ") + c.version);
    EXPECT_EQ(resolveDialectMarkers(kMarked, c.msSql, QString::fromLatin1(c.version)).toStdString(),
              c.expected);
  }
}

TEST(DialectMarkersTest, TextRoutinesUseTheDefaultConnection) {
  const QString sql = QStringLiteral("select a from t ::sql:: where b = 1");
  // With no default connection, the marker is not resolved, so the where clause "b = 1" is found.
  EXPECT_FALSE(hasDefaultConnection());
  EXPECT_EQ(sqlGetClause(sql, "where").toStdString(), "b = 1");
  setDefaultConnectionMarkers([](const QString &text) { return resolveDialectMarkers(text, false, "10"); });
  EXPECT_TRUE(hasDefaultConnection());
  // Under Oracle markers, ::sql:: becomes "--", which comments out the where clause, so no clause
  // is found.
  EXPECT_EQ(sqlGetClause(sql, "where").toStdString(), "");
  EXPECT_EQ(sqlGetFromTable(sql, 1, false).toStdString(), "t");
  // Both the optimizer hint and the line comment are skipped, so the first FROM table is "kunden".
  EXPECT_EQ(sqlGetFromTable("select /*+ index(k) */ * from -- alt\r\n kunden k", 1, false)
                .toStdString(),
            "kunden");
  setDefaultConnectionMarkers(nullptr);
  EXPECT_FALSE(hasDefaultConnection());
}

// A condition is added to the statement as the markers in force read it,
// also when the same statement was extended under other markers before.
TEST(DialectMarkersTest, AddedConditionsFollowTheMarkersInForce) {
  const QString sql = QStringLiteral("select a from t ::sql:: where b = 1");
  const auto addedUnder = [&](bool msSql) {
    setDefaultConnectionMarkers([msSql](const QString &text) { return resolveDialectMarkers(text, msSql, "10"); });
    return sqlAddWhere(sql, QStringLiteral("x = 1"), true).toStdString();
  };
  const std::string oracle = addedUnder(false), msSql = addedUnder(true);
  EXPECT_EQ(msSql, "select a from t  where b = 1\r\n and   x = 1\r\n ");
  EXPECT_NE(oracle, msSql);
  // Repeating each dialect gives its first result again, so no call carries text from the one
  // before.
  EXPECT_EQ(addedUnder(false), oracle);
  EXPECT_EQ(addedUnder(true), msSql);
  setDefaultConnectionMarkers(nullptr);
}

// The loader's message for a missing library, or what came instead.
QString missingLibraryMessage() {
  QTemporaryDir empty;
  setSysDllFolder(empty.path());
  // The message must match exactly, naming the library inside the empty folder.
  const QString expected = "nmqSys-DLL wurde nicht gefunden: " + empty.path() + "/libnmq21.so";
  QString message = QStringLiteral("no exception");
  try {
    sqlConvertBySysDll("select nvl(a, 0) from t", 1);
  } catch (const Exception &e) {
    message = e.Message();
  }
  setSysDllFolder(QString());
  return message == expected ? QString() : message;
}

// A library once loaded stays, and the converter stays bound to it: the
// refusal is checked in a fresh process that runs this test alone.
TEST(SqlConvertBySysDllTest, MissingLibraryRaisesTheLoaderError) {
  // The threadsafe style runs the child as a fresh process of this one test, so no library loaded
  // by earlier tests is present. The previous style is restored afterwards.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child prints any wrong message to stderr and exits with 0 only on a match. "^$" also
  // requires stderr to be empty.
  EXPECT_EXIT(
      {
        const QString wrong = missingLibraryMessage();
        std::fputs(qPrintable(wrong), stderr);
        std::exit(wrong.isEmpty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(SqlConvertBySysDllTest, ConvertsThroughTheLibrary) {
  setSysDllFolder(QStringLiteral(NMQ21_LIBRARY_DIR));
  // Mode 1 rewrites nvl to isnull and || to + outside literals, leaving the quoted 'Ä||ß'
  // untouched. Mode 2 rewrites upper to ucase, and mode 0 leaves the text as it is.
  EXPECT_EQ(sqlConvertBySysDll("select nvl(a, 'Ä||ß') || b from t", 1).toStdString(),
            "select isnull(a, 'Ä||ß') + b from t");
  EXPECT_EQ(sqlConvertBySysDll("select upper(a) from t", 2).toStdString(), "select ucase(a) from t");
  EXPECT_EQ(sqlConvertBySysDll("select upper(a) from t", 0).toStdString(), "select upper(a) from t");
  setSysDllFolder(QString());
}
