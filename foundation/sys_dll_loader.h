// Loader of the numbered system libraries (libnmq00.so .. libnmq99.so in the
// program folder): loads a library on first demand, checks that it was built
// like the program (CompileInfo / getCompVersion), keeps it for the life of
// the process and hands out the addresses of its exports.
#pragma once

#include <QString>
#include <QtGlobal>

#include "foundation/compile_info.h"
#include "platform/shared_library.h"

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
