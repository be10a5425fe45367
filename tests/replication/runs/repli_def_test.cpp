// Replication definitions: the run of a definition's lines into transport
// files, information mode, the results, what a run leaves behind (working
// copies, datasources on an exception), and the definition list.
#include "replication/runs/repli_def.h"

#include <QDir>
#include <stdexcept>
#include <QFileInfo>

#include "data/data_macro_services.h"
#include "data/data_request.h"
#include "data/db_profile.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/temp_datasource.h"
#include "foundation/context_profile.h"
#include "foundation/context_storer.h"
#include "foundation/date_routines.h"
#include "foundation/macro_services.h"
#include "foundation/progress_dialog.h"
#include "foundation/temp_folder.h"
#include "platform/parallel_deflate.h"
#include "replication/bookkeeping/imported_changes.h"
#include "tests/replication/repli_fixture.h"
#include "tests/replication/test_progress_controls.h"

namespace {

class RepliDef : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    run(QStringLiteral("insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values "
                       "(3, 'G3', 'Kunden', 30, 3, 1, 2);\r\n"
                       "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values "
                       "(4, 'G4', 'Leer', 40, 3, 1, 1);\r\n"
                       "insert into kvd_s1711 (sid, id, bez, s17_sid, typ) values (5, 'G5', 'Ohne', null, 3);\r\n"
                       "insert into kvd_s06 values ('a', 'Anna', 7, null, null);\r\n"
                       "insert into kvd_s06 values ('b', 'Bert', -1, null, null);\r\n"
                       "insert into kvd_s06 values ('c', 'Cora', 9, null, null)"));
  }

  // A line of set 30.
  void addLine(int number, const QString &sql, const QString &params) {
    run(QStringLiteral("insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) values (%1, 'Z%1', 30, %1, '%2', '%3', 'Zeile %1', 0, 0)")
            .arg(number)
            .arg(QString(sql).replace("'", "''"), QString(params).replace("'", "''")));
  }

  bool runDef(const QString &sid, bool infoMode = false) {
    return transportExportRepliDef({.remoteServer = connection.get(),
                                    .sid = sid,
                                    .compareUpdDates = true,
                                    .outputFolder = path(QStringLiteral("out")),
                                    .filePart = QStringLiteral("081124_103000_S"),
                                    .infoMode = infoMode,
                                    .defNumber = QStringLiteral("003")},
                                   lastDate);
  }

  QStringList outFiles() { return QDir(path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name); }

  TDateTime lastDate = 0.0;
};

TEST_F(RepliDef, SkippedLineKeepsNumberingAndFileHasSidecar) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QStringLiteral("DIRECTION=toclient"));
  addLine(2, QStringLiteral("select * from kvd_s06 s06"), QStringLiteral("md_filter=MANDANT"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("7"));
  repliRecordCount = 0;
  ASSERT_TRUE(runDef(QStringLiteral("3")));
  EXPECT_EQ(repliResultText, QStringLiteral("2 Export-Abfragen, Ok"));
  EXPECT_EQ(repliCount, 2);
  EXPECT_EQ(repliRecordCount, 1);
  EXPECT_EQ(dateToStr(lastDate), QStringLiteral("01.01.1800"));
  ASSERT_EQ(outFiles(), (QStringList{"REPLI_081124_103000_S_003_002.trp", "REPLI_081124_103000_S_003_002.trp.md5"}));
  const QString file = path(QStringLiteral("out/REPLI_081124_103000_S_003_002.trp"));
  EXPECT_EQ(contents(file + ".md5"), md5Of(file));
  EXPECT_EQ(blocks(file), QStringList{"kvd_s06 8 id = 1"});
  EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Keine Daten übertragen wegen TOCLIENT")));
}

