// ShowChoiceDialog through the installed dialog.
#include "foundation/choice_question.h"

#include "foundation/small_text_routines.h"

namespace {

// A function-local static holds the installed dialog, so it is constructed on first use whatever
// the order of static initialisation. It stays empty until setChoiceDialogProc stores one.
TChoiceDialogProc &installed() {
  static TChoiceDialogProc proc;
  return proc;
}

}  // namespace

int ShowChoiceDialog(QWidget *owner, const QString &caption, const QString &question,
                     const QString &groupCaption, const QString &options,
                     const QString &descriptions, int preselected, bool showCancel) {
  // Blank options or no installed dialog answer 0 without showing anything, which is the same
  // value a cancel gives.
  if (isEmpty(options) || !installed()) return 0;
  return installed()(owner, caption, question, groupCaption, options, descriptions, preselected,
                     showCancel);
}

// The current dialog is moved out before the new one is stored, so the caller gets the replaced
// dialog back and can reinstall it later. Passing an empty function uninstalls.
TChoiceDialogProc setChoiceDialogProc(TChoiceDialogProc proc) {
  TChoiceDialogProc before = std::move(installed());
  installed() = std::move(proc);
  return before;
}

const TChoiceDialogProc &choiceDialogProc() { return installed(); }
