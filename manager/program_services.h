// The program's start-up of the process-wide services: every seam through
// which the forms, the controls and the engine reach a dialog or a routine
// of another subsystem is set here, in one place, before the first form.
#pragma once

#include <QList>
#include <QString>
#include <functional>

// Loads Qt's translations (qt_translations.h) and sets every seam (the
// progress dialog's Qt view only with a display). Called once by the
// program's main block, before the main form opens.
void installProgramServices(bool displayAvailable);

// One seam: its name and whether it is set now.
struct TProgramSeam {
  QString name;
  std::function<bool()> isSet;
};
// The seams installProgramServices sets, to check that none is left unset.
// The form dictionary hook is not among them: it belongs to a program that
// hosts the forms, and this one has none.
QList<TProgramSeam> programSeams();