// Towards the server every line goes, whatever its direction, except a
// line over the installation's own tables: the server takes those only in
// their direction.
TEST_F(RepliDef, AllDirectionsHoldForApplicationTablesOnly) {
  run(QStringLiteral("insert into kvd_s17 values (30, 'Satz')"));
  addLine(1, QStringLiteral("select * from kvd_s06"), QStringLiteral("DIRECTION=TOCLIENT"));
  addLine(2, QStringLiteral("select * from kvd_s17 s17"), QStringLiteral("DIRECTION=TOCLIENT"));
  addLine(3, QStringLiteral("select * from kvd_s17 s17"), QStringLiteral("DIRECTION=BOTH"));
  ASSERT_TRUE(transportExportRepliDef({.remoteServer = connection.get(),
                                       .sid = QStringLiteral("3"),
                                       .outputFolder = path(QStringLiteral("out")),
                                       .filePart = QStringLiteral("081124_103000_S"),
                                       .defNumber = QStringLiteral("003"),
                                       .allDirections = true},
                                      lastDate));
  EXPECT_EQ(outFiles(), (QStringList{"REPLI_081124_103000_S_003_001.trp", "REPLI_081124_103000_S_003_001.trp.md5",
                                     "REPLI_081124_103000_S_003_003.trp", "REPLI_081124_103000_S_003_003.trp.md5"}));
  EXPECT_TRUE(
      repliProtocolText.contains(QStringLiteral("Keine Daten übertragen wegen TOCLIENT\r\nselect * from kvd_s17")));
}

// The sidecar takes the MD5 summed while the file was written; it is the
// file's, also over several chunks of 1 MiB.
TEST_F(RepliDef, TheSidecarHoldsTheMd5SummedWhileTheFileWasWritten) {
  run(QStringLiteral("insert into kvd_s06 (id, name, mandant) with recursive n(i) as (select 1 union all "
                     "select i + 1 from n where i < 30000) select 'k' || i, printf('%040d', i * 7919), i % 97 from n"));
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  ASSERT_TRUE(runDef(QStringLiteral("3")));
  const QString file = path(QStringLiteral("out/REPLI_081124_103000_S_003_001.trp"));
  EXPECT_GT(QFileInfo(file).size(), 3 << 20);
  EXPECT_EQ(keptStreamMd5(file).toLatin1(), md5Of(file));
  EXPECT_EQ(contents(file + ".md5"), md5Of(file));
}

TEST_F(RepliDef, ALineThatIsNoSingleSelectFailsAndRunsNothing) {
  const auto customers = [&] {
    auto st = connection->Session()->Connection().prepare(QStringLiteral("select count(*) from kvd_s06"));
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<Fehler>");
  };
  for (const char *sql : {"begin delete from kvd_s06; end;", "select * from kvd_s06; delete from kvd_s06"}) {
    SCOPED_TRACE(sql);
    run(QStringLiteral("delete from kvd_s1710"));
    addLine(1, QString::fromUtf8(sql), QString());
    repliProtocolText.clear();
    EXPECT_FALSE(runDef(QStringLiteral("3")));
    EXPECT_TRUE(repliProtocolText.contains(QStringLiteral("Die SQL-Anweisung der Definitionszeile wird nicht ausgeführt: ")))
        << repliProtocolText.toStdString();
    EXPECT_EQ(customers(), QStringLiteral("3"));
    EXPECT_TRUE(outFiles().isEmpty());
  }
}

