// Dynamic controls of the filter dialog, free of widgets: the one small
// interface every control kind offers (properties by name, emptiness,
// enabled state, change reports), the list that owns them and finds them by
// name, and the property rules that let a change of one control set a
// property of another. The widget kinds derive from TDynamicControl and map
// the properties onto their widgets; TPlainDynamicControl keeps them in
// memory, for plans and checks without a screen.
#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tobject.h"
#include "platform/variant.h"

class TDynamicControl;
class TDynamicControlList;
class TnmqCustomConnection;

// Expands the macro language of a text stored in a filter definition
// (variables, dates, lookups) and drops the line end the expansion adds.
// Functions with side effects never run: definitions travel between
// installations with the replication definitions, so their texts are
// data; such a token is left as written.
QString expandStoredFilterText(const QString &text);

// The result fields of a lookup text "table;skz;keyfield;resultfields..."
// of the row whose key field holds key, joined by ";"; empty when the text
// has fewer than four parts, the key is blank or nothing matches.
QString matchSpecLookup(TnmqCustomConnection *server, const QString &spec, const QString &key);

// The number a "value" stands for: a Boolean (1 or 0), an integer or a
// text of an integer; false for anything else.
bool dynamicValueNumber(const Variant &value, int &number);

// The mask of a mask edit: looked up by editmaskMatchd (a lookup spec, key
// editmask) when set, else editmask; ";1;." appended when it holds no ";";
// the macro language expanded.
QString filterEditMask(const QString &editmask, const QString &editmaskMatchd, TnmqCustomConnection *server);

// One property rule: RuleText "target=value"; the target is
// "definition.control.property" or "control.property". It fires when its
// Owner changes and Condition holds.
class TPropertyModifier : public TObject {
 public:
  QString RuleText;
  TDynamicControlList *Form = nullptr;
  TnmqCustomConnection *Server = nullptr;
  TDynamicControl *Owner = nullptr;
  QString Condition;

  // Whether Condition holds for the Owner's "value": empty always; else the
  // first operator found of "!=" and "<>" (not equal), ">=", "<=", ">",
  // "<" and "=" splits the condition, and the text after it (a control
  // reference resolved) is the operand. Two numbers compare as numbers;
  // other texts ordinal and case-sensitive for the order, ignoring case
  // for (in)equality.
  bool ConditionHolds() const;
  // Applies the rule when its condition holds; a target that names no
  // control does nothing.
  void Evaluate();
};

// What the filter connection needs to know of a lookup edit.
struct TMatchEditState {
  bool Matched = false;
  QString MultiTemplate;                     // not empty: several keys
  QString MultiSelResultSeparator = QStringLiteral(";");
  QString MatchSpec;                         // ini "matchd"
  QString Text;                              // the text shown in the edit
  TnmqCustomConnection *Server = nullptr;
};

class TDynamicControl : public TObject {
 public:
  explicit TDynamicControl(const QString &name);
  ~TDynamicControl() override;

  QString Name;          // definition name, ".", own name
  QString EmptyMessage;  // ini "empty_Mess"
  std::vector<std::unique_ptr<TPropertyModifier>> Rules;
  std::function<void(TDynamicControl *)> OnChange;
  bool EventsEnabled = true;
  bool RulesEnabled = true;

  // The class name stored with the entries ("TDynamicCheckBox" ...).
  virtual QString ClassName() const = 0;
  virtual bool GetEnabled() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool IsEmpty() const = 0;
  // Sets or reads a property by name (any letter case). The base knows
  // "visible", "enabled", "hint", "top", "left", "height", "width", "label"
  // and "caption"; unknown names are ignored and read as empty.
  virtual void SetProperty(const QString &name, const Variant &value);
  virtual void GetProperty(const QString &name, Variant &value) const;
  // The property as text, empty when empty or null.
  QString PropertyText(const QString &name) const;

