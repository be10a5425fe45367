// The choice dialog behind ShowChoiceDialog (foundation/choice_question.h):
// a question, a group of radio buttons with optional descriptions below
// each, OK and (optionally) Cancel.
#pragma once

#include <QDialog>
#include <QStringList>

#include "foundation/choice_question.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TfrmAbfrageDlg : public QDialog {
 public:
  explicit TfrmAbfrageDlg(QWidget *parent = nullptr);

  QPlainTextEdit *Memo1;
  QGroupBox *rbg;
  QWidget *panelButton;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // Builds one radio button (and one label when descriptions are given)
  // per option; the descriptions are cut or padded to the options' count.
  void buildOptions(const QStringList &options, const QStringList &descriptions,
                    bool withDescriptions);
  // Checks the 1-based option; 0 or out of range checks none.
  void checkOption(int number);
  // 1-based number of the checked option, 0 when none is checked.
  int checkedOption() const;
  QList<QRadioButton *> radioButtons() const { return radios_; }
  QList<QLabel *> descriptionLabels() const { return labels_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QVBoxLayout *optionsLayout_;
  QList<QRadioButton *> radios_;
  QList<QLabel *> labels_;
};

// Makes the dialog ShowChoiceDialog's (the program's start-up does).
void installChoiceDialog();
