// The choice question: one of several options, asked in the choice dialog
// of the widget library (foundation/ui/choice_dialog.h), which the
// program's start-up installs.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Answers the 1-based number of the chosen option, 0 when cancelled, when
// the options are blank (then nothing is shown) or while no dialog is
// installed. Options and descriptions are ";"-separated; preselected is
// 1-based, 0 for none.
int ShowChoiceDialog(QWidget *owner, const QString &caption, const QString &question,
                     const QString &groupCaption, const QString &options,
                     const QString &descriptions, int preselected, bool showCancel);

using TChoiceDialogProc =
    std::function<int(QWidget *owner, const QString &caption, const QString &question,
                      const QString &groupCaption, const QString &options,
                      const QString &descriptions, int preselected, bool showCancel)>;
// Installs the dialog (empty: none) and answers the one it replaces.
TChoiceDialogProc setChoiceDialogProc(TChoiceDialogProc proc);
const TChoiceDialogProc &choiceDialogProc();