  virtual bool Visible() const = 0;
  virtual void SetVisible(bool on) = 0;
  virtual QRect Bounds() const = 0;
  virtual void SetBounds(const QRect &bounds) = 0;
  virtual QString Hint() const = 0;
  virtual void SetHint(const QString &hint) = 0;
  // The caption of the label (or of the control itself for kinds that have
  // one); false when the kind has none.
  virtual bool LabelText(QString &text) const = 0;
  virtual void SetLabelText(const QString &text) = 0;
  // Lookup edits answer their state; other kinds null.
  virtual const TMatchEditState *MatchState() const { return nullptr; }
  // Lookup edits restoring stored entries: a stored value counts as taken
  // from the lookup (matched); without one the stored text goes into the
  // edit. Other kinds ignore it.
  virtual void RestoreMatch(bool matched, const QString &text) {
    (void)matched;
    (void)text;
  }

  // Appends a rule owned by this control.
  void AddRule(const QString &ruleText, TDynamicControlList *form, TnmqCustomConnection *server,
               const QString &condition);
  // Every rule in order, while RulesEnabled.
  void ApplyRules();
  // A change of the control: while EventsEnabled, OnChange (when set) and
  // then, with withRules, the rules.
  void ReportChange(bool withRules = true);
};

// Owns its controls, in the order added.
class TDynamicControlList {
 public:
  // The new index; -1 (nothing added) for null.
  int Add(TDynamicControl *control);
  int Count() const { return static_cast<int>(items_.size()); }
  TDynamicControl *Items(int index) const { return items_[index].get(); }
  void Clear() { items_.clear(); }
  // The first control whose Name equals name, ignoring case; with
  // shortName the second "."-token of each Name is compared instead.
  TDynamicControl *FindByName(const QString &name, bool shortName) const;
  // A reference "control.property" or "definition.control.property" to a
  // control of the list: true and the property's text (macro variables
  // expanded) when the control exists.
  bool ResolveReference(const QString &reference, QString &value) const;
  // The control and property a target "definition.control.property" or
  // "control.property" names; null when none.
  TDynamicControl *ResolveTarget(const QString &target, QString &property) const;

 private:
  std::vector<std::unique_ptr<TDynamicControl>> items_;
};

// A dynamic control that keeps its state in memory: the class name it
// stands for, its geometry, visibility, enabled state, hint, label and any
// further properties ("value", "compareoperator" ...). Setting "value",
// "compareoperator", "datefrom" or "dateto" reports a change, as the
// widgets do. A check box's "value" reads 1, 0 or -1 (undetermined, which
// counts as empty) and is set from a Boolean or a number (a text that is
// none unchecks); a radio button's reads its RadioIndex when checked, else
// -2, and is checked by a number of 0 or more. A date frame's "value" is
// "datefrom;dateto" and empty as ";". Other kinds are empty while their
// "value" is empty.
class TPlainDynamicControl : public TDynamicControl {
 public:
  TPlainDynamicControl(const QString &className, const QString &name);

  int RadioIndex = -1;
  TDynamicControl *Parent = nullptr;  // the sheet or group box it sits on

  QString ClassName() const override { return className_; }
  bool GetEnabled() const override { return enabled_; }
  void SetEnabled(bool on) override { enabled_ = on; }
  bool IsEmpty() const override;
  void SetProperty(const QString &name, const Variant &value) override;
  void GetProperty(const QString &name, Variant &value) const override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool on) override { visible_ = on; }
  QRect Bounds() const override { return bounds_; }
  void SetBounds(const QRect &bounds) override { bounds_ = bounds; }
  QString Hint() const override { return hint_; }
  void SetHint(const QString &hint) override { hint_ = hint; }
  bool LabelText(QString &text) const override;
  void SetLabelText(const QString &text) override;
  const TMatchEditState *MatchState() const override { return hasMatch_ ? &match_ : nullptr; }
  void RestoreMatch(bool matched, const QString &text) override;
  // Makes the control a lookup edit with that state.
  TMatchEditState &Match();

 private:
  QString className_;
  bool enabled_ = true, visible_ = true, hasLabel_ = false, hasMatch_ = false;
  QRect bounds_;
  QString hint_, label_;
  QMap<QString, Variant> properties_;
  TMatchEditState match_;
};