// A definition line's macro tokens give values only. With the data layer
// serving the macro language (so lookup_sql and get_sql run for real), each
// line below would set a parameter or write a file: directly, in the
// nesting form, inside lookup_sql or get_sql, or through a parameter whose
// value holds a macro. Each fails with the German refusal and changes
// nothing; the same line built of value tokens exports.
class DefinitionLineMacros : public RepliDef {
 protected:
  void SetUp() override {
    RepliDef::SetUp();
    SetDefaultConnection(connection.get());
    installDataMacroServices();
    // The user's parameters live in KVD_S50, saved when profiles close.
    run(QStringLiteral("create table KVD_S50 (SID number(10) primary key, ID varchar2(32), DELETED number(5) "
                       "default 0, PROFILEVERSION date, PROFILEDATA blob, PARAMVERSION date, PARAMDATA blob, "
                       "UPD_USER varchar2(40), UPD_DATE date);\r\n"
                       "insert into KVD_S50 (SID, ID) values (17, 'U17')"));
    installDBProfiles();
    profiles = std::make_unique<TnmqContextStorer>();
    profiles->SetConnection(connection.get());
    CreateNmqContext(profiles.get());
    initGloVars();
    profiles->OpenUserProfiles(17, 17);
    nmqContext()->SetGloVar(QStringLiteral("Ansicht"), QStringLiteral("Liste"));
    saveProfiles();
    for (const char *folder : {"tmp", "evil", "user", "prot"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    setParam("GloTempPath", path(QStringLiteral("tmp/")));
    setParam("GloProtPath", path(QStringLiteral("prot/")));
    setParam("GloUserPath", path(QStringLiteral("user/")));
    setParam("GloHelpPath", QStringLiteral("::set_glo_param(GloUserPath, ") + evil() + QStringLiteral(")::"));
    setParam("GloHilfe", QStringLiteral("::set_glo_param(GloCancel, True)::"));
    run(QStringLiteral("create table kvd_t05 (id varchar2(10), name varchar2(80), deleted number(3) default 0);\r\n"
                       "insert into kvd_t05 (id, name) values ('z', '::set_glo_param(GloSQLtraceOn, True)::');\r\n"
                       "insert into kvd_t05 (id, name) values ('y', 'Bert');\r\n"
                       "insert into kvd_s1711 (sid, id, bez, s17_sid, typ) values (6, 'G6', 'Anweisungen', 60, 3)"));
    stored(8, QStringLiteral("select id from kvd_s06 where mandant = 7"));
    stored(9, QStringLiteral("select id from kvd_s06 where name <> '::set_glo_param(GloProtPath, ") + evil() +
                  QStringLiteral(")::'"));
    stored(10, QStringLiteral("select id from kvd_s06 where name <> '::#writeini(") + evil() +
                   QStringLiteral("w.ini, S, K, v)::'"));
  }
  void TearDown() override {
    profiles->CloseProfiles(true);
    setContextProfileFactory({});
    CreateNmqContext(&storer);
    profiles.reset();
    installMacroServices(nullptr);
    SetDefaultConnection(nullptr);
    RepliDef::TearDown();
  }

  QString evil() const { return path(QStringLiteral("evil/")); }
  void setParam(const char *name, const QString &value) {
    nmqContext()->SetGloParamStr(QLatin1String(name), value);
  }
  // Closing saves the profiles into KVD_S50, as the program does when it ends.
  void saveProfiles() {
    profiles->CloseProfiles(false);
    profiles->OpenUserProfiles(17, 17);
  }
  // A line of set 60, which no run here exports: a statement that
  // get_sql(sid, 6) fetches.
  void stored(int sid, const QString &sql) {
    run(QStringLiteral("insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, inaktiv, deleted) values (%1, "
                       "'S%1', 60, %1, '%2', 0, 0)")
            .arg(sid)
            .arg(QString(sql).replace("'", "''")));
  }
  // What a line must not change: the parameters, the user's parameters as
  // saved, the files in the folders a line could have chosen.
  QStringList state() {
    QStringList values;
    for (const char *name : {"GloSQLtraceOn", "GloTempPath", "GloProtPath", "GloUserPath", "GloCancel"})
      values << nmqContext()->GetGloParam(QLatin1String(name), QString());
    values << nmqContext()->GetGloVar(QStringLiteral("Ansicht"), QString());
    saveProfiles();
    auto st = connection->Session()->Connection().prepare(QStringLiteral("select PARAMDATA from KVD_S50"));
    values << (st && st->execute() && st->next() ? QString::fromLatin1(st->value(0).toBytes().toHex())
                                                 : QStringLiteral("<Fehler>"));
    values << QDir(evil()).entryList(QDir::Files) << QDir(path(QStringLiteral("tmp"))).entryList(QDir::Files);
    return values;
  }

  std::unique_ptr<TnmqContextStorer> profiles;
};

TEST_F(DefinitionLineMacros, ALineThatWouldSetOrWriteFailsAndChangesNothing) {
  const QString lines[] = {
      QStringLiteral("select * from kvd_s06 where name <> '::set_glo_param(GloSQLtraceOn, True)::'"),
      QStringLiteral("select * from kvd_s06 where name <> '::#SET_GLO_VAR(Ansicht, Baum)::'"),
      QStringLiteral("select * from kvd_s06 where id <> <:lookup_sql(select '<:set_glo_param(GloTempPath, ") + evil() +
          QStringLiteral("):>' v from dual, v):>"),
      QStringLiteral("select * from kvd_s06 where name <> '::#writeini(") + evil() + QStringLiteral("w.ini, S, K, v)::'"),
      // Only the expansion meets these: a stored statement, a statement
      // that lookup_sql runs, parameters whose values hold a macro, a value
      // that lookup_sql reads from a row.
      QStringLiteral("select * from kvd_s06 where id in (::get_sql(9, 6)::)"),
      QStringLiteral("select * from kvd_s06 where id in (::get_sql(10, 6)::)"),
      QStringLiteral("select * from kvd_s06 where id = '<:lookup_sql(select max(id) m from kvd_t05 where name <> "
                     "'::get_glo_param(GloHilfe)::', m):>'"),
      QStringLiteral("select * from kvd_s06 where name <> '::GloHelpPath::'"),
      QStringLiteral("select * from kvd_s06 where name <> '::get_glo_param(GloHilfe)::'"),
      QStringLiteral("select * from kvd_s06 where name <> '::lookup_sql(select name from kvd_t05 where id = 'z', "
                     "name)::'"),
  };
  const QStringList before = state();
  for (const QString &sql : lines) {
    SCOPED_TRACE(sql.toStdString());
    run(QStringLiteral("delete from kvd_s1710 where s17_sid = 30"));
    addLine(1, sql, QString());
    repliProtocolText.clear();
    EXPECT_FALSE(runDef(QStringLiteral("3")));
    EXPECT_TRUE(repliProtocolText.contains(
        QStringLiteral("Die SQL-Anweisung der Definitionszeile wird nicht ausgeführt: Makrofunktion mit "
                       "Nebenwirkung ist hier nicht zulässig: ::")))
        << repliProtocolText.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(outFiles().isEmpty());
  }
}

TEST_F(DefinitionLineMacros, ValueTokensLookupsAndStoredStatementsExport) {
  addLine(1,
          QStringLiteral("select * from kvd_s06 s06 where s06.mandant in (::GloMandantSID::, 7) and s06.id in "
                         "(::get_sql(8, 6)::) and s06.name <> '::lookup_sql(select name from kvd_t05 where id = "
                         "'y', name)::' and s06.name <> '::get_glo_param(GloUser, x)::'"),
          QString());
  nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("-1"));
  const QStringList before = state();
  ASSERT_TRUE(runDef(QStringLiteral("3"))) << repliProtocolText.toStdString();
  EXPECT_EQ(state(), before);
  EXPECT_EQ(blocks(path(QStringLiteral("out/REPLI_081124_103000_S_003_001.trp"))), QStringList{"kvd_s06 8 id = 1"});
}

struct ClientCase {
  const char *mandant, *filter;
  int rows;
};

class ClientFilter : public RepliDef, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientFilter, CountsInInformationMode) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QStringLiteral("md_filter=") + GetParam().filter);
  nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QString::fromUtf8(GetParam().mandant));
  repliRecordCount = 0;
  ASSERT_TRUE(runDef(QStringLiteral("3"), true));
  EXPECT_EQ(repliRecordCount, GetParam().rows);
  EXPECT_TRUE(outFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RepliDef, ClientFilter,
                         ::testing::Values(ClientCase{"7", "1", 2}, ClientCase{"7", "SYSTEM", 1},
                                           ClientCase{"7", "MANDANT", 1}, ClientCase{"7", "other", 3},
                                           ClientCase{"-1", "1", 3}));

