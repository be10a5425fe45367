// Installations that send customers: a customer table, one definition
// whose two lines export half the rows each, two client participants, and
// a peer that imports what an output folder holds, so a test sees every
// row that arrived, and how often.
#pragma once

#include <QDateTime>

#include "manager/installation_identity.h"
#include "replication/file/archives.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"
#include "replication/runs/transport_import_dir.h"
#include "tests/manager/program_fixture.h"

inline constexpr int kCustomers = 40;

// The customer table. The definition's files are appended row by row by
// the peer, so a row that arrives twice shows twice.
inline const QString kCustomerTable = QStringLiteral(
    "create table kvd_d20 (id varchar2(32) primary key, nr number(10), name varchar2(80), bem varchar2(4000), "
    "deleted number(3) default 0, mandant number(10) default -1, ins_user number(10), ins_date date, "
    "upd_user number(10), upd_date date, del_user number(10), del_date date)");

inline QString customerDefinition() {
  QString script = kCustomerTable + QStringLiteral(
                                        ";\r\ninsert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');\r\n"
                                        "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, "
                                        "tv_pos, tv_img) values ('S1711', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1)");
  for (const char *half : {"<= 20", "> 20"})
    script += QStringLiteral(";\r\ninsert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values "
                             "('L%1', %1, 20, %1, 'Kunden', 'select * from kvd_d20 d20 where d20.nr %2', "
                             "'ADD_LAST_TRANS_REPLI_DATE=1\r\nImportMode=0', 0)")
                  .arg(half[0] == '<' ? 1 : 2)
                  .arg(QLatin1String(half));
  return script;
}

// The customers' names, each with the prefix.
inline QStringList customers(const QString &prefix = {}) {
  QStringList names;
  for (int i = 1; i <= kCustomers; ++i) names << prefix + QStringLiteral("Kunde %1").arg(i, 2, 10, QLatin1Char('0'));
  return names;
}

