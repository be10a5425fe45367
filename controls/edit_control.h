// TnmqEditControl, the behaviour object every framework control owns: it
// enables and disables its control with the framework's colours while
// keeping the control's read-only and tab-stop state (with a one-way
// lock), shows and hides the control with its caption label and answers
// the named parameters other code asks by name. TnmqDataLink, the small
// data link of the standard data form, lives here too.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/dataset/data_source.h"
#include "platform/ui/tcolor.h"
#include "platform/variant.h"

class TnmqEditControl : public QObject {
  Q_OBJECT

 public:
  // Created by its control, which becomes its Qt parent (and frees it).
  explicit TnmqEditControl(QWidget *owner = nullptr);

  // Records the owner (also the active control), sets ActiveColor and
  // resets the flags, the saved colour and the saved states.
  void SetOwner(QWidget *owner);
  QWidget *Owner() const { return owner_; }
  QWidget *ActiveControl() const { return active_; }

  // Enables or disables control (the owner or a part of it). Nothing once
  // locked; lock makes the state permanent.
  void enable(QWidget *control, bool enabled, bool lock);
  void FocusEnter(QWidget *control);
  void FocusExit(QWidget *control);
  void AddSubControl(QWidget *control);
  // Shows or hides the owner and the caption label.
  void SetVisible(bool value);
  // Saves the colour and paints it with clWindowText.
  void SetColor(TColor color);
  // The saved colour; taken from the active control when unset.
  TColor GetColor();
  TColor InternGetColor();
  void InternSetColor(TColor back, TColor text);

  // "TABLE_NAME", "FIELD_NAME", "FIELD_CODE", "CAN_BE_BLANK", "IS_NMQEDIT"
  // (exact names); any other name warns and answers Null.
  Variant ParamByName(const QString &name) const;
  // "EDIT_CONTROL" the object itself, "LABEL_CONTROL" the label; any other
  // name warns and answers null.
  QObject *ObjByName(const QString &name);

  TColor ActiveColor = clAqua;
  bool TrimAfterExit = true;
  bool CanBeBlank = true;
  QPointer<QWidget> LabelControl;  // cleared when the label is freed
  QString FieldCode;
  QString Table_Name;
  QString Field_Name;
  int ColorMode = 0;  // 0: the active control and the sub-controls; 1: the sub-controls only

  bool Enabled() const { return enabled_; }
  bool Focused() const { return focused_; }
  bool Locked() const { return locked_; }
  bool Visible() const { return visible_; }

 private:
  void disableColours();

  QPointer<QWidget> owner_;
  QPointer<QWidget> active_;
  QList<QPointer<QWidget>> subControls_;
  TColor savedColor_ = -1;
  bool savedReadOnly_ = false;
  bool savedTabStop_ = true;
  bool enabled_ = true;
  bool focused_ = false;
  bool visible_ = false;
  bool locked_ = false;
};

// The behaviour object a control owns (its direct child), else null.
TnmqEditControl *editControlOf(const QObject *control);

// Whether the control is one of the editors whose read-only and tab-stop
// state the behaviour object keeps (widgets with a readOnly property).
bool isEditorControl(const QWidget *control);
bool controlReadOnly(const QWidget *control);
void setControlReadOnly(QWidget *control, bool readOnly);
bool controlTabStop(const QWidget *control);
void setControlTabStop(QWidget *control, bool tabStop);

// A data link whose four notifications each run the platform's handling and
// then the handler of the same name.
class TnmqDataLink : public TDataLink {
 public:
  using Handler = std::function<void(TnmqDataLink *sender)>;
  Handler OnDataSetScrolled;
  Handler OnRecordChanged;
  Handler OnDataSetChanged;
  Handler OnEditingChanged;

  void DataEvent(TDataEvent event, TField *field) override;
  bool Editing() const { return editing_; }

 private:
  bool editing_ = false;
};