// The definition's name and group come in one look-up; a name may hold
// the look-up's separator and quotes.
TEST_F(RepliDef, TheDefinitionsNameNamesTheLinesProtocol) {
  QDir(dir.path()).mkdir(QStringLiteral("prot"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), path(QStringLiteral("prot/")));
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  for (const QString &name : {QStringLiteral("Kunden"), QStringLiteral("'Kunden; Nord' ;West;")}) {
    SCOPED_TRACE(name.toStdString());
    run(QStringLiteral("update kvd_s1711 set bez = '%1' where sid = 3").arg(QString(name).replace("'", "''")));
    QDir(path(QStringLiteral("prot"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("prot"));
    ASSERT_TRUE(runDef(QStringLiteral("3")));
    EXPECT_EQ(repliResultText, QStringLiteral("1 Export-Abfragen, Ok"));
    QString protocols;
    for (const QString &file : QDir(path(QStringLiteral("prot"))).entryList(QDir::Files))
      protocols += contents(path(QStringLiteral("prot/")) + file);
    EXPECT_TRUE(protocols.contains(QStringLiteral("TransRepli ") + name + QStringLiteral(" (1)"))) << protocols.toStdString();
  }
  nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), QString());
}

TEST_F(RepliDef, ResultsWithoutLines) {
  EXPECT_TRUE(runDef(QStringLiteral("4")));
  EXPECT_EQ(repliResultText, QStringLiteral("0 Export-Abfragen, Ok"));
  EXPECT_FALSE(runDef(QStringLiteral("5")));
  EXPECT_EQ(repliResultText, QStringLiteral("-1 Export-Abfragen, Fehler"));
  EXPECT_EQ(repliCount, -1);
}

