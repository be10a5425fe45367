// TnmqInputDialogForm: the modal form an input dialog builds from its
// items for one execution: the button panel, the input panel with one or
// two column panels of groups, the editors, Ctrl+Enter for Ok and the
// check of required entries before it closes with Ok.
#pragma once

#include <QDialog>

class TnmqBitBtn;
class TnmqInputControl;
class TnmqInputDialog;
class TnmqPanel;
struct TInputColumnPlace;

class TnmqInputDialogForm : public QDialog {
  Q_OBJECT

 public:
  // Builds the whole form from the dialog's items and settings.
  explicit TnmqInputDialogForm(TnmqInputDialog &dialog);
  ~TnmqInputDialogForm() override;

  // Takes over what is typed into the editors, checks the required
  // entries (showing the first missing one's message as an error) and
  // closes with Ok when all are there.
  void OkClick();
  // Whether every required entry has a value; shows the first missing
  // one's EmptyMessage with showError otherwise.
  bool CheckRequired();

  TnmqPanel *panelButtons = nullptr;
  TnmqPanel *panelInput = nullptr;
  TnmqPanel *panelLeft = nullptr;
  TnmqPanel *panelRight = nullptr;  // two-column style only
  TnmqBitBtn *btnOk = nullptr;
  TnmqBitBtn *btnCancel = nullptr;  // when the dialog shows it
  TnmqBitBtn *btnHelp = nullptr;    // when the dialog shows it

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildButtons();
  void placeButtons();
  void buildColumns(int clientHeight);
  void fillColumn(TnmqPanel *column, const TInputColumnPlace &place, int columnHeight);

  TnmqInputDialog &dialog_;
};

// Registers the input dialog's screenshots (one and two columns).
void registerInputDialogScreenshots();
