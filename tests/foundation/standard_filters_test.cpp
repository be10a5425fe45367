// The standard filter conditions: area, function area, registration state,
// the main alias, the session's selected values, letters and their names.
#include "foundation/standard_filters.h"

#include <gtest/gtest.h>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/clock.h"
#include "scripted_macro_services.h"

namespace {

// Each test gets a fresh context with the globals reset, a fixed session GUID and a pinned clock,
// whose day appears in the registration conditions.
class StandardFiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = CreateNmqContext(&storer);
    initGloVars();
    set("GloSessionGUID", "{a1b2}");
    // Both variables are cleared so that the environment of the machine running the tests cannot
    // change the area conditions. TearDown clears the developer flag again because the area test
    // sets it.
    qunsetenv("USERDOMAIN");
    qunsetenv("NMQ_DEVELOPER_MACHINE");
  }
  void TearDown() override {
    qunsetenv("NMQ_DEVELOPER_MACHINE");
    FreeNmqContext();
  }
  void set(const char *name, const char *value) const {
    context->SetGloParamStr(QLatin1String(name), QString::fromUtf8(value));
  }
  void setBool(const char *name, bool value) const { context->SetGloParamBool(QLatin1String(name), value); }

  // Members are built in declaration order, so the clock exists before scopedClock refers to it.
  PinnedClock clock{EncodeDate(2024, 3, 6) + EncodeTime(14, 30, 5, 0)};
  ScopedClock scopedClock{clock};
  TnmqContextStorer storer;
  TnmqContext *context = nullptr;
  ScriptedMacroServicesGuard services;
};

TEST_F(StandardFiltersTest, AreaConditionFollowsTheUsersAreas) {
  struct Case {
    const char *zb;
    const char *gkzFilter;
    bool superAdmin;
    bool developer;
    const char *alias;
    const char *sql;
    const char *expected;
  };
  // No areas gives a condition that matches nothing. Entries are trimmed, empty ones skipped, and
  // quotes doubled. The five-character codes move into a subquery on the session's selection table
  // with the GUID upper-cased. A GKZ filter replaces the list, and a super admin gets '%' unless
  // on a developer machine.
  const Case cases[] = {
      {"", "", false, false, "d", "", "(1 = 2)"},
      {"A;B", "", false, false, "d", "", "( ( d.ZB = 'A') or ( d.ZB = 'B'))"},
      {" A ; ;B ", "", false, false, "d", "", "( ( d.ZB = 'A') or ( d.ZB = 'B'))"},
      {"A", "", false, false, "d", "", "(   d.ZB = 'A' )"},
      {"O'Neil", "", false, false, "d", "", "(   d.ZB = 'O''Neil' )"},
      {"ABCDE;AB;FGHIJ;C1;KLMNO", "", false, false, "d", "",
       "(   d.ZB in ( SELECT ID_VALUE FROM KVD_S5011 WHERE MODUS = 0 AND SESSION_ID = '{A1B2}' AND "
       "TABELLENNAME = 'ZB_FILTER')    or ( d.ZB = 'AB')    or ( d.ZB = 'C1') )"},
      {"A;B", "('01','02')", false, false, "d", "", "( ( d.ZB IN ('01','02') ))"},
      {"A;B", "", true, false, "d", "", "(d.ZB = '%')"},
      {"A;B", "", true, true, "d", "", "( ( d.ZB = 'A') or ( d.ZB = 'B'))"},
      {"A;B", "", false, false, "", "select * from kvd_d0101 b", "( ( B.ZB = 'A') or ( B.ZB = 'B'))"},
      {"A;B", "", false, false, "", "select * from dual", "(1=1)"},
  };
  for (const Case &c : cases) {
    set("GloZB", c.zb);
    set("GloGKZ_Filter", c.gkzFilter);
    setBool("GloIsSuperAdmin", c.superAdmin);
    qputenv("NMQ_DEVELOPER_MACHINE", c.developer ? "1" : "0");
    QString condition = QStringLiteral("alt");
    EXPECT_EQ(getZBFilter(QString::fromUtf8(c.sql), QString::fromUtf8(c.alias), condition).toStdString(),
              c.expected)
        << c.zb << " super " << c.superAdmin;
    // The output parameter is overwritten with the same text that is returned.
    EXPECT_EQ(condition, QString::fromUtf8(c.expected));
  }
}

