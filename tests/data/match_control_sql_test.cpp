// The statement of a lookup run and its fetch against the embedded engine,
// the stored definitions, the cached lookup, and the MS SQL form on the
// recording driver: the typed text is a bound value, never statement text.
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "data/ora_session.h"
#include "data/table_cache.h"
#include "platform/dataset/field.h"
#include "tests/box_texts.h"
#include "tests/data/sql_server_fixture.h"
#include "tests/warning_lines.h"

namespace {

// Converts to std::string so that failing comparisons print readable text.
std::string s(const QString &text) { return text.toStdString(); }

}  // namespace

// ---- The statement of a run against the embedded engine --------------------------

namespace {

class MatchSql : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // The reference table holds five rows: i3 contains a quote and macro-like text, i4 is marked
    // DELETED -1, and i5 has SKZ 7. The definitions table holds one stored definition under the
    // code FB_AUSWAHL.
    oracle = memoryDatabase({
        "create table KVD_A0101 (ID varchar2(32), SID number(10), CODE varchar2(10), BEZ varchar2(40), SKZ number(5), "
        "VIP number(2), SUCHB varchar2(40), BESCHREIBUNG varchar2(200), DELETED number(2), AUSWAHL number(2), "
        "MANDANT number(10), TV_OWN number(10))",
        "insert into KVD_A0101 values ('i1', 1, '100', 'Müller', 6, 1, 'MUELLER', 'd1', 0, 1, 1, -1)",
        "insert into KVD_A0101 values ('i2', 2, '123', 'O''Brien', 6, 0, 'OBRIEN', 'd2', 0, 1, 1, -1)",
        "insert into KVD_A0101 values ('i3', 3, '124', 'O''Brien ::GloUserSID:: ::#x', 6, 0, 'X', 'd3', 0, 0, 1, -1)",
        "insert into KVD_A0101 values ('i4', 4, '200', 'O''Brien 42 ', 6, 0, 'Y', 'd4', -1, 1, 1, -1)",
        "insert into KVD_A0101 values ('i5', 5, '300', 'Peter', 7, 1, 'PETER', 'd5', 0, 1, 2, -1)",
        "create table kvd_s0104 (ID varchar2(32), SID number(10), CODE varchar2(30), mc_params varchar2(2000), "
        "mc_filter varchar2(200), mc_refsql varchar2(2000), mc_pickitems varchar2(2000), CACHE_MODUS number(2))",
        "insert into kvd_s0104 values ('a', 1, 'FB_AUSWAHL', 'RefTableName=KVD_A0101\r\nRefSKZ=6\r\n"
        "FieldList=CODE;BEZ\r\nResultFields=SID\r\nMatchStyle=DropDown', '', '', '', 0)",
    });
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
    // GloUserSID is given a value, so any expansion of the typed macro text would show up in the
    // results; row i4 contains that value.
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("42"));
    match.SetConnection(oracle.get());
    match.RefTableName = QStringLiteral("KVD_A0101");
    // Table KVD_A0101 with SKZ 6 gives the alias A0101_06 that appears in the expected statements.
    match.RefSKZ = 6;
    match.FieldList = QStringLiteral("CODE;BEZ");
    match.ResultFields = QStringLiteral("SID;BEZ");
    match.DisplayFields = QStringLiteral("BEZ");
    match.SetFilterFB = false;
  }

  // The BEZ values of the fetched candidates, in SID order.
  QStringList fetched() {
    // The names are sorted, so the comparisons do not depend on the fetch order.
    QStringList names;
    TDataSet *ds = match.GetResultDataSource()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName(QStringLiteral("BEZ"))->AsString();
    names.sort();
    return names;
  }

  std::unique_ptr<TnmqODACConnection> oracle;
  TMatchControl match;
};

}  // namespace

