// The shared binding of the data-aware editors.
#include "controls/db_field_binding.h"

#include <QWidget>

#include "data/datasource.h"
#include "platform/dataset/field.h"

// The link keeps the widget as its control.
TnmqDBBinding::TnmqDBBinding(QWidget *control) { link_.Control = control; }

void TnmqDBBinding::SetDataSource(TDataSource *source) {
  link_.SetDataSource(source);
  // A dataset change is sent right after every switch, a null source included.
  link_.DataEvent(deDataSetChange, nullptr);
}

void TnmqDBBinding::Release() {
  // The data-change handler is dropped before the source is detached.
  link_.OnDataChange = nullptr;
  link_.SetDataSource(nullptr);
}

QString TnmqDBBinding::FieldText() const {
  TField *field = link_.Field();
  // Inactive link or no field: empty text.
  return link_.Active() && field ? field->AsString() : QString();
}

bool TnmqDBBinding::SetFieldText(const QString &text) {
  // Nothing is written, and false is returned, when the link refuses edit state or has no field.
  if (!link_.Edit() || !link_.Field()) return false;
  link_.Field()->SetAsString(text);
  return true;
}

QString TnmqDBBinding::ControlFieldName() const {
  // Table Orders and field Id give Orders.Id. A source that is not a TnmqDatasource, or has an
  // empty table name, gives Id alone.
  if (DataField().isEmpty() || !DataSource()) return QString();
  auto *datasource = qobject_cast<TnmqDatasource *>(DataSource());
  const QString table = datasource ? datasource->TableName() : QString();
  return table.isEmpty() ? DataField() : table + u'.' + DataField();
}

void TnmqDBBinding::BindValue(std::function<Variant()> read, std::function<void(const Variant &)> show) {
  link_.OnDataChange = [this, show] {
    // Starting the edit in TextEdited can raise a data change. Ignoring it keeps the typed value.
    if (startingEdit_) return;  // the typed value stays; it is what will be written
    // While showing, TextEdited returns false, so shown values never start an edit.
    showing_ = true;
    TField *field = link_.Field();
    show(link_.Active() && field ? field->AsVariant() : Variant::Null());
    showing_ = false;
  };
  link_.OnUpdateData = [this, read] {
    if (link_.Field()) link_.Field()->SetAsVariant(read());
  };
}

void TnmqDBBinding::BindText(std::function<QString()> read, std::function<void(const QString &)> show) {
  // The shown text is always FieldText; the Variant passed in is ignored. The written value is the
  // text as a Variant.
  BindValue([read] { return Variant(read()); }, [this, show](const Variant &) { show(FieldText()); });
}

int TnmqDBBinding::FieldSize() const {
  TField *field = link_.Field();
  // A blob field or a missing field gives 0.
  return field && !field->IsBlob() ? field->Size() : 0;
}

bool TnmqDBBinding::TextEdited() {
  if (showing_) return false;
  startingEdit_ = true;
  const bool editing = link_.Edit();
  startingEdit_ = false;
  // The record is marked modified only when edit state was reached.
  if (editing) link_.Modified();
  return editing;
}
