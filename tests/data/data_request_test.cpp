// data_request on the embedded engine and on the recording MS SQL driver:
// rows and last-request texts, the caller's comment, parameter detection and
// binding, the repeated request, the skip of an identical one, the provider
// choice, misuse, database errors with the user's correction, the missing
// system view; and the text routines around it. The MS SQL forms are in
// sql_server_data_request_test.cpp.
#include "tests/data/data_request_fixture.h"

namespace {

TEST_F(DataRequestTest, RowsLastRequestTextsAndTheCommentBlock) {
  const QString sql = QStringLiteral("select * from KVD_K01 where nr >= :nr order by nr");
  ASSERT_EQ(data_request(c.get(), &ds, sql, QStringLiteral("Liste: Kunden"), QStringLiteral("2")), 0);
  EXPECT_EQ(names(), QStringList({"Bernd", "Carla"}));
  // InternLastInfo keeps the statement exactly as the caller gave it, without the comment block.
  EXPECT_EQ(cds.InternLastInfo(), sql);
  EXPECT_EQ(cds.InternLastSQL(), "/* Liste- Kunden */\r\n" + sql + "\r\n");
  EXPECT_EQ(cds.InternLastInfo2(), QStringLiteral("2"));
  EXPECT_EQ(glo(QStringLiteral("GloLastSQL")), sql);
  // The protocol hook gets the cleaned comment and the row count: nr >= 2 gives Bernd and Carla,
  // so 2.
  EXPECT_EQ(protocol, QStringList({"Liste- Kunden|2"}));

  // "*/" inside the comment cannot end the block: the rest stays comment.
  ASSERT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_K01"), QStringLiteral("a */ drop b"), QString()), 0);
  EXPECT_TRUE(cds.InternLastSQL().startsWith(QStringLiteral("/* a * / drop b */\r\n")));
  EXPECT_EQ(cds.RecordCount(), 3);
}

TEST_F(DataRequestTest, ParametersAreFoundOnlyOutsideLiteralsAndComments) {
  const struct {
    const char *sql;
    const char *boundValues;  // GetInternLastInfo2 after a request without values
  } cases[] = {
      {"select id, 'a:x' as t from KVD_K01", ""},
      {"select id from KVD_K01 -- where nr = :nr\r\n", ""},
      {"select id from KVD_K01 /* :nr */", ""},
      {"select id, '::GloUserSID::' as u from KVD_K01", ""},
      {"select id from KVD_K01 where nr = :nr", "-9999"},
  };
  for (const auto &c0 : cases) {
    SCOPED_TRACE(c0.sql);
    // The final true forces a new request each time, so a statement identical to the previous
    // case's is not skipped; with no values given, only a parameter outside literals and comments
    // gets the -9999 filler.
    EXPECT_EQ(data_request(c.get(), &ds, QString::fromLatin1(c0.sql), {}, QString(), true), 0);
    EXPECT_EQ(cds.InternLastInfo2(), QString::fromLatin1(c0.boundValues));
  }
  // Missing values: "-9999" for the first parameter, empty ones for the rest.
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("select id from KVD_K01 where nr = :nr or name = :name"), {},
                         QString(), true),
            0);
  // Both :nr and :name become parameters, the first filled with -9999 and the second left empty;
  // no row has nr = -9999, so none comes back.
  ASSERT_EQ(cds.Params().Count(), 2);
  EXPECT_EQ(cds.Params()[0].AsString(), QStringLiteral("-9999"));
  EXPECT_EQ(cds.Params()[1].AsString(), QString());
  EXPECT_EQ(cds.RecordCount(), 0);
}

TEST_F(DataRequestTest, RepeatedRequestSendsThePreparedStatementWithNewValues) {
  const QString sql = QStringLiteral("select * from KVD_K01 where nr = :nr");
  // The first call prepares the statement with the comment "erste" and binds 1, giving Anna.
  ASSERT_EQ(data_request(c.get(), &ds, sql, QStringLiteral("erste"), QStringLiteral("1")), 0);
  EXPECT_EQ(names(), QStringList({"Anna"}));
  const QString prepared = cds.InternLastSQL();
  setGlo(QStringLiteral("GloLastSQL"), QStringLiteral("unverändert"));  // only the preparation sets it
  // Same statement text, so only the value 2 is bound anew, giving Bernd; the comment "zweite"
  // never reaches the last SQL.
  ASSERT_EQ(data_request(c.get(), &ds, sql, QStringLiteral("zweite"), QStringLiteral("2")), 0);
  EXPECT_EQ(names(), QStringList({"Bernd"}));
  EXPECT_EQ(glo(QStringLiteral("GloLastSQL")), QStringLiteral("unverändert"));
  EXPECT_EQ(cds.InternLastSQL(), prepared);  // still the first comment
  // InternLastInfo2 follows the values of each call, even when the prepared statement is reused.
  EXPECT_EQ(cds.InternLastInfo2(), QStringLiteral("2"));
}

