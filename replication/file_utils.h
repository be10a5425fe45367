// File utilities of the engine: copying the files of a folder that match a
// mask into another folder.
#pragma once

#include <QString>

// Copies every file of sourceFolder that matches mask (names compared
// without regard to case) over the same name in targetFolder, reporting a
// failed copy in a box; the source files stay. True when every copy
// succeeded (also when none matched).
bool copyFilesByMask(const QString &sourceFolder, const QString &targetFolder, const QString &mask);
