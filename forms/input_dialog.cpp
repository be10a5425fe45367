// The input dialog's items, their collection and the values by name.
#include "forms/input_dialog.h"

#include <QDialog>

#include "data/custom_connection.h"
#include "data/datasource.h"
#include "platform/exceptions.h"

namespace {

// The %1 in text is replaced by name, and the result is thrown as an Exception.
[[noreturn]] void raiseName(const char *text, const QString &name) {
  throw Exception(QString::fromUtf8(text).arg(name));
}

}  // namespace

// ---- TnmqInputControl --------------------------------------------------------

TnmqInputControl::TnmqInputControl(TnmqInputControls *collection) : collection_(collection) {}

// The name is trimmed, and a blank name throws. Names are unique case-insensitively: renaming an
// item to its own name passes, but "FOO" throws when another item already holds "foo".
void TnmqInputControl::SetName(const QString &name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw Exception(QStringLiteral("Eigenschaft Name darf nicht leer sein"));
  TnmqInputControl *other = collection_ ? collection_->FindByName(trimmed) : nullptr;
  if (other && other != this) raiseName("Ein Control mit dem Namen %1 existiert bereits.", trimmed);
  name_ = trimmed;
}

// Example: in a double-column dialog, panel "P1", name "A" and the left column give "<Links> [P1]
// A".
QString TnmqInputControl::DisplayName() const {
  QString text = u'[' + Panel + QStringLiteral("] ") + name_;
  TnmqInputDialog *dialog = collection_ ? collection_->Owner() : nullptr;
  if (dialog && dialog->ColumnStyle == dcsDouble)
    text.prepend(Column == dcLeft ? QStringLiteral("<Links> ") : QStringLiteral("<Rechts> "));
  return text;
}

// This relies on the enum order: every type up to dctTime has a label, plus the three listed.
bool TnmqInputControl::HasLabel() const {
  return ControlType <= dctTime || ControlType == dctMemo || ControlType == dctFBMatchEdit ||
         ControlType == dctFileSelect;
}

// ---- TnmqInputControls ---------------------------------------------------------

TnmqInputControl *TnmqInputControls::Add() {
  // Takes the smallest free number, so with InputControl1 and InputControl3 present the new item
  // gets InputControl2.
  int number = 1;
  while (FindByName(QStringLiteral("InputControl%1").arg(number))) ++number;
  items_.push_back(std::make_unique<TnmqInputControl>(this));
  items_.back()->SetName(QStringLiteral("InputControl%1").arg(number));
  return items_.back().get();
}

// The item is added under its default name before being renamed. A duplicate name throws after the
// add, which leaves the item in the collection.
TnmqInputControl *TnmqInputControls::Add(const QString &name, TnmqDlgControlType kind, const QString &caption,
                                          const QString &panel, TnmqDlgColumn column) {
  TnmqInputControl *item = Add();
  item->SetName(name);
  item->ControlType = kind;
  item->Caption = caption;
  item->Panel = panel;
  item->Column = column;
  return item;
}

// Names match case-insensitively, and the first match wins.
TnmqInputControl *TnmqInputControls::FindByName(const QString &name) const {
  for (const auto &item : items_)
    if (item->Name().compare(name, Qt::CaseInsensitive) == 0) return item.get();
  return nullptr;
}

// There is no range check, so index must be valid.
void TnmqInputControls::Delete(int index) { items_.erase(items_.begin() + index); }

// ---- TnmqInputDialog -------------------------------------------------------------

TnmqInputDialog::TnmqInputDialog(QObject *owner) : QObject(owner), controls_(this) {}

TnmqInputDialog::~TnmqInputDialog() = default;

QDialog *TnmqInputDialog::Form() const { return form_; }

TnmqCustomConnection *TnmqInputDialog::Connection() const { return connection_; }
void TnmqInputDialog::SetConnection(TnmqCustomConnection *connection) { connection_ = connection; }
TnmqDatasource *TnmqInputDialog::Datasource() const { return datasource_; }
void TnmqInputDialog::SetDatasource(TnmqDatasource *datasource) { datasource_ = datasource; }

// Any object that is not a connection casts to null, which clears the connection.
void TnmqInputDialog::SetFormConnection(QObject *connection) {
  SetConnection(qobject_cast<TnmqCustomConnection *>(connection));
}

// Throws for an unknown name, and GetValue and SetValue go through it.
TnmqInputControl &TnmqInputDialog::itemByName(const QString &name) const {
  TnmqInputControl *item = controls_.FindByName(name);
  if (!item) raiseName("Ein Control mit dem Namen %1 existiert nicht.", name);
  return *item;
}

Variant TnmqInputDialog::GetValue(const QString &name) const { return itemByName(name).Value; }

void TnmqInputDialog::SetValue(const QString &name, const Variant &value) { itemByName(name).Value = value; }

// Example: owner window "frmMain" and dialog "dlgAsk" give "frmMain_dlgAsk". A parent that is not
// a window, or an unnamed dialog, gives an empty name.
QString TnmqInputDialog::FormName() const {
  auto *ownerForm = qobject_cast<QWidget *>(parent());
  if (!ownerForm || !ownerForm->isWindow() || objectName().isEmpty()) return QString();
  return ownerForm->objectName() + u'_' + objectName();
}
