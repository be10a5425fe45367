// The help texts of the text editor on the embedded engine: table kvd_S04
// (the text-block columns plus For_Block, For_Field and the file columns)
// with general topics, topics of "frmKunde" for client 3, for every client
// and for another client, and a folder.
#pragma once

#include <QFile>
#include <QString>

#include "platform/rtf_codec.h"

inline QString helpTextsSchema() {
  auto rtf = [](const char *text) {
    QString quoted = QString::fromLatin1(plainTextToRtf(QString::fromUtf8(text)));
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  };
  return QStringLiteral(
             "create table KVD_S04 (ID varchar2(32) primary key, SID number(10), BEZ varchar2(80), "
             "FOR_FORMULAR varchar2(60), FOR_BLOCK varchar2(60), FOR_FIELD varchar2(60), INHALT blob, "
             "TV_OWN number(10), TV_LVL number(5), TV_POS number(5), TV_HC number(5), TV_IMG number(5), "
             "MANDANT number(10), INS_USER varchar2(30), UPD_USER varchar2(30), DEL_USER varchar2(30), "
             "DELETED number(5), FILECONTENT blob, FILENAME varchar2(255), FILETYPE varchar2(10));\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, INHALT, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, "
             "DELETED) values ('G1', 1, 'Allgemeines', null, ") +
         rtf("Hilfe für alle Formulare") +
         QStringLiteral(
             ", -1, 0, 1, 1, -1, 0);\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, INHALT, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, "
             "DELETED) values ('K0', 10, 'Kunden', 'frmKunde', null, -1, 0, 1, 0, -1, 0);\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, INHALT, TV_OWN, TV_LVL, TV_POS, TV_IMG, MANDANT, "
             "INS_USER, DELETED) values ('K1', 11, 'Anlegen', 'frmKunde', ") +
         rtf("Neuer Kunde:\r\nName eingeben") +
         QStringLiteral(
             ", 10, 1, 1, 1, 3, 'anna', 0);\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, INHALT, TV_OWN, TV_LVL, TV_POS, MANDANT, "
             "DELETED) values ('K2', 12, 'Suchen', 'frmKunde', null, 10, 1, 2, -1, 0);\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, TV_OWN, TV_LVL, TV_POS, MANDANT, DELETED) "
             "values ('K9', 19, 'Fremder Mandant', 'frmKunde', -1, 0, 2, 4, 0);\r\n"
             "insert into KVD_S04 (ID, SID, BEZ, FOR_FORMULAR, TV_OWN, TV_LVL, TV_POS, MANDANT, DELETED) "
             "values ('Q1', 21, 'Zitat', 'frm''Q', -1, 0, 1, 3, 0);\r\n");
}

// Writes a file to load into a help text; answers its path.
inline QString writeHelpFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}