TEST_F(DataRequestTest, ValuesAsAListAreBoundWholeAlsoForTheSaveAndTheRequestAfterIt) {
  // A key that holds the list separator ';' shows whether the values are ever split again.
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_K01 values ('D;1', 4, 'Dora')"))), "");
  const QString sql = QStringLiteral("select * from KVD_K01 where id = :id or name = :name order by nr");
  // :id gets 'D;1', which matches Dora; :name gets ' Anna', which matches nobody because its
  // leading blank is kept.
  ASSERT_EQ(data_request(c.get(), &ds, sql, QString(), QStringList{"D;1", " Anna"}), 0);
  EXPECT_EQ(names(), QStringList({"Dora"}));  // " Anna" keeps its blank
  // The joined text 'D;1; Anna' only records the values; split at ';' it would give three values,
  // not the two that were bound.
  EXPECT_EQ(cds.InternLastInfo2(), QStringLiteral("D;1; Anna"));
  cds.First();
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Dorothea"));
  // Dorothea coming back after the save shows that the following request bound the same two values
  // whole again.
  EXPECT_EQ(apply_updates(c.get(), &ds, QStringLiteral("j")), 0);  // saved, then requested again
  EXPECT_EQ(names(), QStringList({"Dorothea"}));
}

TEST_F(DataRequestTest, AnIdenticalRequestIsSkippedUnlessReopened) {
  const QString sql = QStringLiteral("select * from KVD_K01");
  ASSERT_EQ(data_request(c.get(), &ds, sql, QStringLiteral("L")), 0);
  ASSERT_EQ(s(c->exec_sql(QStringLiteral("insert into KVD_K01 values ('D', 4, 'Dora')"))), "");
  // Upper case and a doubled blank do not count as a new request: it is skipped, and the fourth
  // row inserted just before stays unseen.
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("SELECT *  FROM kvd_k01"), QStringLiteral("L")), 0);
  EXPECT_EQ(cds.RecordCount(), 3);
  // The reopen flag forces the query, which now finds four rows.
  EXPECT_EQ(data_request(c.get(), &ds, sql, QStringLiteral("L"), QString(), true), 0);
  EXPECT_EQ(cds.RecordCount(), 4);
  EXPECT_EQ(protocol, QStringList({"L|3", "L|3", "L|4"}));  // the protocol runs for the skipped one too
}

TEST_F(DataRequestTest, ProviderChoiceAndMisuse) {
  const struct {
    const char *provider;
    int result;
    const char *error;
  } providers[] = {
      {"pADO", -1, "SpezialPrvider pADO erfordert eine eigene Connection"},
      {"sX", -1, "In dieser Programmversion werden keine dynamischen Provider unterstuetzt"},
      {"pDOA", 0, nullptr},
      {" abc ", 0, nullptr},
  };
  for (const auto &p : providers) {
    SCOPED_TRACE(p.provider);
    TnmqClientDataSet own;
    TnmqDatasource source;
    source.SetDataSet(&own);
    source.nmqStandardFieldParams()->Enabled = false;
    // Each provider name goes on a fresh dataset, so one case's state cannot carry into the next.
    own.SetProviderName(QString::fromLatin1(p.provider));
    ui->clear();
    EXPECT_EQ(data_request(c.get(), &source, QStringLiteral("select * from KVD_K01")), p.result);
    if (p.error) {
      // A refused provider gives -1, exactly one message box with its text, and a dataset left
      // closed.
      EXPECT_EQ(boxes(), QStringList({QString::fromLatin1(p.error)}));
      EXPECT_FALSE(own.Active());
    } else {
      // Both accepted names, "pDOA" and " abc " with its blanks, are replaced by the provider "p0"
      // before the rows are read.
      EXPECT_EQ(own.ProviderName(), QStringLiteral("p0"));
      EXPECT_EQ(own.RecordCount(), 3);
    }
  }
  ui->clear();
  TnmqDatasource empty;
  // Four misuses, each answered with -1 and one box, in this order: no datasource, a datasource
  // without a dataset, a blank statement, no connection.
  EXPECT_EQ(data_request(c.get(), nullptr, QStringLiteral("select 1 from dual")), -1);
  EXPECT_EQ(data_request(c.get(), &empty, QStringLiteral("select 1 from dual")), -1);
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("  ")), -1);
  EXPECT_EQ(data_request(nullptr, &ds, QStringLiteral("select 1 from dual")), -1);
  // A null datasource and a datasource lacking its dataset get different texts, so the order of
  // the boxes pins which check answered.
  EXPECT_EQ(boxes(), QStringList({"data_request : DataSource oder DataSet not Assigned",
                                  "data_request : DataSource  DataSet not Assigned",
                                  "data_request ohne SQL nicht zulaessig",
                                  "data_request : Connection konnte nicht ermittelt werden"}));
}