class CustomerProgramTest : public ProgramTest {
 public:
  // Waits until the clock is in the second after the present one, so that
  // a run started then has a pass time (and file names) of its own.
  static void nextSecond() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == now) QThread::msleep(20);
  }

  // An installation with the definition, its customers (changed before
  // today) and two client participants K01 and K02 exporting into out1
  // and out2: a copy of one made once.
  void installServer(const QString &name) {
    if (!QFileInfo::exists(database(QStringLiteral("template")))) {
      QString script = customerDefinition();
      for (int p = 1; p <= 2; ++p)
        script += QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                                 "s50_sid) values ('P%1', %2, 'K0%1', 'Filiale %1', '', '', '06:00', -1)")
                      .arg(p)
                      .arg(1000 + p);
      const QStringList names = customers();
      for (int i = 0; i < names.size(); ++i)
        script += QStringLiteral(";\r\ninsert into kvd_d20 (id, nr, name, upd_date) values ('C%1', %1, '%2', "
                                 "to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'))")
                      .arg(i + 1)
                      .arg(names[i]);
      install(QStringLiteral("template"), 1, script);
    }
    copyInstallation(QStringLiteral("template"), name);
    execute(name, QStringLiteral("update kvd_s1722 set out_path = '%1/out' || substr(code, 3)").arg(path(name)));
  }

  // The names a peer holds after importing the folder's archives (a fresh
  // database each time), in name order.
  QStringList peerNames(const QString &folder) {
    const QString empty = path(QStringLiteral("peer.db"));
    if (!QFileInfo::exists(empty)) {
      QFile(empty).open(QIODevice::WriteOnly);
      auto peer = newConnection(empty);
      EXPECT_TRUE(peer->openConnection(true, false));
      EXPECT_EQ(createManagerSchema(*peer, 9), QString());
      EXPECT_EQ(peer->exec_sql(kCustomerTable), QString());
      QDir().mkpath(path(QStringLiteral("prot")));
    }
    const QString db = folder + QStringLiteral(".peer.db");
    QFile::remove(db);
    QFile::copy(empty, db);
    auto peer = newConnection(db);
    if (!peer->openConnection(true, false)) return {QStringLiteral("<keine Verbindung>")};
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), path(QStringLiteral("prot/")));
    SetUnattendedImport(true);
    // The peer is a client of the server that wrote the folder.
    const bool imported = transportImportDir(nullptr, peer.get(), folder + QLatin1Char('/'), nullptr, nullptr, nullptr,
                                             nullptr, false, false, {QStringLiteral("S"), QStringLiteral("21")});
    SetUnattendedImport(false);
    EXPECT_TRUE(imported) << folder.toStdString() << "\n" << repliProtocolText.toStdString();
    auto st = peer->Session()->Connection().prepare(QStringLiteral("select name from kvd_d20 order by name"));
    QStringList names;
    if (st && st->execute())
      while (st->next()) names << st->value(0).toText();
    return names;
  }

  // The folder below an output folder's Temp that holds the runs' own
  // files of the installation name.
  QString runFolder(const QString &name, const QString &outputFolder) {
    return outputFolder + QStringLiteral("/Temp/") + installationIdentity(path(name) + QStringLiteral("/syncomat.ini"));
  }

  // What the runs of the installation name leave in an output folder: its
  // archives only (no staged or half copy), in Temp no file, and in its
  // own folder below Temp archives only.
  void expectNoDebris(const QString &name, const QString &folder) {
    for (const QString &file : QDir(folder).entryList(QDir::Files))
      EXPECT_TRUE(file.endsWith(QLatin1String(".zip")) || (file.startsWith(u'$') && file.endsWith(QLatin1String(".tmp"))))
          << (folder + QLatin1Char('/') + file).toStdString();
    EXPECT_EQ(QDir(folder + QStringLiteral("/Temp")).entryList(QDir::Files), QStringList()) << folder.toStdString();
    for (const QString &file : QDir(runFolder(name, folder)).entryList(QDir::Files))
      EXPECT_TRUE(file.endsWith(QLatin1String(".zip"))) << (runFolder(name, folder) + QLatin1Char('/') + file).toStdString();
  }

  // After a clean run: each participant stamped without error, no debris
  // in its output folder, and its peer every customer once.
  void expectDelivered(const QString &name) {
    EXPECT_EQ(query(name, QStringLiteral("select count(*) from kvd_s1722 where last_repli is null or last_state <> 0")),
              QStringLiteral("0"));
    for (const char *out : {"/out1", "/out2"}) {
      const QString folder = path(name) + QLatin1String(out);
      expectNoDebris(name, folder);
      EXPECT_EQ(peerNames(folder), customers()) << folder.toStdString();
    }
  }

  // An installation (a copy of the template) whose only participant,
  // coded code, exports its customers, named with prefix, into folder.
  void installSender(const QString &name, const QString &code, const QString &folder, const QString &prefix) {
    installServer(name);
    execute(name, QStringLiteral("delete from kvd_s1722 where code = 'K02'; "
                                 "update kvd_s1722 set code = '%1', out_path = '%2'; "
                                 "update kvd_d20 set name = '%3' || name")
                      .arg(code, folder, prefix));
  }

  // The transport files and sidecars of a run of the template's definition,
  // its lines written with the import mode, made in folder: what a peer
  // would deliver into an input folder, unpacked. The script, when given,
  // first changes the template's copy that exports them.
  void exportTemplate(const QString &folder, int importMode = 0, const QString &script = {}) {
    copyInstallation(QStringLiteral("template"), QStringLiteral("source"));
    if (!script.isEmpty()) execute(QStringLiteral("source"), script);
    execute(QStringLiteral("source"),
            QStringLiteral("update kvd_s1710 set params = replace(params, 'ImportMode=0', 'ImportMode=%1')").arg(importMode));
    auto source = newConnection(database(QStringLiteral("source")));
    EXPECT_TRUE(source->openConnection(true, false));
    QDir().mkpath(folder);
    nmqContext()->SetGloParamStr(QStringLiteral("GloProtPath"), path(QStringLiteral("source/user/")));
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), path(QStringLiteral("source/user/")));
    TDateTime last = 0.0;
    EXPECT_TRUE(transportExportRepliDef({.remoteServer = source.get(),
                                         .sid = QStringLiteral("21"),
                                         .serverSide = true,
                                         .compareUpdDates = true,
                                         .outputFolder = folder,
                                         .filePart = QStringLiteral("240307_100000_S"),
                                         .defNumber = QStringLiteral("001"),
                                         .runTime = EncodeDate(2024, 3, 7) + EncodeTime(11, 0, 0, 0)},
                                        last));
  }

  // The archives of a run of the template's definition, made here: what a
  // peer would deliver into an input folder.
  QStringList templateArchives() {
    const QString out = path(QStringLiteral("source/out/"));
    exportTemplate(out);
    QStringList archives;
    for (const QString &file : QDir(out).entryList({QStringLiteral("*.trp")}, QDir::Files, QDir::Name)) {
      QString packed = out + file;
      EXPECT_TRUE(zipFile(packed, false, true, false, true));
      archives << packed;
    }
    return archives;
  }
};
