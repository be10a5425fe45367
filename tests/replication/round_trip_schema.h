// The tables of the round-trip and crash tests: a record tree (KVD_T10 with
// its children in KVD_T11) with every kind of column that travels, and the
// definition tables a side needs to run its own definition.
#pragma once

#include <QByteArray>
#include <QString>

inline const QString kAppTables = QStringLiteral(
    "create table KVD_T10 (id varchar2(32) primary key, name varchar2(60), note clob, pic blob, "
    "amount number(12,2), born date, upd_date date, ins_date date, del_date date, del_user varchar2(10), "
    "deleted number(3) default 0, mandant number(10));\r\n"
    "create table KVD_T11 (id varchar2(32) primary key, t10_id varchar2(32), text varchar2(60), "
    "upd_date date, del_date date, del_user varchar2(10), deleted number(3) default 0, "
    "mandant number(10));\r\n");

// What the other side needs to run its own definition back.
inline const QString kDefinitionTables = QStringLiteral(
    "create table kvd_s1711 (sid number(10), id varchar2(40), bez varchar2(40), s17_sid number(10), "
    "typ number(3), tv_lvl number(3), tv_pos number(3), deleted number(3) default 0);\r\n"
    "create table kvd_s1710 (sid number(10), id varchar2(40), s17_sid number(10), lfdnr number(5), "
    "inhalt varchar2(400), params varchar2(200), bez varchar2(40), inaktiv number(1), deleted number(3));\r\n");


// The record tree of KVD_T10 for the engine's settings file.
inline const QByteArray kTreeSettings = "[KVD_T10]\r\n1=KVD_T10 ID\r\n2=KVD_T11 ID T10_ID=KVD_T10.ID\r\n";