TEST_F(DataRequestTest, DatabaseErrorIsRecordedAndTheUserMayCorrectIt) {
  // With GloReconcileActive on, a failing request opens the SQL error dialog.
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), true);
  // The result is the database error's number, 942 for the ORA-00942 text, and GloReconcileText
  // and GloReconcileCode hold the same error.
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_NIX")), 942);
  EXPECT_TRUE(glo(QStringLiteral("GloReconcileText")).startsWith(QStringLiteral("ORA-00942")));
  EXPECT_EQ(nmqContext()->GetGloParamInt(QStringLiteral("GloReconcileCode"), 0), 942);
  EXPECT_FALSE(cds.Active());
  // SqlErrorDialog has no correction yet, so ask() returns false: one caption is recorded and
  // nothing is retried.
  ASSERT_EQ(sqlError.captions.size(), 1);
  EXPECT_TRUE(sqlError.captions[0].startsWith(QStringLiteral("SQL-Fehler : ORA-00942")));

  // The next dialog answers with this statement; ask() clears the correction after use, so a
  // second failure would not be retried.
  sqlError.correction = QStringLiteral("select * from KVD_K01");
  // The request is retried with the user's statement and succeeds; InternLastInfo then holds the
  // corrected text, not the one passed in.
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_NIX"), {}, QString(), true), 0);
  EXPECT_EQ(cds.RecordCount(), 3);
  EXPECT_EQ(cds.InternLastInfo(), QStringLiteral("select * from KVD_K01"));

  // Switched off: only recorded, no dialog.
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
  sqlError.captions.clear();
  // With the switch off, the error number is still returned, but ask() is never called.
  EXPECT_EQ(data_request(c.get(), &ds, QStringLiteral("select * from KVD_NIX"), {}, QString(), true), 942);
  EXPECT_TRUE(sqlError.captions.isEmpty());
}

TEST_F(DataRequestTest, WrappersAnswerWhetherRowsCame) {
  // The wrappers take no connection, so the dataset has to know its server.
  cds.SetRemoteServer(c.get());
  // These helpers answer true only when the query brings rows; 'where 1 = 2' brings none.
  EXPECT_TRUE(data_request_exists(&ds, QStringLiteral("select * from KVD_K01"), {}, true, false));
  EXPECT_FALSE(data_request_exists(&ds, QStringLiteral("select * from KVD_K01 where 1 = 2"), {}, true, false));
  // The parameter value is passed as text: 'C' exists, 'X' does not.
  EXPECT_TRUE(data_request_params_exists(&ds, QStringLiteral("select * from KVD_K01 where id = :id"), {},
                                         QStringLiteral("C"), true, false));
  EXPECT_FALSE(data_request_params_exists(&ds, QStringLiteral("select * from KVD_K01 where id = :id"), {},
                                          QStringLiteral("X"), true, false));
  // data_request_noparams passes the database error number through instead of a yes or no.
  EXPECT_EQ(data_request_noparams(c.get(), &ds, QStringLiteral("select * from KVD_NIX"), {}, true, false), 942);
}

TEST_F(DataRequestTest, AMissingSystemViewIsRetriedOnce) {
  struct RunningClock {  // the 200 ms wait needs a clock that moves
    // The pinned clock is taken out for this test and put back when running goes out of scope.
    const Clock *pinned = installClock(nullptr);
    ~RunningClock() { installClock(pinned); }
  } running;
  const QString sql = QStringLiteral("select *\r\n  from v$nix_view");
  for (bool active : {true, false}) {
    SCOPED_TRACE(active);
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), active);
    memos.clear();
    const QString statement = sql + (active ? "" : " ");  // another statement starts a new count
    EXPECT_FALSE(c->exec_sql(statement).isEmpty());
    // retryMissingView works from the text in GloReconcileText, so the engine's error is copied
    // there first; the last case below gives it a different error.
    setGlo(QStringLiteral("GloReconcileText"), c->LastErrorText());
    ASSERT_EQ(c->getErrorPosition(QString()), QStringLiteral("2;8"));
    // A missing v$ view is retried once per statement: the first call answers yes, the second for
    // the same statement answers no.
    EXPECT_TRUE(retryMissingView(c.get(), statement));
    EXPECT_FALSE(retryMissingView(c.get(), statement));
    // The user is told through the memo dialog, with the view name and the statement, only when
    // GloReconcileActive is on.
    if (active)
      EXPECT_EQ(memos, QStringList({"V$-Fehler: View v$nix_view wurde nicht gefunden.|" + statement}));
    else
      EXPECT_TRUE(memos.isEmpty());
  }
  // An invalid identifier is not a missing view, so no retry is offered.
  setGlo(QStringLiteral("GloReconcileText"), QStringLiteral("ORA-00904: invalid identifier"));
  EXPECT_FALSE(retryMissingView(c.get(), QStringLiteral("select x from v$other")));
}

