// Loading the application ini into global parameters and folders at
// start-up (loadGloIniOptions).
#pragma once

#include <QString>

// Reads the application ini (found by programIniFile) into global
// parameters, the action-list switch, the application title, the
// environment and the folder parameters, and answers the user's own ini
// file through userIniFile (empty when the start failed early).
void loadGloIniOptions(const QString &iniName, bool onlyIfExists, bool userFolderDefault,
                       QString &userIniFile);