TEST_F(RepliDef, BadImportModeEndsTheRunWithoutFile) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QStringLiteral("ImportMode=abc"));
  addLine(2, QStringLiteral("select * from kvd_s06"), QString());
  EXPECT_FALSE(runDef(QStringLiteral("3")));
  EXPECT_EQ(repliResultText, QStringLiteral("2 Export-Abfragen, Fehler"));
  EXPECT_EQ(ui->records().front().message.text, QStringLiteral("Falscher Importmodus \"abc\""));
  EXPECT_TRUE(outFiles().isEmpty());
}

// A tree that does not parse must fail, so the last replication stays.
TEST_F(RepliDef, TreeThatDoesNotParseFailsTheRun) {
  QFile ini(path(QStringLiteral("trans_rep.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[kvd_s06]\r\n1=kvd_s06 id#5\r\n2=kvd_s1711 sid x=kvd_s06.id\r\n");
  ini.close();
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  EXPECT_FALSE(runDef(QStringLiteral("3")));
  EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(RepliDef, ConfirmedCancelFailsTheRunAndSetsGloCancel) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  addLine(2, QStringLiteral("select * from kvd_s06"), QString());
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  ui->queueAnswer(mrYes);
  nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), false);
  const bool result = runDef(QStringLiteral("3"));
  setProgressViewFactory({});
  EXPECT_FALSE(result);
  EXPECT_TRUE(nmqContext()->GetGloParamBool(QStringLiteral("GloCancel"), false));
  EXPECT_EQ(repliResultText, QStringLiteral("2 Export-Abfragen, Fehler"));
  EXPECT_EQ(ui->records().front().message.text, QStringLiteral("Wollen Sie den Export abbrechen?"));
  // The line written before the cancel is whole, with its sidecar; the second never started.
  EXPECT_EQ(outFiles(), (QStringList{"REPLI_081124_103000_S_003_001.trp", "REPLI_081124_103000_S_003_001.trp.md5"}));
  nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), false);
}

// The file cannot be moved back from the temporary folder, or its sidecar
// cannot be written (a folder stands in the way): the line fails and leaves
// neither a file nor a sidecar.
class BlockedOutput : public RepliDef, public ::testing::WithParamInterface<const char *> {};

