// Open and save dialogs that remember the last file chosen on a form: the
// key "Lastfile" + suffix (the caption when no suffix is given) of the
// form's name in section "Forms" of the user's parameters (the program ini
// when nobody is logged in).
#pragma once

#include <QString>

class QObject;
class TStringList;

// Shows the open dialog (a multi-select one with a list, which receives
// every chosen name). Without a file name, or with startInLastFolder, the
// dialog starts in the remembered file's folder (with startInLastFolder a
// given name keeps only its name part; without a name the remembered one
// is preselected). Otherwise the remembered folder stands in for an empty
// start folder. chosenFile receives the choice (empty when cancelled),
// which is remembered.
void openDialogLastfile(QObject *form, const QString &caption, const QString &startFolder,
                        QString &chosenFile, bool startInLastFolder, TStringList *list,
                        const QString &keySuffix, const QString &filterDescription,
                        const QString &extension, const QString &fileName);
void openDialogLastfileSimple(QObject *form, const QString &caption, const QString &startFolder,
                              QString &chosenFile, const QString &filterDescription,
                              const QString &extension, const QString &fileName);
// The save dialog with the remembered file's folder and name preselected;
// without one, the start folder and the given name.
void saveDialogLastfile(QObject *component, const QString &caption, const QString &startFolder,
                        QString &chosenFile, const QString &keySuffix,
                        const QString &filterDescription, const QString &extension,
                        const QString &fileName);
