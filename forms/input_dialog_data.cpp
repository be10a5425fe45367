// Executing the input dialog: the values from the datasource, the modal
// form, the editors read back and the values written into the datasource.
#include <memory>

#include "data/datasource.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_editors.h"
#include "forms/input_dialog_form.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"

namespace {

// An item takes part in the exchange with the datasource only when FieldName is set; unbound items
// keep whatever Value they hold between executions.
bool boundToField(const TnmqInputControl &item) { return !item.FieldName.isEmpty(); }

// A check box's value from its field: the field as integer is not 0; a
// null field gives an unassigned value.
Variant checkBoxValue(TnmqDatasource &ds, const QString &fieldName) {
  const Variant value = ds.asVariant(fieldName);
  // Null and empty both give an unassigned Value, which the check box editor later shows
  // unchecked.
  if (value.IsNull() || value.IsEmpty()) return Variant();
  return ds.AsInteger(fieldName) != 0;
}

Variant fieldValue(TnmqDatasource &ds, const QString &fieldName) {
  const Variant value = ds.asVariant(fieldName);
  return value.IsNull() ? Variant() : value;
}

}  // namespace

void TnmqInputDialog::loadFromDatasource() {
  TnmqDatasource &ds = *datasource_;
  for (int i = 0; i < controls_.Count(); ++i) {
    TnmqInputControl &item = *controls_.Items(i);
    if (!boundToField(item)) continue;
    // Check boxes get a boolean from the field read as integer; every other kind gets the field's
    // variant, with null turned into an unassigned Value.
    item.Value = item.ControlType == dctCheckBox ? checkBoxValue(ds, item.FieldName) : fieldValue(ds, item.FieldName);
    if (item.ControlType == dctMatchEdit) {
      const QString keyField = item.Properties().EditMask;
      // For a match edit, EditMask names the key field; without one, KeyValue is cleared.
      item.KeyValue = keyField.isEmpty() ? Variant() : fieldValue(ds, keyField);
    }
  }
}

void TnmqInputDialog::writeToDatasource() {
  TnmqDatasource &ds = *datasource_;
  for (int i = 0; i < controls_.Count(); ++i) {
    const TnmqInputControl &item = *controls_.Items(i);
    if (!boundToField(item)) continue;
    if (item.ControlType == dctCheckBox) {
      // An unassigned check box Value is written as 0, never as null.
      const bool checked = !item.Value.IsEmpty() && !item.Value.IsNull() && item.Value.ToBool();
      ds.asInteger(item.FieldName, checked ? 1 : 0);
    } else if (item.IsDateKind() && (item.Value.IsEmpty() || item.Value.IsNull())) {
      // Date kinds without a value write null rather than an empty variant.
      ds.asVariant(item.FieldName, Variant::Null());
    } else {
      ds.asVariant(item.FieldName, item.Value);
    }
    // The key is written after the value, into the field that EditMask names.
    if (item.ControlType == dctMatchEdit && !item.Properties().EditMask.isEmpty())
      ds.asVariant(item.Properties().EditMask, item.KeyValue);
  }
}

void TnmqInputDialog::readEditors() {
  for (int i = 0; i < controls_.Count(); ++i) readInputEditor(*controls_.Items(i), form_);
}

bool TnmqInputDialog::Execute() {
  // Without a datasource, the items' current Values (for example set by SetValue) fill the
  // editors.
  if (datasource_) loadFromDatasource();
  auto form = std::make_unique<TnmqInputDialogForm>(*this);
  form_ = form.get();
  const bool ok = uiService().execDialog(*form) == mrOk;
  // readEditors finds the editors through form_, so it must run before form_ is cleared and the
  // form is freed.
  if (ok) readEditors();
  form_ = nullptr;
  form.reset();
  // Writing happens only after Ok and after the form is freed. With Cancel the datasource is
  // untouched, though the Values already hold what loadFromDatasource read.
  if (ok && datasource_) writeToDatasource();
  return ok;
}