// The lines of unresolved functions are dropped from the caller's text
// before the standard filters are joined: whatever lines go, the engine gets
// a whole statement and the deleted row stays hidden.
TEST_F(DataRequestTest, DroppedFunctionLinesLeaveAWholeStatement) {
  // Bernd is marked deleted (-2), so the standard filters hide him, while the runs without them
  // show him.
  ASSERT_EQ(s(c->exec_script(QStringLiteral(
                "create table KVD_K02 (id varchar2(32), nr number(5), name varchar2(40), deleted number(2));\r\n"
                "insert into KVD_K02 values ('A', 1, 'Anna', 0);\r\n"
                "insert into KVD_K02 values ('B', 2, 'Bernd', -2);\r\n"
                "insert into KVD_K02 values ('C', 3, 'Carla', 0);\r\n"))),
            "");
  // Each statement puts ::#nix(1)::, a function that does not resolve, in a different place: alone
  // after where, between conditions, next to brackets, after an alias, before group by, or on a
  // dialect-marked line; the last case's function resolves, and its Anna,Bernd matches nr <> 3.
  const struct {
    const char *sql;
    const char *filtered, *unfiltered;  // names with the standard filters on, off
  } cases[] = {
      {"select * from KVD_K02\r\nwhere ::#nix(1)::\r\norder by nr", "Anna,Carla", "Anna,Bernd,Carla"},
      {"select * from KVD_K02 where ::#nix(1):: order by nr", "Anna,Carla", "Anna,Bernd,Carla"},
      {"select * from KVD_K02\r\nwhere nr > 1\r\nand ::#nix(1)::\r\norder by nr desc", "Carla", "Carla,Bernd"},
      {"select * from KVD_K02\r\nwhere ::#nix(1)::\r\nand nr > 1\r\norder by nr desc", "Carla", "Carla,Bernd"},
      {"select * from KVD_K02\r\nwhere ::#nix(1)::\r\n or nr > 1\r\n", "Carla", "Bernd,Carla"},
      {"select * from KVD_K02\r\nwhere ::#nix(1)::\r\nand(nr > 1)\r\norder by nr desc", "Carla", "Carla,Bernd"},
      {"select * from KVD_K02\r\nwhere (nr < 3)and\r\n::#nix(1)::\r\norder by nr", "Anna", "Anna,Bernd"},
      {"select * from KVD_K02 t\r\nwhere t.nr > 1 and ::#nix(1)::\r\norder by t.nr", "Anna,Carla", "Anna,Bernd,Carla"},
      {"select * from KVD_K02\r\nwhere nr < 3 and\r\n::#nix(1)::\r\norder by nr", "Anna", "Anna,Bernd"},
      {"select name from KVD_K02\r\nwhere ::#nix(1)::\r\ngroup by name\r\norder by name", "Anna,Carla",
       "Anna,Bernd,Carla"},
      {"select * from KVD_K02\r\n::ora::where ::#nix(1)::\r\n::sql::where nr = 2\r\norder by nr", "Anna,Carla",
       "Anna,Bernd,Carla"},
      {"select * from KVD_K02\r\nwhere nr > 0\r\n::sql::and nr = 2\r\nand ::#nix(1)::\r\norder by nr", "Anna,Carla",
       "Anna,Bernd,Carla"},
      // A function that resolves keeps its line.
      {"select * from KVD_K02\r\nwhere nr <> ::#get_glo_param(GloNix, 3)::\r\norder by nr", "Anna", "Anna,Bernd"},
  };
  // Every case runs with the standard filters on and off, with reopen forced so each statement is
  // really sent.
  for (bool standardFilters : {true, false}) {
    ds.nmqStandardFieldParams()->Enabled = standardFilters;
    // In the ::ora:: and ::sql:: cases the ::sql:: line does not narrow the result on this engine:
    // without filters all three names come back, not only Bernd's nr = 2.
    for (const auto &c0 : cases) {
      SCOPED_TRACE(std::string(c0.sql) + (standardFilters ? " (filtered)" : ""));
      // On failure, the streamed error text and last SQL show which statement the engine rejected.
      ASSERT_EQ(data_request(c.get(), &ds, QString::fromLatin1(c0.sql), {}, QString(), true), 0)
          << s(glo(QStringLiteral("GloReconcileText"))) << "\n" << s(cds.InternLastSQL());
      // For example, 'where ::#nix(1):: and nr > 1 order by nr desc' loses its function line but
      // keeps nr > 1, giving Carla,Bernd, or only Carla once the deleted Bernd is filtered.
      EXPECT_EQ(names().join(u','), QString::fromLatin1(standardFilters ? c0.filtered : c0.unfiltered));
      // No macro marker may reach the engine, whether its line was dropped or its function
      // resolved.
      EXPECT_FALSE(cds.InternLastSQL().contains(QStringLiteral("::")));
    }
  }
}

