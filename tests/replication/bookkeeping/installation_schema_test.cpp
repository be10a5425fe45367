// The manager's schema script on the embedded engine: every table opens and
// saves through the data layer with its standard columns, installations
// draw distinct keys, the manager's user keeps its profile, and the engine
// finds, exports and restricts a definition stored in these tables; the
// program's start makes what the script makes where an installation lacks
// it, in one transaction, and refuses a table of the wrong shape.
#include <QDir>
#include <sqlite3.h>

#include "data/apply_updates.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_profile.h"
#include "data/number_ranges.h"
#include "data/ora_session.h"
#include "data/temp_datasource.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/runs/repli_def.h"
#include "tests/manager/installation_schema.h"
#include "tests/replication/repli_fixture.h"

namespace {

// Builds on the engine fixture for its transport-file reader.
class InstallationSchema : public RepliTest {
 protected:
  // A new installation's database file with the schema and its data id.
  std::unique_ptr<TnmqODACConnection> install(const QString &name, int datId) {
    const QString file = path(name);
    QFile(file).open(QIODevice::WriteOnly);
    auto connection = newConnection(file);
    EXPECT_TRUE(connection->openConnection(true, false));
    EXPECT_EQ(createManagerSchema(*connection, datId), QString());
    return connection;
  }
  QString value(TnmqODACConnection &connection, const QString &sql) {
    auto st = connection.Session()->Connection().prepare(sql);
    return st && st->execute() && st->next() ? st->value(0).toText() : QStringLiteral("<none>");
  }
  // The tables and indexes of a database with their columns, one line each.
  // The tables and indexes of a database file with their columns, one line
  // each, read by the engine itself on a connection of its own.
  QStringList objects(const QString &name) {
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path(name)).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
      sqlite3_prepare_v2(db,
                         "select m.type || ' ' || lower(m.name) || ' ' || lower(m.tbl_name) || ' ' || "
                         "ifnull((select group_concat(lower(c.name) || ':' || c.type || ':' || ifnull(c.dflt_value, '') || "
                         "':' || c.pk || ':' || c.\"notnull\", ',') from pragma_table_xinfo(m.name) c), "
                         "(select group_concat(lower(c.name), ',') from pragma_index_info(m.name) c)) "
                         "from sqlite_master m where m.type in ('table', 'index') "
                         "and m.name not like 'sqlite!_%' escape '!' order by m.type, lower(m.name)",
                         -1, &st, nullptr);
    if (!st) ADD_FAILURE() << sqlite3_errmsg(db);
    QStringList lines;
    while (st && sqlite3_step(st) == SQLITE_ROW)
      lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return lines;
  }
  std::unique_ptr<TnmqODACConnection> empty(const QString &name) {
    QFile(path(name)).open(QIODevice::WriteOnly);
    auto connection = newConnection(path(name));
    EXPECT_TRUE(connection->openConnection(true, false));
    return connection;
  }
  // Every table and index of the schema, as the upgrade names them.
  static QStringList everything() {
    QStringList shown;
    for (const TSchemaObject &object : installationSchema()) shown << object.shown();
    return shown;
  }
  static QString text(const QStringList &list) { return list.join(QStringLiteral(" | ")); }
};

