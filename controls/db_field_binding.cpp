// The shared binding of the data-aware editors.
#include "controls/db_field_binding.h"

#include <QWidget>

#include "data/datasource.h"
#include "platform/dataset/field.h"

TnmqDBBinding::TnmqDBBinding(QWidget *control) { link_.Control = control; }

void TnmqDBBinding::SetDataSource(TDataSource *source) {
  link_.SetDataSource(source);
  link_.DataEvent(deDataSetChange, nullptr);
}

QString TnmqDBBinding::FieldText() const {
  TField *field = link_.Field();
  return link_.Active() && field ? field->AsString() : QString();
}

bool TnmqDBBinding::SetFieldText(const QString &text) {
  if (!link_.Edit() || !link_.Field()) return false;
  link_.Field()->SetAsString(text);
  return true;
}

QString TnmqDBBinding::ControlFieldName() const {
  if (DataField().isEmpty() || !DataSource()) return QString();
  auto *datasource = qobject_cast<TnmqDatasource *>(DataSource());
  const QString table = datasource ? datasource->TableName() : QString();
  return table.isEmpty() ? DataField() : table + u'.' + DataField();
}

void TnmqDBBinding::BindText(std::function<QString()> read, std::function<void(const QString &)> show) {
  link_.OnDataChange = [this, show] {
    if (startingEdit_) return;  // the typed text stays; it is what will be written
    showing_ = true;
    show(FieldText());
    showing_ = false;
  };
  link_.OnUpdateData = [this, read] {
    if (link_.Field()) link_.Field()->SetAsString(read());
  };
}

bool TnmqDBBinding::TextEdited() {
  if (showing_) return false;
  startingEdit_ = true;
  const bool editing = link_.Edit();
  startingEdit_ = false;
  if (editing) link_.Modified();
  return editing;
}
