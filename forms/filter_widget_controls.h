// The dynamic controls of the filter dialog on their widgets: one class per
// kind, each creating its widget from the interpreter's description (parent,
// position, size, caption and the kind's settings), mapping the kind's
// properties ("value", "compareoperator", "datefrom" ...) onto it and
// reporting the widget's changes. TWidgetDynamicControl holds what every
// kind shares: the widget, the label in front of it, enabled state,
// visibility, geometry and hint. The property rules and the names by which
// entries are stored come from TDynamicControl.
#pragma once

#include <QPointer>

#include "forms/filter_dynamic_controls.h"
#include "forms/filter_interpreter.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TFilterModel;
class TfCompareeditFrame;
class TfDateeditFrame;
class TfMatcheditFrame;
class TnmqCheckEdit;
class TnmqEdit;
class TnmqLabel;
class TnmqMaskEdit;
class TnmqRadioButton;
class TnmqSpinEdit;

class TWidgetDynamicControl : public TDynamicControl {
 public:
  // Frees the widget (a sheet or group box takes its fields' widgets with
  // it); nothing is reported while it goes.
  ~TWidgetDynamicControl() override;

  // The widget; parent of the widgets of controls placed on this one.
  QWidget *Widget() const { return widget_; }
  // The label shown in front of the control: follows its visibility and
  // serves "label" and "caption" for kinds without a caption of their own.
  QWidget *LabelControl = nullptr;

  bool GetEnabled() const override;
  void SetEnabled(bool on) override;
  bool IsEmpty() const override { return false; }
  bool Visible() const override;
  void SetVisible(bool on) override;
  QRect Bounds() const override;
  void SetBounds(const QRect &bounds) override;
  QString Hint() const override;
  void SetHint(const QString &hint) override;
  bool LabelText(QString &text) const override;
  void SetLabelText(const QString &text) override;

 protected:
  // Takes the widget, named objectName, at the description's bounds.
  TWidgetDynamicControl(const TDynamicControlSpec &spec, QWidget *widget, const QString &objectName);

 private:
  QWidget *widget_;
  QPointer<QWidget> alive_;
};

// A kind on a widget of class W, built on Base's handling.
template <class W, class Base = TWidgetDynamicControl>
class TDynamicControlOn : public Base {
 public:
  W *Control() const { return static_cast<W *>(this->Widget()); }

 protected:
  using Base::Base;
};

// A kind whose widget shows its own caption: "label" and "caption" read and
// set that text, not a label in front.
template <class W>
class TCaptionedDynamicControl : public TDynamicControlOn<W> {
 public:
  bool LabelText(QString &text) const override;
  void SetLabelText(const QString &text) override;

 protected:
  using TDynamicControlOn<W>::TDynamicControlOn;
};

// A page of the dialog's page control; its caption is the tab's text.
class TDynamicTabSheet : public TWidgetDynamicControl {
 public:
  TDynamicTabSheet(const TDynamicControlSpec &spec, QTabWidget *pages);
  QString ClassName() const override { return QStringLiteral("TDynamicTabSheet"); }
  bool LabelText(QString &text) const override;
  void SetLabelText(const QString &text) override;

 private:
  QPointer<QTabWidget> pages_;
};

class TDynamicGroupBox : public TCaptionedDynamicControl<QGroupBox> {
 public:
  TDynamicGroupBox(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicGroupBox"); }
};

// A read-only memo without border and tab stop: coloured text lines.
class TDynamicPanel : public TCaptionedDynamicControl<QPlainTextEdit> {
 public:
  TDynamicPanel(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicPanel"); }
};

class TDynamicLabel : public TCaptionedDynamicControl<TnmqLabel> {
 public:
  TDynamicLabel(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicLabel"); }
  bool IsEmpty() const override;
};

// "value" reads its index in the radio set while checked, else -2; set with
// a number (a text that is none counts as -1): 0 or more checks.
class TDynamicRadioButton : public TCaptionedDynamicControl<TnmqRadioButton> {
 public:
  TDynamicRadioButton(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicRadioButton"); }
  int RadioIndex;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
};

// "value" reads 1 checked, 0 unchecked, -1 undetermined (empty); set with a
// Boolean or a number: 1 or more checks, below 0 undetermined.
class TDynamicCheckBox : public TCaptionedDynamicControl<TnmqCheckEdit> {
 public:
  TDynamicCheckBox(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicCheckBox"); }
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
};

// The text kinds: "value" is the line edit's text, empty when it is.
class TDynamicTextControl : public TDynamicControlOn<QLineEdit> {
 public:
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;

 protected:
  TDynamicTextControl(const TDynamicControlSpec &spec, QLineEdit *edit);
};

// Rules run only while the text is not empty.
class TDynamicEdit : public TDynamicControlOn<TnmqEdit, TDynamicTextControl> {
 public:
  TDynamicEdit(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicEdit"); }
};

class TDynamicMaskEdit : public TDynamicControlOn<TnmqMaskEdit, TDynamicTextControl> {
 public:
  TDynamicMaskEdit(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicMaskEdit"); }
};

// Starts empty; "minvalue" and "maxvalue" bound it.
class TDynamicSpinEdit : public TDynamicControlOn<TnmqSpinEdit> {
 public:
  TDynamicSpinEdit(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicSpinEdit"); }
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
};

// "datefrom" and "dateto" ("dd.mm.yyyy" or empty) and "value" as
// "datefrom;dateto". Empty while the first day (single-date mode) or both
// days are none; rules run only when they are not.
class TDynamicDateEditFrame : public TCaptionedDynamicControl<TfDateeditFrame> {
 public:
  TDynamicDateEditFrame(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicDateEditFrame"); }
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
};

// "value" the number, "compareoperator" "=", ">", ">=", "<", "<=" or "<>";
// a new operator runs the rules, a new number does not.
class TDynamicCompareEditFrame : public TCaptionedDynamicControl<TfCompareeditFrame> {
 public:
  TDynamicCompareEditFrame(const TDynamicControlSpec &spec, QWidget *parent);
  QString ClassName() const override { return QStringLiteral("TDynamicCompareEditFrame"); }
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
};

// A lookup edit: "value" is the lookup's result, "values" the result fields
// of MatchSpec's row for it. Its lookups take MatchFilter with the model's
// parameter lines as their filter.
class TDynamicMatchEdit : public TCaptionedDynamicControl<TfMatcheditFrame> {
 public:
  // model (not owned) fills MatchFilter's parameters; may be null.
  TDynamicMatchEdit(const TDynamicControlSpec &spec, QWidget *parent, TFilterModel *model);
  QString ClassName() const override { return QStringLiteral("TDynamicMatchEdit"); }
  QString MatchFilter;
  TFilterModel *Model;
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
  const TMatchEditState *MatchState() const override;
  void RestoreMatch(bool matched, const QString &text) override;

 private:
  mutable TMatchEditState match_;
};

// The control of the description's kind, its widget on parent (a tab sheet
// on pages).
TWidgetDynamicControl *createWidgetDynamicControl(const TDynamicControlSpec &spec, QWidget *parent, QTabWidget *pages,
                                                  TFilterModel *model);
