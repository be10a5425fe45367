// The input box behind InputQuery.
#include "platform/ui/input_query_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/input_query.h"
#include "platform/ui_service.h"

// value is both the initial text and the answer; it changes only when the box ends with mrOk, and
// on false it is left as passed.
bool InputQueryDialog(const QString &caption, const QString &prompt, QString &value) {
  // The dialog lives on the stack; the layout, label, edit and buttons are its children and are
  // destroyed with it.
  QDialog dialog;
  // The fixed object names let each widget be found with findChild.
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(caption);
  auto *column = new QVBoxLayout(&dialog);
  auto *label = new QLabel(prompt, &dialog);
  label->setObjectName(QStringLiteral("Prompt"));
  auto *edit = new QLineEdit(value, &dialog);
  edit->setObjectName(QStringLiteral("Edit"));
  // The initial text is selected, so typing replaces it.
  edit->selectAll();
  // A mnemonic in the prompt moves focus to the edit.
  label->setBuddy(edit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(label);
  column->addWidget(edit);
  column->addWidget(buttons);
  dialog.resize(300, dialog.sizeHint().height());
  // The dialog runs through the UI service, so a service without windows decides the outcome.
  if (uiService().execDialog(dialog) != mrOk) return false;
  value = edit->text();
  return true;
}

void installInputQueryDialog() { setInputQueryProc(InputQueryDialog); }
