// The program's build facts, which a numbered system library must share to be
// loaded: CompileInfo and the component version texts.
#pragma once

#include <QString>
#include <QtGlobal>

// 1 for code 21 (memory manager), 2006 for 22 (compiler version), 2 for 23
// (Oracle access component), 65535 otherwise.
quint16 CompileInfo(quint16 code);

// "6.20.0.11" for codes 122 and 123 (Oracle access component), "1.0" for 124
// (connection component), else empty.
QString programCompVersion(quint16 code);