// SQL-level filter items are joined whole: their macros are expanded after
// joining, and an unresolved function in one fails the request instead of
// taking the filter's line away.
TEST_F(DataRequestTest, FilterItemsKeepTheirLines) {
  const QString sql = QStringLiteral("select * from KVD_K01\r\norder by nr");
  // The expected Anna and Carla show that the filter's function resolved to 2, so nr <> 2 was
  // joined into the statement.
  ds.AddFilter(QStringLiteral("(nr <> ::#get_glo_param(GloNix, 2)::)"), false, QString(), 1, 2);
  ASSERT_EQ(data_request(c.get(), &ds, sql, {}, QString(), true), 0) << s(cds.InternLastSQL());
  EXPECT_EQ(names(), QStringList({"Anna", "Carla"}));
  // A second filter whose function cannot resolve stays in the statement, so the request fails and
  // the unexpanded macro is visible in the last SQL.
  ds.AddFilter(QStringLiteral("(nr <> ::#nix(1)::)"), false, QString(), 1, 2);
  EXPECT_NE(data_request(c.get(), &ds, sql, {}, QString(), true), 0);
  EXPECT_TRUE(cds.InternLastSQL().contains(QStringLiteral("::#nix(1)::")));
}

TEST(DataRequestText, SysGuidBecomesOneRawToHexCall) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"select sys_guid() a, RawToHex(SYS_GUID()) b from dual",
       "select rawtohex(sys_guid()) a, rawtohex(sys_guid()) b from dual"},
      {"select 'sys_guid()' from dual", "select 'sys_guid()' from dual"},
      {"select my_sys_guid() from dual", "select my_sys_guid() from dual"},
      {"select 1 from dual", "select 1 from dual"},
  };
  // Any spelling of sys_guid(), bare or already inside RawToHex, ends as one lower-case
  // rawtohex(sys_guid()) call; a quoted literal and a longer name ending in sys_guid stay as they
  // are.
  for (const auto &c : cases) EXPECT_EQ(sqlOracleSysGuid(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
}

TEST(DataRequestText, SubstitutedValuesAreQuotedUnlessIntegerKeys) {
  const struct {
    const char *sql, *name, *value, *out;
  } cases[] = {
      {"where a = :name", "name", "5", "where a = '5'"},
      {"where a = :s1711_sid and b = :SID", "s1711_sid", "5", "where a = 5 and b = :SID"},
      {"where b = :SID)", "sid", "7", "where b = 7)"},
      {"where b = :sid", "sid", "5 or 1=1", "where b = '5 or 1=1'"},
      {"where a = :name", "name", "O'Neil", "where a = 'O''Neil'"},
      {"where a = :name1 or b = ::name or c = ':name'", "name", "5", "where a = :name1 or b = ::name or c = ':name'"},
      {"where a = :name,:name", "name", "x", "where a = 'x','x'"},
  };
  // In these cases only sid-style names with an integer value go in bare; '5 or 1=1' is no integer
  // and is quoted whole, O'Neil has its quote doubled, sid matches :SID regardless of case,
  // :name1, ::name and ':name' are left alone, and both :name in ',' become 'x'.
  for (const auto &c : cases)
    EXPECT_EQ(substituteSqlParams(QString::fromLatin1(c.sql), {QString::fromLatin1(c.name)},
                                  {QString::fromUtf8(c.value)}),
              QString::fromUtf8(c.out))
        << c.sql;
}

}  // namespace
