// TfrmReconcile: the dialog in which a person decides what happens to a row
// that the database refused while a client dataset saved its changes.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "platform/dataset/dataset_types.h"
#include "platform/variant.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class TDataSet;
class TField;

// The texts of the reconcile actions and the update kinds, as shown.
QString reconcileActionText(TReconcileAction action);
QString updateKindText(TUpdateKind kind);

// "<Unchanged>" for an unassigned value, "(Binary)" for the binary field
// types, otherwise the value as text; a failed conversion shows its message.
QString reconcileValueText(const Variant &value, TFieldType type);

// One data field of the refused row, with what the grid shows of it.
struct TFieldData {
  TField *Field = nullptr;
  QString NewValue;
  QString OldValue;
  QString CurValue;
  QString EditValue;
  bool Edited = false;
};

class TfrmReconcile : public QDialog {
 public:
  // dataSet is the delta positioned on the refused row; error may be null.
  TfrmReconcile(TDataSet *dataSet, const EReconcileError *error, TUpdateKind updateKind,
                QWidget *parent = nullptr);
  ~TfrmReconcile() override;

  QLabel *Label1;
  QLabel *UpdateType;
  QLabel *Label3;
  QLabel *IconImage;
  QPlainTextEdit *ErrorMsg;
  QGroupBox *ActionGroup;
  QTableWidget *UpdateData;
  QCheckBox *ConflictsOnly;
  QCheckBox *ChangedOnly;
  QPushButton *OKBtn;
  QPushButton *CancelBtn;

  // The action of the selected item of ActionGroup.
  TReconcileAction SelectedAction() const;
  // Selects the item that carries the action; false when none does.
  bool SelectAction(TReconcileAction action);
  // The action texts of ActionGroup's items, in order.
  QStringList ActionItems() const;
  // The grid as a string grid: row 0 holds the headings, data from row 1.
  QString Cells(int col, int row) const;
  int ColCount() const;
  int RowCount() const;
  // Writes every edited value into its field's new value (the Correct action).
  void WriteEditedValues();
  const QList<TFieldData> &FieldData() const { return fieldData_; }

  void DisplayFieldValues();
  void UpdateDataSelectCell(int col, int row);
  void UpdateDataSetEditText(int col, int row, const QString &text);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void buildComponents();
  void FormCreate();
  void makeFieldData();
  void makeColumns();
  void addAction(TReconcileAction action);
  void setCell(int col, int row, const QString &text);
  void fillRow(int row, int record, TReconcileAction action);
  void resizeColumns();

  TDataSet *dataSet_;
  const EReconcileError *error_;
  TUpdateKind updateKind_;
  QList<TFieldData> fieldData_;
  QList<QRadioButton *> actionButtons_;
  QList<TReconcileAction> actions_;
  QList<int> rowRecords_;  // grid data row (from 0) -> index into fieldData_
  bool conflicts_ = false;
  bool filling_ = false;
  int newColumn_ = 0;
  int curColumn_ = 0;
  int oldColumn_ = 0;
};

// Lets ReconcileErrorDialog (data/reconcile_error.h) ask in TfrmReconcile:
// OK answers the selected action (Correct writes the edited values first),
// anything else raAbort.
void installReconcileDialog();
