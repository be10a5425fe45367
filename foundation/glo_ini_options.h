// Loading the application ini into global parameters and folders at
// start-up (loadGloIniOptions).
#pragma once

#include <QString>

// Reads the application ini (found by programIniFile) into global
// parameters, the action-list switch, the application title, the
// environment and the folder parameters, and answers the user's own ini
// file through userIniFile (empty when the ini's folder cannot be made).
// Raises EnmqStartUp, after its error box, when no temporary working
// folder can be made or a symbolic link stands in place of the user
// folder or a folder below it: the program must not run on.
void loadGloIniOptions(const QString &iniName, bool onlyIfExists, bool userFolderDefault,
                       QString &userIniFile);

class TnmqContext;

// The colour parameters (GloColor_...) from section "Colors" of the
// application ini when its UseGloColors is set, else of the user's ini;
// a missing file or key gives the key's default. loadGloIniOptions calls
// it; a window shown without a start-up (the screenshots) calls it alone.
void loadGloColours(TnmqContext &ctx, const QString &iniFile, const QString &userIniFile);

// The WordApplication parameter from the value read and the word processors
// installed: any value but 1 or 2 gives 0; 1 or 2 becomes 0 when neither is
// installed, 1 with Word alone, 2 with StarOffice alone, and stays with both.
int wordApplicationParam(int value, bool wordInstalled, bool starOfficeInstalled);