TEST_F(MatchSql, StatementAndWhereTextWithTheSearchBound) {
  // "Pe*r" becomes the bound value "PE%R%": it is upper-cased, the * becomes %, and a trailing %
  // is added. The same value is bound once for BEZ and once for SUCHB.
  match.SearchText = QStringLiteral("Pe*r");
  ASSERT_EQ(match.BuildMatchSQL(), 0);
  EXPECT_EQ(s(match.MatchSQL), "SELECT CODE,BEZ \r\n\r\n,SID\r\nFROM KVD_A0101 A0101_06\r\n");
  EXPECT_EQ(s(match.MatchWhere),
            "(A0101_06.DELETED > -1)\r\n and (A0101_06.SKZ = 6)\r\n and "
            "((( UPPER (A0101_06.BEZ) LIKE :MC_SEARCH1 ) ) OR (( UPPER (A0101_06.SUCHB) LIKE :MC_SEARCH2 ) ))");
  EXPECT_EQ(match.MatchParamNames, QStringList({"MC_SEARCH1", "MC_SEARCH2"}));
  EXPECT_EQ(match.MatchParamValues, QStringList({"PE%R%", "PE%R%"}));
  EXPECT_TRUE(match.HasDescriptionColumn);

  // An empty search on a table with VIP: the VIP column and condition; not
  // when the edit holds a value.
  match.SearchText.clear();
  match.VIPFilterOn = true;
  match.IncludeInactive = true;
  match.SetFilterMD = true;
  // A mandant value that is not a number does not reach the statement text; the condition reads
  // MANDANT = 0 instead.
  nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("1 or 1=1"));
  // With IncludeInactive the deleted condition widens from > -1 to > -2, so rows marked -1
  // qualify.
  match.Filter = QStringLiteral("A0101_06.CODE <> '999'");
  ASSERT_EQ(match.BuildMatchSQL(), 0);
  EXPECT_EQ(s(match.MatchSQL),
            "SELECT CODE,BEZ \r\n\r\n,SID\r\n,VIP\r\n,A0101_06.DELETED as Match_Aktiv_Inaktiv\r\nFROM KVD_A0101 A0101_06\r\n");
  EXPECT_EQ(s(match.MatchWhere),
            "(A0101_06.DELETED > -2)\r\n and (A0101_06.SKZ = 6)\r\n and (A0101_06.VIP = 1)\r\n and "
            "(A0101_06.CODE <> '999')\r\n and (A0101_06.MANDANT = 0)");
  // A current value in the edit drops the VIP condition even though VIPFilterOn is still set.
  match.CurrentValue = QStringLiteral("5");
  ASSERT_EQ(match.BuildMatchSQL(), 0);
  EXPECT_FALSE(match.MatchWhere.contains(QStringLiteral("VIP")));
}

TEST_F(MatchSql, SearchTextIsRoutedToItsColumns) {
  // With NumSearchable a search made only of digits goes to CODE alone.
  match.NumSearchable = true;
  const struct {
    const char *search, *where, *value;
  } cases[] = {
      {"Muel<", "(( UPPER (A0101_06.SUCHB) LIKE :MC_SEARCH1 ) )", "MUEL%"},
      {"<Muel", "(( UPPER (A0101_06.SUCHB) LIKE :MC_SEARCH1 ) )", "MUEL%"},
      {"M<ller", "((( UPPER (A0101_06.BEZ) LIKE :MC_SEARCH1 ) ) OR (( UPPER (A0101_06.SUCHB) LIKE :MC_SEARCH2 ) ))",
       "M<LLER%"},
      {"123", "(( UPPER (A0101_06.CODE) LIKE :MC_SEARCH1 ) )", "123%"},
      {"Abc.", "((( UPPER (A0101_06.BEZ) = :MC_SEARCH1 ) ) OR (( UPPER (A0101_06.SUCHB) = :MC_SEARCH2 ) ))", "ABC"},
      {"a;b", "((( UPPER (A0101_06.BEZ) LIKE :MC_SEARCH1 ) ) OR (( UPPER (A0101_06.SUCHB) LIKE :MC_SEARCH2 ) ))",
       "A_B%"},
  };
  for (const auto &c : cases) {
    match.SearchText = QString::fromUtf8(c.search);
    ASSERT_EQ(match.BuildMatchSQL(), 0);
    EXPECT_EQ(s(match.MatchWhere), "(A0101_06.DELETED > -1)\r\n and (A0101_06.SKZ = 6)\r\n and " + std::string(c.where))
        << c.search;
    EXPECT_EQ(s(match.MatchParamValues.value(0)), c.value) << c.search;
  }
}

