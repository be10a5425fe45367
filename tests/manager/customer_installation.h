// The application data of the installations that the program's tests let
// exchange rows: one customer table and one definition whose line goes
// both ways, restricted to the rows changed since the last replication.
#pragma once

#include <QString>

// The script; moreParams (lines of name=value) join the line's parameters.
inline QString customerInstallation(const QString &moreParams = QString()) {
  return QStringLiteral(
             "create table kvd_d20 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
             "mandant number(10) default -1, ins_user number(10), ins_date date, upd_user number(10), upd_date date, "
             "del_user number(10), del_date date);\r\n"
             "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');\r\n"
             "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
             "values ('S1711', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
             "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, "
             "1, 'Kunden', 'select * from kvd_d20 d20', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1%1', 0)")
      .arg(moreParams.isEmpty() ? QString() : QStringLiteral("\r\n") + moreParams);
}