TEST_F(StandardFiltersTest, FunctionAreaConditionForLetters) {
  struct Case {
    const char *letters;
    const char *alias;
    const char *fbField;
    bool keepDash;
    const char *expected;
  };
  // Every condition starts with the '%' test and adds one like per letter. FB_FIELD took effect
  // only with alias D0101 here. "-" is dropped unless the flag is set, a missing alias leaves a
  // bare column, and blank letters give an empty condition.
  const Case cases[] = {
      {"HW", "d", "FB", false, "( ( d.FB = '%' )    or ( d.FB like '%H%')    or ( d.FB like '%W%')   )"},
      {"H", "D0101", "FB2", false, "( ( D0101.FB2 = '%' )    or ( D0101.FB2 like '%H%')   )"},
      {"H", "d", "FB2", false, "( ( d.FB = '%' )    or ( d.FB like '%H%')   )"},
      {"H", "d0101", "", false, "( ( d0101.FB = '%' )    or ( d0101.FB like '%H%')   )"},
      {"H-", "", "FB", false, "( ( FB = '%' )    or ( FB like '%H%')   )"},
      {"H-", "", "FB", true, "( ( FB = '%' )    or ( FB like '%H%')    or ( FB like '%-%')   )"},
      {" ", "d", "FB", false, ""},
  };
  for (const Case &c : cases) {
    set("FB_FIELD", c.fbField);
    setBool("GloBetriebeOhneAngemeldeteFBAnzeigen", c.keepDash);
    QString condition = QStringLiteral("alt");
    buildFBFilter(QString::fromUtf8(c.letters), QString::fromUtf8(c.alias), condition);
    EXPECT_EQ(condition.toStdString(), c.expected) << c.letters << " " << c.alias;
  }
}

TEST_F(StandardFiltersTest, RightsGiveTheLettersOfTheDataLevel) {
  // With the read, write and admin masks cleared, only the query mask supplies the letters H and
  // W.
  for (TnmqFBAccess access : {faRead, faWrite, faAdmin}) context->SetFBMask(flData, access, 0);
  context->SetFBMask(flData, faQuery, FbLettersToMask(QStringLiteral("HW")));
  QString condition;
  EXPECT_EQ(getFBFilter(QStringLiteral("d"), condition).toStdString(),
            "( ( d.FB = '%' )    or ( d.FB like '%H%')    or ( d.FB like '%W%')   )");
  QString letters;
  // The full alphabet is both returned and written to the output parameter.
  EXPECT_EQ(grantAllDataFB(letters), FbAlphabet);
  EXPECT_EQ(letters, FbAlphabet);
}

TEST_F(StandardFiltersTest, RegistrationConditionByMode) {
  struct Case {
    const char *alias;
    int mode;
    const char *column;
    const char *expected;
  };
  // A missing date counts as the low date, so the row counts as registered when it has no end date
  // or one after the clock's day.
  const char *registered = "( nvl( d.abmeldung ,'31.12.1920') <= '31.12.1920' or d.abmeldung > '06.03.2024')";
  // Mode 1 negates the condition, mode 2 empties it, and mode 5 or a blank alias leaves it
  // unchanged. Alias D010101X uses abgemeldet even when Abmeldung is passed, while other column
  // names are used as given.
  const Case cases[] = {
      {"d", 0, "", registered},
      {"d010101x", 1, "",
       "not ( nvl( d010101x.abgemeldet ,'31.12.1920') <= '31.12.1920' or d010101x.abgemeldet > "
       "'06.03.2024')"},
      {"D010101X", 0, "Abmeldung",
       "( nvl( D010101X.abgemeldet ,'31.12.1920') <= '31.12.1920' or D010101X.abgemeldet > '06.03.2024')"},
      {"d", 0, "ende", "( nvl( d.ende ,'31.12.1920') <= '31.12.1920' or d.ende > '06.03.2024')"},
      {"d", 2, "", ""},
      {"d", 5, "", "alt"},
      {" ", 0, "", "alt"},
  };
  for (const Case &c : cases) {
    QString condition = QStringLiteral("alt");
    getAbmeldungFilter(QString::fromUtf8(c.alias), c.mode, condition, QString::fromUtf8(c.column));
    EXPECT_EQ(condition.toStdString(), c.expected) << c.alias << " " << c.mode;
  }
  QString text;
  // The flag picks the low substitute date, and false picks the high one.
  EXPECT_EQ(nvlDateField(QStringLiteral("d"), QStringLiteral("von"), true, text),
            "nvl( d.von ,'31.12.1920')");
  EXPECT_EQ(nvlDateField(QStringLiteral("d"), QStringLiteral("bis"), false, text),
            "nvl( d.bis ,'01.01.9999')");
}