TEST_P(BlockedOutput, FailsTheLine) {
  const bool viaTemp = QString::fromUtf8(GetParam()).endsWith(QStringLiteral(".trp"));
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  nmqContext()->SetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), viaTemp);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
  setTempFolder(path(QStringLiteral("tmp/")));
  ASSERT_TRUE(QDir(path(QStringLiteral("out"))).mkdir(QString::fromUtf8(GetParam())));
  EXPECT_FALSE(runDef(QStringLiteral("3")));
  nmqContext()->SetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), false);
  setTempFolder(QString());
  EXPECT_EQ(repliResultText, QStringLiteral("1 Export-Abfragen, Fehler"));
  EXPECT_EQ(QDir(path(QStringLiteral("tmp"))).entryList(QDir::Files), QStringList());
  EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(RepliDef, BlockedOutput,
                         ::testing::Values("REPLI_081124_103000_S_003_001.trp",
                                           "REPLI_081124_103000_S_003_001.trp.md5"));

// Through the temporary folder, the working copy goes when the line is
// done.
TEST_F(RepliDef, TheTemporaryWorkingCopyGoesWithTheLine) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  nmqContext()->SetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), true);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
  setTempFolder(path(QStringLiteral("tmp/")));
  EXPECT_TRUE(runDef(QStringLiteral("3")));
  nmqContext()->SetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), false);
  setTempFolder(QString());
  EXPECT_EQ(outFiles(), (QStringList{"REPLI_081124_103000_S_003_001.trp", "REPLI_081124_103000_S_003_001.trp.md5"}));
  EXPECT_EQ(QDir(path(QStringLiteral("tmp"))).entryList(QDir::Files), QStringList());
}

// An exception that leaves the run (here from the caller's label) frees the
// run's datasources on its way; the sanitizer build's leak check sees it.
TEST_F(RepliDef, AnExceptionLeavesNoDatasourceBehind) {
  addLine(1, QStringLiteral("select * from kvd_s06"), QString());
  TestLabel label;
  label.onCaption = [](const QString &) { throw std::runtime_error("Anzeige gestört"); };
  EXPECT_THROW(transportExportRepliDef({.remoteServer = connection.get(),
                                        .sid = QStringLiteral("3"),
                                        .compareUpdDates = true,
                                        .nameLabel = &label,
                                        .outputFolder = path(QStringLiteral("out")),
                                        .filePart = QStringLiteral("081124_103000_S"),
                                        .defNumber = QStringLiteral("003")},
                                       lastDate),
               std::runtime_error);
  // Nor an open progress level that the next run would take for its own.
  EXPECT_EQ(frmProgressDlg, nullptr);
}

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, sec, 0);
}

