// The library's compatibility answers, taken from the same build facts as
// the program's own so that a library and a program from one build agree.
#pragma once

#include <QtGlobal>

// The program's CompileInfo answer for code.
quint16 libraryCompileInfo(quint16 code);

// The version text for code as a constant zero-terminated text that stays
// valid for the life of the library: "6.20.0.11" for 122 and 123, "1.0" for
// 124, "" otherwise.
const char *libraryCompVersion(quint16 code);
