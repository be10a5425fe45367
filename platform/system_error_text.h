// German texts of the system's error numbers (errno), for the reasons the
// program gives when a file cannot be written, moved or removed: a full
// disk says so instead of an unknown error.
#pragma once

#include <QString>

// The reason errnoValue stands for, without a closing full stop ("Der
// Datenträger ist voll"); a number without a text of its own is named with
// the system's own message.
QString systemErrorText(int errnoValue);