// The lower bound lies at midnight of the day of the last replication, or
// of the earliest change a late import wrote since, less the margin; the
// day before is taken across a year's end too.
TEST(ExportLowerBound, MidnightOfTheDayBeforeTheMargin) {
  const struct {
    TDateTime last, imported;
    int margin;
    TDateTime bound;
  } cases[] = {
      {at(2032, 1, 1, 0, 0, 2), 0.0, 60, at(2031, 12, 31)},
      {at(2032, 1, 1, 1, 0, 0), 0.0, 60, at(2032, 1, 1)},
      {at(2032, 1, 1, 0, 0, 2), 0.0, 0, at(2032, 1, 1)},
      {at(2031, 3, 1, 0, 30), 0.0, 60, at(2031, 2, 28)},
      {at(2031, 6, 15, 12), at(2031, 6, 13, 23, 30), 60, at(2031, 6, 13)},
      {at(2031, 6, 15, 12), at(2031, 6, 14, 0, 30), 60, at(2031, 6, 13)},
      {at(2031, 6, 15, 12), at(2031, 6, 16, 8), 60, at(2031, 6, 15)},
      // Before the first replication everything goes, margin or not.
      {at(1800, 1, 1), at(2031, 6, 14), 60, at(1800, 1, 1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((dateTimeToText(c.last) + QStringLiteral(" / ") + dateTimeToText(c.imported)).toStdString());
    EXPECT_EQ(dateToStr(exportLowerBound(c.last, c.imported, c.margin)), dateToStr(c.bound));
  }
}

// A pass at 00:00:02 on New Year's Day: the rows changed on the last day of
// the year (also one saved at 23:59:58 and seen only after that pass) go
// with the next export, those of the day before do not; a late import's
// entry written since that pass reaches back to its day, an older entry
// does not.
TEST_F(RepliDef, TheDateRestrictionStartsBeforeTheLastReplicationsDay) {
  run(QStringLiteral(
      "delete from kvd_s06;\r\n"
      "insert into kvd_s06 values ('a', 'spät', 7, to_date('31.12.2031 23:59:58', 'dd.mm.yyyy hh24:mi:ss'), null);\r\n"
      "insert into kvd_s06 values ('b', 'gelöscht', 7, to_date('02.12.2031', 'dd.mm.yyyy'), "
      "to_date('31.12.2031 10:00:00', 'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "insert into kvd_s06 values ('c', 'alt', 7, to_date('30.12.2031 23:59:59', 'dd.mm.yyyy hh24:mi:ss'), null);\r\n"
      "insert into kvd_s06 values ('d', 'neu', 7, to_date('01.01.2032 00:00:01', 'dd.mm.yyyy hh24:mi:ss'), null)"));
  addLine(1, QStringLiteral("select * from kvd_s06 s06"), QStringLiteral("ADD_LAST_TRANS_REPLI_DATE=1"));
  const QString ini = path(QStringLiteral("syncomat.ini"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloInifile"), ini);
  const struct {
    const char *options;  // section Options of the program ini
    const char *entry;    // a late import's entry: its ins_date, or none
    const char *bound;
    int rows;
  } cases[] = {
      {"", nullptr, "31.12.2031", 3},
      {"ExportDateMargin=0\r\n", nullptr, "01.01.2032", 1},
      {"ExportDateMargin=abc\r\n", nullptr, "31.12.2031", 3},
      {"ExportDateMargin=2000000000\r\n", nullptr, "31.12.2031", 3},
      {"", "01.01.2032 00:20:00", "30.12.2031", 4},
      {"", "31.12.2031 22:59:00", "31.12.2031", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.entry ? c.entry : ""));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[Options]\r\n") + c.options);
    file.close();
    run(QStringLiteral("drop table if exists kvd_d1723"));
    if (c.entry)
      run(QStringLiteral("create table kvd_d1723 (id varchar2(32), change_from date, insert_from date, ins_date date);\r\n"
                         "insert into kvd_d1723 values ('e', to_date('30.12.2031 22:00:00', 'dd.mm.yyyy hh24:mi:ss'), "
                         "null, to_date('%1', 'dd.mm.yyyy hh24:mi:ss'))")
              .arg(QString::fromLatin1(c.entry)));
    QDir(path(QStringLiteral("out"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    lastDate = at(2032, 1, 1, 0, 0, 2);
    repliRecordCount = 0;
    ASSERT_TRUE(transportExportRepliDef({.remoteServer = connection.get(),
                                         .sid = QStringLiteral("3"),
                                         .outputFolder = path(QStringLiteral("out")),
                                         .filePart = QStringLiteral("320101_003000_S"),
                                         .defNumber = QStringLiteral("001"),
                                         .runTime = at(2032, 1, 1, 0, 30)},
                                        lastDate));
    EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloLastTransRepliDate"), QString()),
              QString::fromLatin1(c.bound));
    EXPECT_EQ(repliRecordCount, c.rows);
    // The caller's last replication stays as it was.
    EXPECT_EQ(lastDate, at(2032, 1, 1, 0, 0, 2));
  }
  nmqContext()->SetGloParamStr(QStringLiteral("GloInifile"), QString());
}

TEST_F(RepliDef, DefinitionList) {
  TempDatasource ds(connection.get());
  EXPECT_TRUE(get_S17_Rep_Layouts(connection.get(), ds.get(), QStringLiteral("-1"), QString()));
  EXPECT_EQ(ds->RecordCount(), 3);
  EXPECT_TRUE(get_S17_Rep_Layouts(connection.get(), ds.get(), QStringLiteral("12"), QStringLiteral("s1711.sid = 3")));
  EXPECT_EQ(ds->RecordCount(), 1);
}

}  // namespace
