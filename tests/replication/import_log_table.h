// The import log's table KVD_D91 as the manager's schema has it, for the
// tests whose databases are made by hand.
#pragma once

#include <QString>

inline const QString kImportLogTable = QStringLiteral(
    "create table KVD_D91 (ID varchar2(32) primary key, TV_OWN varchar2(32), TV_POS number(10), "
    "TV_LVL number(10), CODE varchar2(40), BEZ varchar2(255) not null, BEM varchar2(255), "
    "MLEVEL number(5), REF_CODE varchar2(80), REF_CODE0 varchar2(80), REF_LFDNR number(10), "
    "PROT_STEP number(10), CLASSNAME varchar2(80), NAME varchar2(80), INFO_1 varchar2(255), "
    "INFO_2 varchar2(255), INFO_3 varchar2(255), INFO_4 varchar2(255), COUNT_1 number(10), "
    "COUNT_2 number(10), COUNT_3 number(10), COUNT_4 number(10), INS_DATE date, UPD_DATE date)");
