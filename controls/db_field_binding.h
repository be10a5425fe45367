// TnmqDBBinding: what every data-aware editor of the framework shares, the
// field data link of the dataset layer with the control's DataSource and
// DataField properties. A data source that is freed detaches itself, so
// the binding then reads as unbound.
#pragma once

#include <QString>
#include <functional>

#include "controls/control_interfaces.h"
#include "platform/dataset/field_data_link.h"
#include "platform/variant.h"

class QWidget;
class TDataSource;
class TField;

class TnmqDBBinding {
 public:
  explicit TnmqDBBinding(QWidget *control);

  TDataSource *DataSource() const { return link_.DataSource(); }
  // Attaches the link and refreshes the control (OnDataChange).
  void SetDataSource(TDataSource *source);
  // Detaches the link without refreshing the control: for a control being
  // destroyed, which must not show (nor look up) an empty field.
  void Release();
  QString DataField() const { return link_.FieldName(); }
  void SetDataField(const QString &name) { link_.SetFieldName(name); }
  TFieldDataLink &Link() { return link_; }
  const TFieldDataLink &Link() const { return link_; }
  TField *Field() const { return link_.Field(); }

  // The bound field's text, empty when unbound or inactive.
  QString FieldText() const;
  // Puts the dataset into edit state and sets the field's text; False when
  // the field cannot be modified now.
  bool SetFieldText(const QString &text);
  // Makes the binding show the field's text through show on every data
  // change (shown: true while it runs) and write read()'s text into the
  // field before the record is posted once the control was edited.
  void BindText(std::function<QString()> read, std::function<void(const QString &)> show);
  // The same for controls that hold a value (numbers, dates, times): show
  // gets the field's value (Null when unbound), read's value is written.
  void BindValue(std::function<Variant()> read, std::function<void(const Variant &)> show);
  // The user changed the text or value: the dataset goes into edit state
  // and the control's value is written back later. False when the field
  // cannot be modified (or the control is being filled from the field).
  bool TextEdited();
  bool ValueEdited() { return TextEdited(); }
  // The bound field's size for an editor's maximum length: its characters,
  // 0 without a field or for blob and memo fields.
  int FieldSize() const;
  // The control is left: a changed text is written now.
  void Leave() { link_.UpdateRecord(); }
  bool Showing() const { return showing_; }

  // "table.field" for the walkers: the table of a framework datasource,
  // only the field otherwise; empty when unbound.
  QString ControlFieldName() const;

 private:
  TFieldDataLink link_;
  bool showing_ = false;
  bool startingEdit_ = false;
};

// An editor with its binding: the common part of the data-aware classes.
template <class Editor>
class TnmqDBBound : public Editor, public TnmqFieldBoundControl {
 public:
  explicit TnmqDBBound(QWidget *parent = nullptr) : Editor(parent), binding_(this) {}
  TnmqDBBinding &Binding() { return binding_; }
  QString ControlFieldName() const override { return binding_.ControlFieldName(); }

 protected:
  TnmqDBBinding binding_;
};