// The schema read by the program and the script run by the shell agree:
// an empty database is given every table and index with the script's
// columns; an installation of the version before the import log, the kept
// stamped runs and the indexes keeps its rows and is given what it lacks,
// the stamped runs with the stamps it holds (whose identities it did not
// keep); one up to date is given nothing.
TEST_F(InstallationSchema, TheUpgradeMakesWhatTheScriptMakes) {
  auto script = install(QStringLiteral("script.db"), 1);
  auto made = empty(QStringLiteral("made.db"));
  TInstallationUpgrade upgrade = upgradeInstallation(made.get());
  EXPECT_TRUE(upgrade.upToDate()) << text(upgrade.missing).toStdString() << upgrade.reason.toStdString();
  EXPECT_EQ(text(upgrade.made), text(everything()));
  EXPECT_EQ(objects(QStringLiteral("made.db")), objects(QStringLiteral("script.db")));
  EXPECT_GE(objects(QStringLiteral("made.db")).filter(QStringLiteral("index ")).size(), 4);

  const QString earlier = QStringLiteral(
      "drop table KVD_D91;\r\ndrop table kvd_d1723;\r\ndrop table kvd_d1724;\r\ndrop table kvd_d1725;\r\n"
      "drop index kvd_d1722_ins_date;\r\n"
      "insert into kvd_s1722 (id, code, last_repli) values ('P1', 'S', sysdate);\r\n"
      "insert into kvd_s1722 (id, code) values ('P2', 'K01');\r\n"
      "insert into kvd_d1722 (id, bez, ins_date) values ('R1', 'Programmstart', sysdate)");
  ASSERT_EQ(script->exec_script(earlier), QString());
  upgrade = upgradeInstallation(script.get());
  EXPECT_TRUE(upgrade.upToDate());
  EXPECT_EQ(text(upgrade.made), QStringLiteral("Index kvd_d1722_ins_date | Tabelle kvd_d1723 | Index kvd_d1723_ins_date | "
                                               "Tabelle kvd_d1724 | Index kvd_d1724_code | Index kvd_d1724_sent | Tabelle kvd_d1725 | "
                                               "Index kvd_d1725_row | Index kvd_d1725_written | "
                                               "Tabelle KVD_D91 | Index KVD_D91_INFO | Index KVD_D91_CODE_INS_DATE"));
  EXPECT_EQ(objects(QStringLiteral("script.db")), objects(QStringLiteral("made.db")));
  EXPECT_EQ(value(*script, QStringLiteral("select s.code || p.bez from kvd_s1722 s, kvd_d1722 p where s.id = 'P1'")),
            QStringLiteral("SProgrammstart"));
  EXPECT_EQ(value(*script, QStringLiteral("select count(*) from kvd_d1724")), QStringLiteral("1"));
  EXPECT_EQ(value(*script, QStringLiteral("select k.code from kvd_d1724 k join kvd_s1722 s on s.id = k.id where "
                                          "k.run_time = s.last_repli and k.staged_by is null and k.export_from is null")),
            QStringLiteral("S"));

  upgrade = upgradeInstallation(script.get());
  EXPECT_TRUE(upgrade.upToDate());
  EXPECT_EQ(text(upgrade.made), QString());
}

// One of the program's own tables without a column the program writes
// makes nothing and is named (an application table's columns are not
// checked); a statement that fails undoes what the ones before
// it made.
TEST_F(InstallationSchema, AnUpgradeThatCannotBeWholeMakesNothing) {
  const struct {
    const char *name;
    const char *change;
    const char *missing;
    bool reason;
  } cases[] = {
      {"a log without the MD5",
       "drop index KVD_D91_INFO;\r\nalter table KVD_D91 drop column INFO_4;\r\ndrop index kvd_d1722_ins_date;\r\n"
       "alter table kvd_s50 drop column mandant",  // the application's table: its columns are its own
       "Spalten INFO_4 der Tabelle KVD_D91 | Index kvd_d1722_ins_date | Index KVD_D91_INFO", false},
      {"a name of the log's index taken by a table",
       "drop table KVD_D91;\r\ncreate table KVD_D91_INFO (x number(1))",
       "Tabelle KVD_D91 | Index KVD_D91_INFO | Index KVD_D91_CODE_INS_DATE", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".db");
    auto db = install(name, 1);
    ASSERT_EQ(db->exec_script(QString::fromLatin1(c.change)), QString());
    const QStringList before = objects(name);
    const TInstallationUpgrade upgrade = upgradeInstallation(db.get());
    EXPECT_FALSE(upgrade.upToDate());
    EXPECT_EQ(text(upgrade.missing), QString::fromLatin1(c.missing));
    EXPECT_EQ(text(upgrade.made), QString());
    EXPECT_EQ(!upgrade.reason.isEmpty(), c.reason) << upgrade.reason.toStdString();
    EXPECT_EQ(objects(name), before);
  }
}

TEST_F(InstallationSchema, EveryTableOpensAndSavesWithItsStandardColumns) {
  auto db = install(QStringLiteral("a.db"), 1);
  for (const char *table : {"kvd_s1722", "kvd_s172201", "kvd_d1722", "kvd_s1711", "kvd_s17", "kvd_s1710",
                            "kvd_s5040", "kvd_s50", "kvd_S99", "kvd_S00", "kvd_s0010", "KVD_D92"}) {
    SCOPED_TRACE(table);
    const QString name = QString::fromLatin1(table);
    TempDatasource ds(db.get(), false);
    ASSERT_EQ(data_request_noparams(db.get(), ds.get(), QStringLiteral("select * from ") + name), 0)
        << db->LastErrorText().toStdString();
    ds->DataSet()->Append();
    if (ds->DataSet()->FindField(QStringLiteral("bez"))) ds->asString(QStringLiteral("bez"), QStringLiteral("x"));
    ds->DataSet()->Post();
    EXPECT_EQ(apply_updates_ds(db.get(), ds.get(), false), 0)
        << nmqContext()->GetGloParam("GloReconcileText", QString()).toStdString();
    EXPECT_EQ(value(*db, QStringLiteral("select count(*) from %1 where ins_date is not null and length(id) = 32 "
                                        "and deleted = 0 and mandant = -1").arg(name)),
              QStringLiteral("1"));
  }
}