TEST_F(MatchSql, OwnSelectChecksAndDeletedMarker) {
  WarningLines warnings;
  int failures = 0;
  // The handler receives the failure code of BuildMatchSQL, so failures can be compared with the
  // return value.
  match.OnBeforeMatch = [&](QObject *, TField *, TMatchControl *, int code, bool &) { failures = code; };
  // The macro in the own select is replaced in either letter case, both in the outer and in the
  // nested query.
  match.RefSQL.SetText(QStringLiteral("select kat.SID, kat.BEZ from KVD_A0101 kat\r\nwhere ::MC_DELETED_FILTER::\r\n"
                                      "and kat.SID in (select SID from KVD_A0101 where ::mc_deleted_filter::)"));
  ASSERT_EQ(match.BuildMatchSQL(), 0);
  EXPECT_EQ(s(match.MatchSQL), "select kat.SID, kat.BEZ from KVD_A0101 kat\r\nwhere DELETED > -1\r\n"
                               "and kat.SID in (select SID from KVD_A0101 where DELETED > -1)\r\n");
  // The alias is taken from the own select and upper-cased.
  EXPECT_EQ(s(match.ActAlias), "KAT");
  match.SetMultiSelable(true);
  match.MultiSelFieldName = QStringLiteral("MARK");
  // The multi-select field MARK does not occur in the own select, so the build fails with -12.
  EXPECT_EQ(match.BuildMatchSQL(), -12);
  EXPECT_EQ(failures, -12);
  match.RefSQL.Clear();
  match.TreeListActive = true;
  // AUSWAHL is among the reserved names, checked without regard to case; together with the active
  // tree list the build fails with -14.
  match.MultiSelFieldName = QStringLiteral("auswahl");
  EXPECT_EQ(match.BuildMatchSQL(), -14);
  EXPECT_EQ(failures, -14);
  EXPECT_TRUE(warnings.lines.join("|").contains(QStringLiteral("Match : MultiSelFieldName nicht im SQL-Statement")));
  EXPECT_TRUE(warnings.lines.join("|").contains(
      QStringLiteral("Match : ungueltiger MultiSelFieldName, verboten sind TV_POS, AUSWAHL, TV_IMG")));
  match.RefTableName.clear();
  // Without a table name and without an own select the build fails with -6.
  EXPECT_EQ(match.BuildMatchSQL(), -6);
}

TEST_F(MatchSql, TypedMacrosAndQuotesFindExactlyTheirRow) {
  // The typed text is bound as a value, so the quote and the macro-like parts match only row i3
  // literally, and nothing is expanded to the 42 of row i4.
  match.SearchText = QStringLiteral("O'Brien ::GloUserSID:: ::#x");
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  EXPECT_EQ(fetched(), QStringList({"O'Brien ::GloUserSID:: ::#x"}));
  match.SearchText = QStringLiteral("O'Brien");
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  // As a prefix search, "O'Brien" also finds i3; i4 is still excluded as deleted.
  EXPECT_EQ(fetched(), QStringList({"O'Brien", "O'Brien ::GloUserSID:: ::#x"}));
  match.IncludeInactive = true;
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  // Including inactive rows adds the deleted row i4, giving 3.
  EXPECT_EQ(fetched().size(), 3);
}

TEST_F(MatchSql, CachedLookupFiltersLocallyWithTheTypedTextQuoted) {
  CreateCacheMan(oracle.get());
  // Cache mode 1 with a cache manager fetches the whole table and filters it locally.
  match.CacheMode = 1;
  match.SearchText = QStringLiteral("o'brien ::#");
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  EXPECT_TRUE(match.CachedDataSetAttached());
  EXPECT_TRUE(s(match.MatchSQL).rfind("SELECT A0101_06.SUCHB\r\n ,  A0101_06.SKZ\r\n ,  A0101_06.DELETED\r\n ,  CODE,BEZ", 0) == 0)
      << s(match.MatchSQL);
  // In the local filter the typed text appears upper-cased as a literal with its quote doubled,
  // and the # appears as %.
  EXPECT_TRUE(s(match.MatchFilterWhere).find("(SUCHB LIKE 'O''BRIEN ::%')") != std::string::npos)
      << s(match.MatchFilterWhere);
  EXPECT_EQ(fetched(), QStringList({"O'Brien ::GloUserSID:: ::#x"}));
  // The cached dataset is released before the next run uses the database.
  CacheMan()->ReleaseCachedDataSet(match.GetResultDataSource());
  // A condition the local filter cannot evaluate runs the statement.
  match.SetCachedDataSetAttached(false);
  // A filter with a function call cannot be evaluated by the local filter, so the statement runs
  // against the database.
  match.Filter = QStringLiteral("upper(BEZ) like 'O%'");
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  EXPECT_FALSE(match.CachedDataSetAttached());
  EXPECT_EQ(fetched(), QStringList({"O'Brien ::GloUserSID:: ::#x"}));
  FreeCacheMan();
}

