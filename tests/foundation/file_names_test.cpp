// Safe file names and paths, SQL comment removal, the query test and the
// key column of a table.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/file_names.h"
#include "foundation/sql_text_tests.h"

namespace {

// In these cases bad characters become underscores, and runs of blanks or underscores shrink to
// one, so "a  b" gives "a_b". With blanks allowed a single blank stays, and with the path flag the
// drive colon and backslashes are kept. Umlauts and ß are spelled out or replaced depending on the
// flags. The result is written to both result and name.
TEST(FileNamesTest, MakeFileNameSafe) {
  struct Case { const char *in; bool blanks, path, umlauts; const char *out; };
  const Case cases[] = {
      {"Bericht März 2024/05", false, false, false, "Bericht_Maerz_2024_05"},
      {"Bericht März 2024/05", true, false, false, "Bericht Maerz 2024_05"},
      {"a  b", false, false, false, "a_b"},
      {"Größe-Ü", false, false, true, "Groesse-UE"},
      {"C:\\x\\Größe:1.txt", false, true, true, "C:\\x\\Größe_1.txt"},
      {"C:\\x\\Größe:1.txt", false, true, false, "C:\\x\\Gr_e_1.txt"},
      {"é__ß", false, false, false, "_ss"},
  };
  for (const Case &c : cases) {
    QString name = QString::fromUtf8(c.in), result;
    MakeFileNameSafe(name, c.blanks, c.path, c.umlauts, result);
    EXPECT_EQ(result.toUtf8(), QByteArray(c.out)) << c.in;
    EXPECT_EQ(name, result);
  }
  // The colon becomes an underscore and the trailing question mark is dropped. The result is
  // returned and also stored in both arguments.
  QString name = QStringLiteral("Export: Teil?"), result;
  EXPECT_EQ(makeNameSafe(name, result), QStringLiteral("Export_ Teil"));
  EXPECT_EQ(name, result);
}

// In these cases backslashes become slashes and doubled separators shrink to one, except the
// leading double slash of a network path. Bad characters and a CR LF pair each become one
// underscore, and a run of dots before the extension shrinks to one. With the name flag, a
// 100-character name is cut to 80 and keeps its extension.
TEST(FileNamesTest, MakeFilePathSafe) {
  QTemporaryDir dir;
  struct Case { QString in; bool withName; QString out; };
  const Case cases[] = {
      {QStringLiteral("C:\\Daten\\Export: Teil 1.txt"), true, QStringLiteral("C:/Daten/Export_ Teil 1.txt")},
      {dir.path() + QStringLiteral("//Protokoll Lauf? 01.01.2024...txt"), true,
       dir.path() + QStringLiteral("/Protokoll Lauf_ 01.01.2024.txt")},
      {QStringLiteral("\\\\srv\\\\share\\a*b.txt"), false, QStringLiteral("//srv/share/a_b.txt")},
      {QStringLiteral("/t/a\r\nb"), false, QStringLiteral("/t/a_b")},
      {QStringLiteral("/t/") + QString(100, QLatin1Char('x')) + QStringLiteral(".log"), true,
       QStringLiteral("/t/") + QString(80, QLatin1Char('x')) + QStringLiteral(".log")},
  };
  for (const Case &c : cases) {
    QString path = c.in, result;
    makeFilePathSafe(path, c.withName, result);
    EXPECT_EQ(result, c.out) << qPrintable(c.in);
    EXPECT_EQ(path, result);
  }
}

// A non-blank preset wins, and a preset of one blank counts as empty. Otherwise the table name
// decides, without regard to case or trailing blanks: here kvd_s1722 and GLO_A01 give "sid" and
// the others "id". The key is also stored in preset and result.
TEST(FileNamesTest, KeyColumnForTable) {
  struct Case { const char *table, *preset, *key; };
  const Case cases[] = {
      {"KVD_S3103 ", "", "id"}, {"kvd_s1722", "", "sid"}, {"kvd_d91", "", "id"},
      {"kvd_s1722", "code", "code"}, {"GLO_A01", " ", "sid"}, {"kvd_a0050", "", "id"},
  };
  for (const Case &c : cases) {
    QString preset = QString::fromLatin1(c.preset), result;
    EXPECT_EQ(KeyColumnForTable(QString::fromLatin1(c.table), preset, result), QLatin1String(c.key))
        << c.table;
    EXPECT_EQ(preset, result);
  }
  EXPECT_EQ(tableKeyColumn(QStringLiteral("kvd_s5001")), QStringLiteral("id"));
}

// In these cases only statements that read are accepted: a select, or a with clause leading to
// one. A select with into, or a select nested inside another statement, is refused. Words inside
// literals and comments do not count.
TEST(SqlTextTestsTest, IsSelectStatement) {
  struct Case { const char *sql; bool select; };
  const Case cases[] = {
      {"select * from t", true},
      {"insert into t select * from u", false},
      {"select a into b from c", false},
      {"select * from t where x = 'drop'", true},
      {"/* update */ select 1 from dual", true},
      {"-- delete\nselect 1 from dual", true},
      {"select 1 from dual -- drop", true},
      {"update t set a = (select 1 from dual)", false},
      {"with x as (select 1 from dual) select * from x", true},
      {"delete from t", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isSelectStatement(QString::fromLatin1(c.sql)), c.select) << c.sql;
}

TEST(SqlTextTestsTest, CommentRemoval) {
  const QString sql = QStringLiteral(
      "select /*+ index(t) */ a, -- first\r\n"
      "  /* block */ b\r\n"
      "\r\n"
      "  -- whole line\r\n"
      "from t where c = '--x' || 'a'#$d#$a'b' || '#$d#$a'");
  QString text, result;
  // The second round gets the texts cleaned in the first.
  for (int round = 0; round < 2; ++round) {
    text = sql;
    removeSqlCommentsEx(text, true, false, false, result);
    EXPECT_EQ(result, QStringLiteral("select /*+ index(t) */ a, \r\n   b\r\nfrom t where c = '--x' || 'a\r\nb' || "
                                     "'#$d#$a'\r\n"));
    EXPECT_EQ(text, result);
    text = sql;
    removeSqlCommentsEx(text, true, true, true, result);
    EXPECT_EQ(result, QStringLiteral("select  a, -- first\r\n   b\r\nfrom t where c = '--x' || 'a\r\nb' || "
                                     "'#$d#$a'\r\n"));
    text = sql;
    removeSqlComments(text, false, true, result);
    EXPECT_TRUE(result.contains(QStringLiteral("/* block */")));
  }
  text = sql;
  // removeSqlLineComments also cuts line-end comments but keeps the blank line.
  removeSqlLineComments(text, result);
  EXPECT_EQ(result, QStringLiteral("select /*+ index(t) */ a, -- first\r\n   b\r\n\r\n"
                                   "from t where c = '--x' || 'a\r\nb' || '#$d#$a'\r\n"));
  // removeSqlCommentLines drops block comments, the hint included, plus whole comment and blank
  // lines. It keeps the line-end comment and the #$d#$a joins, and adds no trailing CRLF.
  EXPECT_EQ(removeSqlCommentLines(sql), QStringLiteral("select  a, -- first\r\n   b\r\nfrom t where c = '--x' || "
                                                       "'a'#$d#$a'b' || '#$d#$a'"));
}

// What lies inside a literal or a quoted name is text of it: comment
// marks, blank lines, "--" at a line's start and '#$D#$A' stay there,
// whichever routine cleans the statement.
TEST(SqlTextTestsTest, LiteralsAndQuotedNamesStayAsWritten) {
  struct Case {
    const char *sql;
    const char *cleaned;  // removeSqlCommentsEx: block comments, line-end comments cut, hints kept
  };
  // An unclosed block comment stays as written, while one spanning two lines goes. An apostrophe
  // inside a comment opens no literal, and a double-quoted name protects "--" like a literal does.
  const Case cases[] = {
      {"name <> 'a\r\n-- x' and 1 = 0 and name <> 'y\r\nz'",
       "name <> 'a\r\n-- x' and 1 = 0 and name <> 'y\r\nz'\r\n"},
      {"name <> '#$D#$A'", "name <> '#$D#$A'\r\n"},
      {"name <> 'x''#$D#$A''y'", "name <> 'x''#$D#$A''y'\r\n"},
      {"a = '/* b */' /* c */ and d = '*/' -- e", "a = '/* b */'  and d = '*/' \r\n"},
      {"select 'a\r\n\r\n  \r\nb' from t\r\n\r\nwhere 1 = 1", "select 'a\r\n\r\n  \r\nb' from t\r\nwhere 1 = 1\r\n"},
      {"select \"x -- y\" from t -- z", "select \"x -- y\" from t \r\n"},
      {"select 1 -- it's\r\nfrom t where a = 'b -- c'", "select 1 \r\nfrom t where a = 'b -- c'\r\n"},
      {"select 1 /* it's */ from t where a = '--'", "select 1  from t where a = '--'\r\n"},
      {"select 'a'#$D#$A'b'#$d#$a'c' from t", "select 'a\r\nb\r\nc' from t\r\n"},
      {"select 'a' /* x \r\n y */ from t", "select 'a'  from t\r\n"},
      {"select 1 /* open", "select 1 /* open\r\n"},
  };
  for (const Case &c : cases) {
    QString text = QString::fromLatin1(c.sql), result;
    removeSqlCommentsEx(text, true, false, false, result);
    EXPECT_EQ(result.toStdString(), c.cleaned) << c.sql;
  }
  // The whole comment line goes, but the blank line after it stays, as does everything inside both
  // literals.
  QString text = QStringLiteral("select 'a\r\n-- b' from t\r\n-- weg\r\n\r\nwhere x = '\r\n'"), result;
  EXPECT_EQ(removeSqlLineComments(text, result).toStdString(), "select 'a\r\n-- b' from t\r\n\r\nwhere x = '\r\n'\r\n");
  EXPECT_EQ(removeSqlCommentLines(QStringLiteral("select 'a\r\n\r\n-- b' /* c */ from t\r\n-- weg")).toStdString(),
            "select 'a\r\n\r\n-- b'  from t");
}

}  // namespace
