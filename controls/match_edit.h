// TnmqMatchEdit, the framework's lookup edit: a text edit with a trailing
// button that holds a key value (Value) and shows a readable text for it.
// Typing a search text and leaving the edit, F2, F4 or the button run a
// lookup whose result becomes the new value, written into the bound field.
// In the dialog style the selection dialog opens modally; in the drop-down
// style its grid is shown in a popup frame below the edit, which closes by
// accepting (click, double click, Enter) or cancelling (Escape) and hands
// the grid back to the dialog. TnmqDBMatchEdit publishes the binding.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>

#include "controls/match_style.h"
#include "controls/nmq_edit_base.h"

class QAction;
class QFrame;
class QIcon;
class TDataSource;
class TField;
class TMatchControl;
class TnmqDBBinding;
class TStringList;

enum TMatchDefinition { mtDef_KeyField, mtDef_Field, mtDef_Control, mtDef_Inactive };

// The filter dialog asked before a lookup whose definition names one: it
// gets the definition's filter name and a fresh list, and answers a where
// text, or "NONE" to stop the lookup. The default answers an empty text.
using TMatchFilterDialog = std::function<QString(const QString &filterName, TStringList *list)>;
void setMatchFilterDialog(TMatchFilterDialog dialog);
const TMatchFilterDialog &matchFilterDialog();

class TnmqMatchEdit : public TnmqEditBase<QLineEdit>, public TMatchDropDownHost {
  Q_OBJECT

 public:
  explicit TnmqMatchEdit(QWidget *parent = nullptr);
  ~TnmqMatchEdit() override;

  // The edit's own definition.
  TMatchControl *MatchControl() const { return matchControl_.get(); }
  TMatchStyle MatchStyle() const { return matchStyle_; }
  // Stores the style and reloads the button glyph.
  void SetMatchStyle(TMatchStyle style);
  bool nmqHideButton() const { return hideButton_; }
  void SetnmqHideButton(bool on);
  bool nmqDisableEditor = false;  // no typing; Backspace and Delete do nothing
  QString Value() const { return value_; }
  // Sets the value and shows its display text.
  void SetValue(const QString &value);
  TMatchDefinition MatchDefinition = mtDef_Control;
  bool MatchDefFromDD = false;

  // The bound data set and field (published by TnmqDBMatchEdit).
  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *source);
  QString Datafield() const;
  void SetDatafield(const QString &name);

  // The definition in effect (MatchDefinition).
  TMatchControl *GetActMatchControl() const;
  // The field the value is written to: the bound field, or the key field
  // of a bound lookup field (one whose key field exists).
  TField *GetValueField() const;
  // The bound field when it is such a lookup field, else null.
  TField *LookupField() const;
  void CheckText();
  void RefreshDisplay();
  void UpdateButtonGlyph();
  // The name of the button's glyph ("MATCH_ELLIPSEN", "MATCH_PFEIL" and
  // their "_ACCEPT" forms).
  QString ButtonGlyph() const { return glyph_; }
  QAction *Button() const { return button_; }
  // The width at which the longest display text of the pick list shows
  // whole beside the button, as a combo box is as wide as its longest
  // item; 0 without a pick list.
  int PickListWidth() const;
  void enable(bool enabled, bool lock);
  // The text was changed by typing since the edit was entered.
  bool TextTyped() const { return typed_; }
  // Frames that run the lookup themselves give the state back.
  void SetTextTyped(bool on) { typed_ = on; }

  virtual QString GetDisplayText();
  virtual void PrepareMatch();
  virtual void AfterMultiSelect() {}
  virtual void SetSearchValues();
  // A lookup started from the edit.
  virtual void DoMatch(bool force);
  void ApplyResult();

  // ---- Drop-down style ----
  bool DroppedDown() const { return popup_ != nullptr; }
  QFrame *DropDownFrame() const { return popup_; }
  void CloseDropDown(bool accept) override;

 protected:
  void enableControl(bool value, bool lock) override { enable(value, lock); }
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  // The display fields in effect, blank when none.
  QString displayFieldsInEffect() const;
  // Shows the text for the present value (the platform edit's reset).
  void resetText();
  void showText(const QString &text);
  bool forceFlag() const { return force_; }
  // PrepareMatch clears it to stop the lookup.
  void setContinueMatch(bool on) { continueMatch_ = on; }
  // The button shows the program's bitmap of that name.
  void setButtonGlyph(const QString &name);

 private:
  // The field's own definition; another field class raises the internal
  // error, and without a field the edit's own definition serves.
  TMatchControl *definitionOf(TField *field) const;
  void applyDefinitionMatchStyle();
  void openDropDown();
  void buttonClicked();
  void fieldChanged(const QString &fieldText);

  std::unique_ptr<TMatchControl> matchControl_;
  std::unique_ptr<TnmqDBBinding> binding_;
  QAction *button_ = nullptr;
  TMatchStyle matchStyle_ = mtstyl_MatchDialog;
  bool hideButton_ = false;
  QString value_;
  QString glyph_;
  bool typed_ = false;
  bool writing_ = false;
  bool refresh_ = false;
  bool force_ = false;
  bool continueMatch_ = true;
  bool inLookup_ = false;
  bool styleApplied_ = false;
  bool dropFilterSet_ = false;
  QFrame *popup_ = nullptr;
  QPointer<QWidget> gridHome_;  // where the dialog keeps its grid
  QPointer<QWidget> dropGrid_;
};

class TnmqDBMatchEdit : public TnmqMatchEdit {
  Q_OBJECT

 public:
  explicit TnmqDBMatchEdit(QWidget *parent = nullptr) : TnmqMatchEdit(parent) {}
};