TEST_F(StandardFiltersTest, MainAliasFromHintOrFromClause) {
  struct Case {
    const char *sql;
    const char *alias;
  };
  // A D0101_ALIAS hint wins. Otherwise the alias of kvd_d0101, kvd_vd0101 or a suffixed kvd_vd0101
  // name is returned upper-cased. A missing alias, kvd_d0101_x or a table inside a line comment
  // gives an empty text.
  const Case cases[] = {
      {"select * from KVD_D0101 a /*+ D0101_ALIAS = b */", "b"},
      {"select * from kvd_d0101 x, kvd_vd0101 y", "X"},
      {"select * from kvd_vd0101 y, kvd_d0101 x", "X"},
      {"select * from kvd_x a,\r\n KVD_vD0101_01 v where a.id = v.id", "V"},
      {"select * from kvd_vd0101_d010102_regnr r order by 1", "R"},
      {"select * from kvd_d0101", ""},
      {"select * from kvd_d0101_x z", ""},
      {"select * from dual -- kvd_d0101 k", ""},
  };
  for (const Case &c : cases) {
    QString alias = QStringLiteral("alt");
    EXPECT_EQ(getMainAlias(QString::fromUtf8(c.sql), alias).toStdString(), c.alias) << c.sql;
  }
}

TEST_F(StandardFiltersTest, SessionSelectionStatement) {
  set("GloSessionGUID", "{a'b}");
  QString sql;
  EXPECT_EQ(
      selectionFilterSql(QStringLiteral("kvd_d0101"), false, sql).toStdString(),
      "SELECT * FROM KVD_S5011 WHERE MODUS = 0 AND SESSION_ID = '{A''B}' AND TABELLENNAME = 'KVD_D0101'");
  // A blank table name with the flag set selects ID_VALUE and leaves out the table-name condition.
  EXPECT_EQ(selectionFilterSql(QStringLiteral(" "), true, sql).toStdString(),
            "SELECT ID_VALUE FROM KVD_S5011 WHERE MODUS = 0 AND SESSION_ID = '{A''B}'");
}

TEST_F(StandardFiltersTest, LetterNamesAndTheOracleConnection) {
  // Lookup keys are built as table|letter|column.
  services->lookups["kvd_a0101|H|kurzb"] = QStringLiteral("Hyg");
  services->lookups["kvd_a0101|W|kurzb"] = QStringLiteral("Wass");
  QString names;
  // Names are joined with "-". An unknown letter is dropped when another letter has a name and
  // kept when none has. "H-W" is returned as given. The five lookups come from HW (2), HQ (2) and
  // Q (1), so "H-W" looks nothing up.
  EXPECT_EQ(fbLettersToNames(nullptr, QStringLiteral("HW"), names), "Hyg-Wass");
  EXPECT_EQ(fbLettersToNames(nullptr, QStringLiteral("HQ"), names), "Hyg");
  EXPECT_EQ(fbLettersToNames(nullptr, QStringLiteral("Q"), names), "Q");
  EXPECT_EQ(fbLettersToNames(nullptr, QStringLiteral("H-W"), names), "H-W");
  EXPECT_EQ(services->lookupCalls.size(), 5);

  // Only the Oracle connection together with GloUseODAC makes it active.
  EXPECT_FALSE(isODACActive(nullptr));
  services->oracleConnection = true;
  EXPECT_FALSE(isODACActive(nullptr));
  setBool("GloUseODAC", true);
  EXPECT_TRUE(isODACActive(nullptr));
  services->oracleConnection = false;
  EXPECT_FALSE(isODACActive(nullptr));
}

}  // namespace