TEST_F(MatchSql, StoredDefinitionIsReadOnceAndOnlyWithACode) {
  TMatchControl plain;
  plain.SetConnection(oracle.get());
  // Without a definition code, checking marks the definition as loaded and reads nothing.
  plain.CheckMatchDef();
  EXPECT_TRUE(plain.DefinitionLoaded());
  EXPECT_EQ(s(plain.RefTableName), "");
  TMatchControl stored;
  stored.SetConnection(oracle.get());
  stored.SetAAMatchDefDDCode(QStringLiteral("FB_AUSWAHL"));
  stored.CheckMatchDef();
  EXPECT_EQ(s(stored.RefTableName), "KVD_A0101");
  EXPECT_EQ(s(stored.DefinitionMatchStyle), "DropDown");
  stored.RefTableName = QStringLiteral("changed");
  stored.CheckMatchDef();  // loaded already
  EXPECT_EQ(s(stored.RefTableName), "changed");
  // Setting another code makes the next check read again; an unknown code reports the box text
  // below.
  stored.SetAAMatchDefDDCode(QStringLiteral("FEHLT"));
  stored.CheckMatchDef();
  EXPECT_EQ(boxTexts(ui.ui()).value(0), QStringLiteral("TMatchControl.CheckMatchDef : MatchDefinition nicht gefunden: FEHLT"));
}

namespace {

class MatchSqlServer : public SqlServerTest {};

}  // namespace

TEST_F(MatchSqlServer, TypedTextTravelsAsABoundValueOnly) {
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  // The scripted answer serves statements that match the pattern with one row, SID 3 and the
  // macro-like BEZ text.
  db->addAnswer(QStringLiteral("information_schema|syscolumns|KVD_A0101"),
                DbScriptAnswer::withRows({QStringLiteral("SID"), QStringLiteral("BEZ")},
                                         {{DbValue(qint64(3)), DbValue(QStringLiteral("O'Brien ::GloUserSID:: ::#x"))}}),
                -1);
  TMatchControl match;
  match.SetConnection(mssql.get());
  match.RefTableName = QStringLiteral("KVD_A0101");
  match.FieldList = QStringLiteral("SID;BEZ");
  match.SetFilterFB = false;
  match.SearchText = QStringLiteral("O'Brien ::GloUserSID:: ::#x");
  ASSERT_EQ(match.ExecuteMatchSQL(), 0);
  bool sawSelect = false;
  // Each executed statement is checked for the typed text; none may carry it.
  for (const DbRecordedCall &call : db->calls()) {
    if (call.kind != DbRecordedCall::Kind::Execute) continue;
    EXPECT_FALSE(call.sql.contains(QStringLiteral("Brien"), Qt::CaseInsensitive)) << s(call.sql);
    EXPECT_FALSE(call.sql.contains(QStringLiteral("GloUserSID"), Qt::CaseInsensitive)) << s(call.sql);
    if (call.sql.contains(QStringLiteral("FROM KVD_A0101"))) {
      sawSelect = true;
      ASSERT_FALSE(call.parameters.empty());
      // The bound value is the typed text upper-cased, with # turned into % and a trailing %
      // added.
      EXPECT_EQ(s(call.parameters[0].toText()), "O'BRIEN ::GLOUSERSID:: ::%X%");
    }
  }
  EXPECT_TRUE(sawSelect);
}
