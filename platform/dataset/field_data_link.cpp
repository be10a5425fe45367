// The field data link: binding, notifications and write-back.
#include "platform/dataset/field_data_link.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

// Returns early only when the name is unchanged and a field is already bound, so setting the same
// name again retries the lookup after it failed. OnDataChange fires in every other case, even when
// the field cannot be found, so the control can clear itself.
void TFieldDataLink::SetFieldName(const QString &name) {
  if (name == fieldName_ && field_) return;
  fieldName_ = name;
  rebind();
  fire(OnDataChange);
}

bool TFieldDataLink::CanModify() const { return active_ && field_ && field_->CanModify(); }

// Calls the dataset's Edit only when the link is not already editing. The return value comes from
// updateState, so it reflects the state the dataset actually reached, not just the request.
bool TFieldDataLink::Edit() {
  TDataSource *source = DataSource();
  if (!editing_ && source && source->AutoEdit() && CanModify()) source->DataSet()->Edit();
  updateState();
  return editing_;
}

// modified_ is cleared before OnUpdateData runs, so a handler that calls UpdateRecord again does
// not write the value back a second time.
void TFieldDataLink::UpdateRecord() {
  if (!modified_) return;
  modified_ = false;
  fire(OnUpdateData);
}

void TFieldDataLink::rebind() {
  TDataSource *source = DataSource();
  TDataSet *dataSet = source ? source->DataSet() : nullptr;
  // Without a data source, or while the source reports dsInactive, field_ becomes null.
  const bool active = dataSet && source->State() != dsInactive;
  field_ = active && !fieldName_.trimmed().isEmpty() ? dataSet->FindField(fieldName_) : nullptr;
}

void TFieldDataLink::updateState() {
  TDataSource *source = DataSource();
  const TDataSetState state = source ? source->State() : dsInactive;
  const bool active = state != dsInactive;
  const bool editing = state == dsEdit || state == dsInsert;
  if (active != active_) {
    active_ = active;
    rebind();
    fire(OnActiveChange);
    fire(OnDataChange);
  }
  if (editing != editing_) {
    editing_ = editing;
    // Leaving edit or insert state drops any change the control has not written back.
    if (!editing) modified_ = false;
    fire(OnEditingChange);
  }
}

void TFieldDataLink::DataEvent(TDataEvent event, TField *field) {
  switch (event) {
    case deUpdateState:
      updateState();
      break;
    // The dataset's fields may have been rebuilt, so the field is looked up by name again even
    // when the active state has not changed.
    case deDataSetChange: case deLayoutChange:
      updateState();
      rebind();
      modified_ = false;
      fire(OnDataChange);
      break;
    case deRecordChange: case deDataSetScroll:
      modified_ = false;
      fire(OnDataChange);
      break;
    case deFieldChange:
      if (field && field == field_) fire(OnDataChange);
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    default:
      break;
  }
}
