// TfrmReconcile: the refused row's values per field and the choice of the
// reconcile action.
#include "forms/reconcile_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/reconcile_error.h"
#include "foundation/ui/named_button.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"

namespace {

// This is both the shown text and a marker. The filters in DisplayFieldValues and the
// Merge/Refresh choice in fillRow test cells against it.
const QString kUnchanged = QStringLiteral("<Unchanged>");

// Values of these types are never converted. reconcileValueText shows "(Binary)" for them.
bool isBinaryType(TFieldType type) {
  switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo:
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftCursor:
      return true;
    default:
      return false;
  }
}

QLabel *makeLabel(const QString &name, const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QCheckBox *makeCheckBox(const QString &name, const QString &text, QWidget *parent) {
  auto *box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

// Indexed by the enum's numeric value, so the order of these texts must follow the order of
// TReconcileAction's values.
QString reconcileActionText(TReconcileAction action) {
  static const char *const texts[] = {"Skip", "Abort", "Merge", "Correct", "Cancel", "Refresh"};
  return QString::fromLatin1(texts[action]);
}

// Same rule as above: the order follows TUpdateKind, for example index 0 gives "Modified".
QString updateKindText(TUpdateKind kind) {
  static const char *const texts[] = {"Modified", "Inserted", "Deleted"};
  return QString::fromLatin1(texts[kind]);
}

QString reconcileValueText(const Variant &value, TFieldType type) {
  // This test comes before the binary test, so an unassigned binary value shows "<Unchanged>"
  // rather than "(Binary)".
  if (value.IsEmpty()) return kUnchanged;
  if (isBinaryType(type)) return QStringLiteral("(Binary)");
  try {
    return value.ToString();
  } catch (const Exception &e) {
    // A value that cannot be converted shows the exception's message in its cell instead of
    // aborting the dialog.
    return e.Message();
  }
}

TfrmReconcile::TfrmReconcile(TDataSet *dataSet, const EReconcileError *error, TUpdateKind updateKind,
                             QWidget *parent)
    : QDialog(parent), dataSet_(dataSet), error_(error), updateKind_(updateKind) {
  // FormCreate fills the widgets that buildComponents creates, so this order is required.
  buildComponents();
  FormCreate();
}

TfrmReconcile::~TfrmReconcile() = default;

void TfrmReconcile::buildComponents() {
  setObjectName(QStringLiteral("frmReconcile"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(527, 311);
  Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Aktualisierung:"), this);
  UpdateType = makeLabel(QStringLiteral("UpdateType"), QString(), this);
  QFont bold = UpdateType->font();
  bold.setBold(true);
  UpdateType->setFont(bold);
  Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Fehlermeldung:"), this);
  IconImage = makeLabel(QStringLiteral("IconImage"), QString(), this);
  IconImage->setFixedSize(34, 34);
  IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  ErrorMsg = new QPlainTextEdit(this);
  ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
  ErrorMsg->setReadOnly(true);
  ErrorMsg->setFocusPolicy(Qt::NoFocus);
  ErrorMsg->setBackgroundRole(QPalette::Button);
  ActionGroup = new QGroupBox(QStringLiteral(" Aktion abstimmen"), this);
  ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
  // The layout is parented to ActionGroup. addAction later reaches it through
  // ActionGroup->layout().
  new QVBoxLayout(ActionGroup);
  // The initial 1×4 size is only a placeholder. makeColumns sets the real column count.
  UpdateData = new QTableWidget(1, 4, this);
  UpdateData->setObjectName(QStringLiteral("UpdateData"));
  UpdateData->horizontalHeader()->setDefaultSectionSize(119);
  UpdateData->verticalHeader()->hide();
  UpdateData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ConflictsOnly = makeCheckBox(QStringLiteral("ConflictsOnly"), QStringLiteral("Nur Konfliktfelder"), this);
  ChangedOnly = makeCheckBox(QStringLiteral("ChangedOnly"), QStringLiteral("Nur geänderte Felder"), this);
  OKBtn = makeButton(QStringLiteral("OKBtn"), QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = makeButton(QStringLiteral("CancelBtn"), QStringLiteral("Abbrechen"), this);

  auto *head = new QHBoxLayout;
  head->addWidget(IconImage);
  auto *texts = new QVBoxLayout;
  auto *kind = new QHBoxLayout;
  kind->addWidget(Label1);
  kind->addWidget(UpdateType, 1);
  texts->addLayout(kind);
  texts->addWidget(Label3);
  texts->addWidget(ErrorMsg);
  head->addLayout(texts, 1);
  head->addWidget(ActionGroup);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(ConflictsOnly);
  bottom->addWidget(ChangedOnly);
  bottom->addStretch();
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(UpdateData, 1);
  layout->addLayout(bottom);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ConflictsOnly, &QCheckBox::clicked, this, [this] { DisplayFieldValues(); });
  connect(ChangedOnly, &QCheckBox::clicked, this, [this] { DisplayFieldValues(); });
  // Table rows start at 0. The +1 converts them to the grid rows of Cells, where row 0 holds the
  // headings.
  connect(UpdateData, &QTableWidget::currentCellChanged, this,
          [this](int row, int col, int, int) { UpdateDataSelectCell(col, row + 1); });
  // setItem during DisplayFieldValues also fires itemChanged. filling_ keeps those fills from
  // being recorded as user edits.
  connect(UpdateData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    if (!filling_) UpdateDataSetEditText(item->column(), item->row() + 1, item->text());
  });
}

void TfrmReconcile::FormCreate() {
  // Without a dataset, no field data and no action buttons are created. SelectedAction then
  // answers raSkip.
  if (!dataSet_) return;
  makeFieldData();
  makeColumns();
  setWindowTitle(QStringLiteral("Update Error - %1").arg(dataSet_->objectName()));
  UpdateType->setText(updateKindText(updateKind_));
  if (error_) {
    QString text = error_->Message();
    if (!error_->Context().isEmpty()) text += QLatin1Char('\n') + error_->Context();
    ErrorMsg->setPlainText(text);
  }
  // Conflicts-only starts checked whenever a conflict column exists. Changed-only is available
  // only when a new-value column exists, which is never the case for a delete.
  ConflictsOnly->setEnabled(curColumn_ != 0);
  ConflictsOnly->setChecked(ConflictsOnly->isEnabled());
  ChangedOnly->setEnabled(newColumn_ != 0);
  // Skip, Cancel and Correct are always offered. Refresh and Merge are offered only when some
  // field has a conflicting value. The first button, Skip, starts selected.
  for (TReconcileAction action : {raSkip, raCancel, raCorrect}) addAction(action);
  if (curColumn_ != 0)
    for (TReconcileAction action : {raRefresh, raMerge}) addAction(action);
  actionButtons_.first()->setChecked(true);
  // The sample text holds tall letters and letters with descenders. Its height plus 7 pixels gives
  // the row height.
  UpdateData->verticalHeader()->setDefaultSectionSize(
      QFontMetrics(UpdateData->font()).boundingRect(QStringLiteral("SWgjp")).height() + 7);
}

void TfrmReconcile::makeFieldData() {
  for (int i = 0; i < dataSet_->FieldCount(); ++i) {
    TField *field = dataSet_->Fields()[i];
    // Only fkData fields get a row; fields of other kinds are left out.
    if (field->FieldKind() != fkData) continue;
    TFieldData data;
    data.Field = field;
    const TFieldType type = field->DataType();
    // A delete has no new value and an insert has no old value. These stay empty strings, not
    // "<Unchanged>".
    if (updateKind_ != ukDelete) data.NewValue = reconcileValueText(field->NewValue(), type);
    const Variant current = field->CurValue();
    data.CurValue = reconcileValueText(current, type);
    // One field with an assigned current value is enough to add the conflict column.
    if (!current.IsEmpty()) conflicts_ = true;
    if (updateKind_ != ukInsert) data.OldValue = reconcileValueText(field->OldValue(), type);
    fieldData_.append(data);
  }
}

// For example, a modify with conflicts gives Field Name, Modified Value, Conflicting Value,
// Original Value, with new=1, cur=2, old=3. A delete without conflicts gives only old=1. A column
// number of 0 means "absent", which is unambiguous because column 0 always holds the field name.
void TfrmReconcile::makeColumns() {
  QStringList headings{QStringLiteral("Field Name")};
  if (updateKind_ == ukDelete) {
    oldColumn_ = 1;
    headings << QStringLiteral("Original Value");
  } else {
    newColumn_ = 1;
    headings << updateKindText(updateKind_) + QStringLiteral(" Value");
  }
  int next = 2;
  if (conflicts_) {
    curColumn_ = next++;
    headings << QStringLiteral("Conflicting Value");
  }
  if (updateKind_ == ukModify) {
    oldColumn_ = next++;
    headings << QStringLiteral("Original Value");
  }
  UpdateData->setColumnCount(int(headings.size()));
  UpdateData->setHorizontalHeaderLabels(headings);
}

// actionButtons_ and actions_ grow together, so index i of one matches index i of the other.
// SelectedAction and SelectAction rely on this.
void TfrmReconcile::addAction(TReconcileAction action) {
  auto *button = new QRadioButton(reconcileActionText(action), ActionGroup);
  button->setObjectName(QStringLiteral("ActionGroup_%1").arg(reconcileActionText(action)));
  ActionGroup->layout()->addWidget(button);
  connect(button, &QRadioButton::clicked, this, [this] { DisplayFieldValues(); });
  actionButtons_.append(button);
  actions_.append(action);
}

TReconcileAction TfrmReconcile::SelectedAction() const {
  for (int i = 0; i < actionButtons_.size(); ++i)
    if (actionButtons_[i]->isChecked()) return actions_[i];
  // Reached when no button is checked, for example when no buttons were created.
  return raSkip;
}

bool TfrmReconcile::SelectAction(TReconcileAction action) {
  const int i = int(actions_.indexOf(action));
  if (i < 0) return false;
  actionButtons_[i]->setChecked(true);
  DisplayFieldValues();
  return true;
}

QStringList TfrmReconcile::ActionItems() const {
  QStringList items;
  for (const QRadioButton *button : actionButtons_) items << button->text();
  return items;
}

// Grid row n maps to table row n-1; row 0 holds the headings. Missing items read as empty strings.
QString TfrmReconcile::Cells(int col, int row) const {
  if (row == 0) {
    const QTableWidgetItem *heading = UpdateData->horizontalHeaderItem(col);
    return heading ? heading->text() : QString();
  }
  const QTableWidgetItem *item = UpdateData->item(row - 1, col);
  return item ? item->text() : QString();
}

int TfrmReconcile::ColCount() const { return UpdateData->columnCount(); }

// The +1 counts the heading row that Cells exposes as row 0.
int TfrmReconcile::RowCount() const { return UpdateData->rowCount() + 1; }

void TfrmReconcile::setCell(int col, int row, const QString &text) {
  auto *item = new QTableWidgetItem(text);
  // Only cells of the new-value column can ever be editable. UpdateDataSelectCell additionally
  // switches editing on only under Correct.
  item->setFlags(col == newColumn_ ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
  UpdateData->setItem(row - 1, col, item);
}

void TfrmReconcile::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  DisplayFieldValues();
}

void TfrmReconcile::DisplayFieldValues() {
  // Before the dialog is shown, nothing is filled. showEvent makes the first fill, so Cells sees
  // no data until then.
  if (!isVisible()) return;
  filling_ = true;
  const TReconcileAction action = SelectedAction();
  UpdateData->clearContents();
  UpdateData->setRowCount(1);
  // This placeholder stays only when no field passes the filters. Otherwise the first field row
  // overwrites column 0 of row 1.
  setCell(0, 1, QStringLiteral("<No Records>"));
  rowRecords_.clear();
  for (int i = 0; i < fieldData_.size(); ++i) {
    const TFieldData &data = fieldData_[i];
    if (ConflictsOnly->isChecked() && data.CurValue == kUnchanged) continue;
    if (ChangedOnly->isChecked() && data.NewValue == kUnchanged) continue;
    rowRecords_.append(i);
    const int row = int(rowRecords_.size());
    UpdateData->setRowCount(row);
    fillRow(row, i, action);
  }
  // This selects row 1, column 1. The resulting currentCellChanged call sets the edit triggers for
  // the current action.
  UpdateData->setCurrentCell(0, 1);
  resizeColumns();
  filling_ = false;
}

// For example, under Cancel or Refresh the new-value column shows "<Unchanged>". Under Merge or
// Refresh, the original column shows the server's current value wherever there is one.
void TfrmReconcile::fillRow(int row, int record, TReconcileAction action) {
  const TFieldData &data = fieldData_[record];
  setCell(0, row, data.Field->DisplayName());
  if (newColumn_) {
    QString text = data.NewValue;
    if (action == raCorrect && data.Edited)
      text = data.EditValue;
    else if (action == raCancel || action == raRefresh)
      text = kUnchanged;
    setCell(newColumn_, row, text);
  }
  if (curColumn_) setCell(curColumn_, row, data.CurValue);
  if (oldColumn_) {
    const bool fromServer = (action == raMerge || action == raRefresh) && data.CurValue != kUnchanged;
    setCell(oldColumn_, row, fromServer ? data.CurValue : data.OldValue);
  }
}

void TfrmReconcile::resizeColumns() {
  const int count = UpdateData->columnCount();
  if (count < 2) return;
  // For example, with a viewport of 500, a column 0 width of 119 and 4 columns: (500-119)/3 - 1 =
  // 126 for each of columns 1 to 3.
  const int width = (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / (count - 1) - 1;
  for (int col = 1; col < count; ++col) UpdateData->setColumnWidth(col, width);
}

// The selection itself is always allowed; only editing depends on the cell.
void TfrmReconcile::UpdateDataSelectCell(int col, int) {
  // Editing is allowed only in the new-value column, and only while Correct is selected.
  const bool editable = newColumn_ != 0 && col == newColumn_ && SelectedAction() == raCorrect;
  UpdateData->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                       : QAbstractItemView::NoEditTriggers);
}

void TfrmReconcile::UpdateDataSetEditText(int col, int row, const QString &text) {
  // Row 1 of an empty grid, which holds "<No Records>", fails the range check and records nothing.
  if (col != newColumn_ || row < 1 || row > rowRecords_.size()) return;
  // The row is mapped through rowRecords_, so an edit lands on the right field even while the
  // filters hide rows.
  TFieldData &data = fieldData_[rowRecords_[row - 1]];
  data.EditValue = text;
  data.Edited = true;
}

void TfrmReconcile::WriteEditedValues() {
  // Only fields edited by the user are written, each as a text variant. Unedited fields keep their
  // new value.
  for (const TFieldData &data : fieldData_)
    if (data.Edited) data.Field->SetNewValue(Variant(data.EditValue));
}

void installReconcileDialog() {
  setReconcileDialogProc([](TDataSet *dataSet, TUpdateKind updateKind, const EReconcileError *error) {
    TfrmReconcile dialog(dataSet, error, updateKind);
    // Cancel, closing the window, or any other result than mrOk answers raAbort. In that case no
    // edited values are written.
    if (uiService().execDialog(dialog) != mrOk) return raAbort;
    const TReconcileAction action = dialog.SelectedAction();
    if (action == raCorrect) dialog.WriteEditedValues();
    return action;
  });
}
