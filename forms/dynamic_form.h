// TDynamicForm, the window of the filter dialog: a page control that the
// interpreter fills with sheets, group boxes and fields (placed
// absolutely, with anchors), the result and favourites check boxes, the
// restore button for the entries of the previous run, and Ok, which stays
// open while a required field is empty. ShowFilterDialog runs it for the
// lookup edit.
#pragma once

#include <QDialog>
#include <QString>

#include "forms/filter_interpreter.h"

class QAction;
class QLabel;
class QMenu;
class TDynamicControlList;
class TFilterModel;
struct TFilterChoices;
class TStringList;
class TWidgetDynamicControl;
class TnmqBitBtn;
class TnmqCheckEdit;
class TnmqPageControl;
class TnmqPanel;
class TnmqStatusBar;

class TDynamicForm : public QDialog, public TDynamicFormBuilder {
  Q_OBJECT

 public:
  explicit TDynamicForm(QWidget *owner = nullptr);
  ~TDynamicForm() override;

  TnmqPanel *pnTop, *pnMain, *pnBottom;
  TnmqBitBtn *btnOptions, *btnOptionsMenu, *btnHelp, *btnHelpMenu, *btnOK, *btnCancel;
  TnmqPageControl *pcMain;
  TnmqCheckEdit *cbxKeepResult, *cbxAndQuery, *chkFavoriten, *cbxNotFav;
  QLabel *imgFavoriten;  // the favourites symbol beside chkFavoriten
  TnmqStatusBar *sbDynForm;
  QMenu *popHelpMenu, *popOptionsMenu;

  TDynamicControlList &DynamicControls() { return *controls_; }
  TStringList &Definitions() { return *definitions_; }
  QString StoredEntries;
  // The run's model: lookups put its parameter lines into their filters.
  TFilterModel *Model = nullptr;

  TDynamicControlList &Controls() override { return *controls_; }
  TDynamicControl *CreateControl(const TDynamicControlSpec &spec) override;

  // The outer height from the group boxes' lowest bottom.
  void FitHeight();
  // The status bar's text, its panel widened to show it whole.
  void SetStatusText(const QString &text);
  void SetAndOrMode(int mode);
  // The check boxes from and to the caller's choices.
  void SetChoices(const TFilterChoices &choices);
  TFilterChoices Choices() const;
  // The first visible empty control with a message shows it and keeps the
  // dialog open.
  bool Validate();
  void btnOKClick();
  // Restores StoredEntries into the controls.
  void RestoreStoredEntries();

  // Fills popHelpMenu once (only while it is empty): one item per
  // definition found, tagged with its index, then a separator and
  // "Bedienungshinweise für Filter".
  void BuildHelpMenu();
  // Opens the help document of definition index (the general one for an
  // index past the definitions) with the system's viewer; a missing file
  // is reported and nothing is opened.
  void OpenHelp(int index);
  void btnHelpClick() { OpenHelp(0); }
  void popMenuHelpClick(QAction *item);
  void btnHelpMenuClick();
  void btnOptionsMenuClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  TDynamicControlList *controls_;
  TStringList *definitions_;
  TWidgetDynamicControl *lastLabel_ = nullptr;
};

// Runs the filter dialog over the ","-separated definitions. values is
// read and, on Ok, written (ANDOR, FAVORITEN, FILTER_WHERE,
// PROPERTY_STORE_XML, DESCRIPTION); whereText is "NONE" unless confirmed.
void ShowFilterDialog(const QString &definitions, TStringList &values, TStringList *paramLines,
                      TStringList *descriptionLines, QString &whereText);

// Lets the lookup edit ask the filter dialog before its lookups.
void installFilterDialogForLookups();
