// The text editor's help texts (mode 6): the preparation of the form, the
// loading and saving of the help texts, and what showing an entry adds.
// Mode 6 is not opened by any entry point of this system yet; until its
// help texts are built here, it finds nothing to show.
#include "forms/memo_edit_form.h"

bool TfrmnmqMemoEditForm::prepareHelpTexts() { return loadHelpTextdata(); }

bool TfrmnmqMemoEditForm::loadHelpTextdata() { return false; }

bool TfrmnmqMemoEditForm::saveHelptextdata() { return true; }

void TfrmnmqMemoEditForm::showHelpTextEntry(TnmqDatasource *) {}