TEST_F(InstallationSchema, InstallationsDrawDistinctKeys) {
  auto server = install(QStringLiteral("server.db"), 1);
  auto client = install(QStringLiteral("client.db"), 2);
  TnmqClientDataSet a, b;
  a.SetRemoteServer(server.get());
  b.SetRemoteServer(client.get());
  EXPECT_EQ(nextS99(&a, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), 1001);
  EXPECT_EQ(nextS99(&b, QStringLiteral("kvd_s1722"), QStringLiteral("sid")), 1002);
  EXPECT_TRUE(ui.ui().records().empty());
}

TEST_F(InstallationSchema, TheManagersUserKeepsItsParameterProfile) {
  auto db = install(QStringLiteral("a.db"), 1);
  for (bool write : {true, false}) {
    TnmqDBProfile profile;
    profile.SetConnection(db.get());
    profile.SetUserSID(340001);
    profile.SetDataField(QStringLiteral("PARAMDATA"));
    profile.SetVersionField(QStringLiteral("PARAMVERSION"));
    ASSERT_TRUE(profile.Open());
    if (write) profile.WriteString(QStringLiteral("Replica"), QStringLiteral("Last"), QString(), QStringLiteral("ok"));
    else EXPECT_EQ(profile.ReadString(QStringLiteral("Replica"), QStringLiteral("Last"), QString(), QString()), "ok");
    profile.Close(false);
  }
  for (const auto &r : ui.ui().records()) ADD_FAILURE() << r.message.text.toStdString();
}

// A definition marked for the manager, with a BOTH line restricted to the
// rows changed since the last replication and to the client's rows.
TEST_F(InstallationSchema, TheEngineRunsADefinitionStoredInIt) {
  auto db = install(QStringLiteral("a.db"), 1);
  ASSERT_EQ(db->exec_script(QStringLiteral(
                "create table kvd_d20 (id varchar2(32) primary key, name varchar2(40), deleted number(3) default 0, "
                "mandant number(10) default -1, ins_date date, upd_date date, del_date date);\r\n"
                "insert into kvd_d20 (id, name, upd_date) values ('A', 'neu', to_date('07.03.2024', 'dd.mm.yyyy'));\r\n"
                "insert into kvd_d20 (id, name, upd_date) values ('B', 'alt', to_date('01.02.2024', 'dd.mm.yyyy'));\r\n"
                "insert into kvd_d20 (id, name, mandant, upd_date) values ('C', 'fremd', 9, "
                "to_date('07.03.2024', 'dd.mm.yyyy'));\r\n"
                "insert into kvd_s17 (id, sid, bez) values ('S17', 30, 'Kunden');\r\n"
                "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
                "values ('DEF7', 7, 'Kunden', 30, 3, 'syncomat', -1, 1, 1, 1);\r\n"
                "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
                "values ('DEF8', 8, 'Andere', 30, 3, 'x', -1, 1, 2, 1);\r\n"
                "insert into kvd_s5040 (id, obj_id, modus, s50_sid) values ('R1', 'DEF7', 1, 12);\r\n"
                "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params) values ('L1', 1, 30, 1, "
                "'Kunden', 'select * from kvd_d20 d20', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1')")),
            QString());
  {
    TempDatasource defs(db.get(), false);
    EXPECT_TRUE(get_S17_Rep_Layouts(db.get(), defs.get(), QStringLiteral("12"),
                                    QStringLiteral("upper(s1711.suchb) = 'SYNCOMAT' and s1711.sid in (7,8)")));
    EXPECT_EQ(defs->RecordCount(), 1);
  }

  nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), dir.path() + QStringLiteral("/"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("5"));
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  TDateTime last = EncodeDate(2024, 3, 6);
  repliRecordCount = 0;
  ASSERT_TRUE(transportExportRepliDef({.remoteServer = db.get(),
                                       .sid = QStringLiteral("7"),
                                       .compareUpdDates = true,
                                       .outputFolder = path(QStringLiteral("out")),
                                       .filePart = QStringLiteral("240307_140509_K0815"),
                                       .defNumber = QStringLiteral("001"),
                                       .allDirections = true},
                                      last));
  EXPECT_EQ(repliRecordCount, 1);
  EXPECT_EQ(blocks(path(QStringLiteral("out/REPLI_240307_140509_K0815_001_001.trp"))),
            QStringList{QStringLiteral("kvd_d20 8 id = 1")});
}

}  // namespace
