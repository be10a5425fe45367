// Loader of the numbered system libraries (libnmq00.so .. libnmq99.so in the
// program folder): loads a library on first demand, checks that it was built
// like the program (CompileInfo / getCompVersion), keeps it for the life of
// the process and hands out the addresses of its exports.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/shared_library.h"

// The program's own build facts: 1 for code 21 (memory manager), 2006 for 22
// (compiler version), 2 for 23 (Oracle access component), 65535 otherwise.
quint16 CompileInfo(quint16 code);

// The program's version texts: "6.20.0.11" for codes 122 and 123 (Oracle
// access component), "1.0" for 124 (connection component), else empty.
QString programCompVersion(quint16 code);

// Asks the library's CompileInfo and getCompVersion and compares the answers
// with the program's. Returns 0 and an empty message for a compatible
// library; otherwise -1 (query exports missing) or 401..405 for the first
// mismatch, with its message.
int CheckSysDllCompatibility(TModuleHandle module, QString &message);

// The address of the export name of system library index, loading and
// checking the library on the first request. Returns nullptr when the
// library lacks the export. Raises Exception for an index outside 0..99, a
// missing file, a failed load and an incompatible library; a library that
// failed the check stays refused for the rest of the process.
void *GetSysDllProc(int index, const QString &name);

// The file that GetSysDllProc loads for index: the system-library folder,
// "libnmq", the index as two digits and ".so".
QString sysDllFileName(int index);

// The folder searched for system libraries; empty (the default) means the
// folder of the running program.
void setSysDllFolder(const QString &folder);
