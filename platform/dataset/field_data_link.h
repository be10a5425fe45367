// TFieldDataLink: the data link of a control that shows and edits one field
// of the current record. It finds the field by name whenever the dataset's
// layout changes, tells the control when the field's value changes, when
// the link becomes active or inactive and when editing starts or stops,
// and asks the control for its value before the record is posted (after
// the control called Modified).
#pragma once

#include <QString>
#include <functional>

#include "platform/dataset/data_source.h"

class QObject;
class TField;

class TFieldDataLink : public TDataLink {
 public:
  using Notify = std::function<void()>;

  // The control the link works for (kept for the control's own use).
  QObject *Control = nullptr;
  // The field's value changed, or the record, or the layout.
  Notify OnDataChange;
  // The record is about to be posted and the control was modified: the
  // control writes its value into Field().
  Notify OnUpdateData;
  Notify OnActiveChange;
  Notify OnEditingChange;

  QString FieldName() const { return fieldName_; }
  // Binds the field of that name (none when blank or missing) and
  // refreshes the control.
  void SetFieldName(const QString &name);
  // The bound field; null while the link is inactive or the name is missing.
  TField *Field() const { return field_; }
  // A data source with an open dataset.
  bool Active() const { return active_; }
  // The dataset is in edit or insert state.
  bool Editing() const { return editing_; }
  // Whether the field can be modified now (active, field found, writable).
  bool CanModify() const;
  // Puts the dataset into edit state when the data source allows it and
  // the field can be modified; answers Editing().
  bool Edit();
  // The control changed its value; it is written back on UpdateRecord.
  void Modified() { modified_ = true; }
  // Asks the control for its value now when it was modified.
  void UpdateRecord();

  void DataEvent(TDataEvent event, TField *field) override;

 private:
  void rebind();
  void updateState();
  static void fire(const Notify &notify) {
    if (notify) notify();
  }

  QString fieldName_;
  TField *field_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool modified_ = false;
};
