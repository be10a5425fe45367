// TfrmnmqStdDialog, the base of the framework's small modal dialogs: Ok
// and Cancel buttons on the right, the descendants' controls in panelMain,
// Ctrl+Enter for Ok (after the focused editor has posted its value), Esc
// for Cancel, optional remembered placement, the focus colours, button
// images from the calling form, and the F7 developer keys.
#pragma once

#include <QDialog>
#include <QString>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/panels.h"

class TfrmnmqStdDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmnmqStdDialog(QWidget *owner = nullptr);
  ~TfrmnmqStdDialog() override;

  // Focuses btnOk so that an editor still holding a typed value posts it,
  // then closes with Ok (1).
  void actOkExecute();
  // F7 with Shift+Alt, Alt or Shift+Alt+Ctrl; True when consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
  // Closes with Cancel (2), as the Cancel button does.
  void reject() override;

  QString PlacementIniFile;
  // The class library's position: placement is restored and saved only
  // for the designed or default position ("poDesigned", "poDefault", ...),
  // never for the centred ones ("poMainFormCenter" as built).
  QString Position = QStringLiteral("poMainFormCenter");

  TnmqPanel *panelButtons;
  TnmqBitBtn *btnOk;
  TnmqBitBtn *btnCancel;
  TnmqPanel *panelMain;
  TnmqActionList *nmqActionList1;
  TnmqAction *actOk;

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool remembersPlacement() const;
  void takeButtonImages(QWidget *owner);
};
