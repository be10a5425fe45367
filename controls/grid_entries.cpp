// Ordered entries: moving the focused entry by its running number,
// renumbering, and cut, copy and paste of an entry. All of it works only
// while the grid shows the entries sorted ascending by the running number,
// so that the order on the screen is the stored order.
#include <QSet>
#include <utility>
#include <vector>

#include "controls/db_grid.h"
#include "controls/grid_actions.h"
#include "controls/grid_column.h"
#include "data/datasource.h"
#include "data/running_number_writes.h"
#include "foundation/dataset_lookups.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/scope_exit.h"

namespace {

// The fields a new entry gets of its own: a copy leaves them alone.
const QSet<QString> &ownFieldsOfNewEntry() {
  static const QSet<QString> names = {"ID",  "SID",      "MANDANT",  "FB",       "FB0",     "ZB",
                                      "VIP", "ZUGRIFF",  "INS_USER", "INS_DATE", "DELETED"};
  return names;
}

bool canMove(const TnmqDBGrid &grid) { return grid.nmqGridOptions().Contains(nmqCanMove); }

// The current record takes number, the record key the current record's
// number. When the second post fails (or raises) the first is taken back:
// false then, with both records as they were.
bool swapNumbers(TnmqDatasource &ds, const QString &keyField, const Variant &key, const QString &field, int number) {
  TRunningNumberWrites writes(ds, keyField, field);
  const int other = ds.AsInteger(field);
  if (!writes.Write(number)) return false;
  if (ds.locate(keyField, key)) return writes.Write(other);
  writes.Undo();
  return false;
}

}  // namespace

QString TnmqGridActions::runningNumberField() const {
  TnmqDatasource *ds = grid_.Datasource();
  return ds ? ds->nmqStandardFieldParams()->FieldNameLfdNr : QString();
}

Variant TnmqGridActions::keyValue() const { return grid_.Datasource()->asVariant(grid_.KeyField()); }

bool TnmqGridActions::CheckLfdNrSorted(bool showMessages, const QString &text) {
  TnmqDatasource *ds = grid_.Datasource();
  if (!isDataSourceActive(ds) || !ds->LfdNrActive()) return false;
  const QString field = runningNumberField();
  TnmqGridColumn *column = grid_.FindColumnByFieldName(field, true);
  if (column && column->SortOrder() == soAscending) return true;
  if (!showMessages) return false;
  const QString quoted = QLatin1Char('"') + field + QLatin1Char('"');
  QString message = text.trimmed().isEmpty() ? QString() : text + QStringLiteral("\r\n");
  message += column ? QStringLiteral("Bitte sortieren Sie die Grid-Spalte ") + quoted +
                          QStringLiteral(" in aufsteigender Reihenfolge.")
                    : QStringLiteral("Die Spalte ") + quoted + QStringLiteral(" wurde nicht im Datengrid gefunden.");
  showInfo(message);
  return false;
}

int TnmqGridActions::MoveEntry(int direction) {
  if (!CheckLfdNrSorted(true, QStringLiteral("Der Eintrag kann nicht verschoben werden."))) return -1;
  TnmqDatasource *ds = grid_.Datasource();
  // A datasource that cannot name its key (no table known) uses the grid's.
  QString keyField = ds->GetnmqKeyField();
  if (keyField.trimmed().isEmpty()) keyField = grid_.KeyField();
  const QString lfdNr = runningNumberField();
  const Variant key = ds->asVariant(keyField);
  const int number = ds->AsInteger(lfdNr);
  switch (direction) {
    case 0: grid_.GotoFirst(); break;
    case 1: grid_.GotoPrior(); break;
    case 2: grid_.GotoNext(); break;
    default: grid_.GotoLast(); break;
  }
  const TControlsDisabled still(ds->DataSet());
  const bool moved = ds->asString(keyField) == key.ToString() || swapNumbers(*ds, keyField, key, lfdNr, number);
  ds->locate(keyField, key);
  return moved ? 0 : -1;
}

void TnmqGridActions::ReorgLfdNr() {
  if (!canMove(grid_) || !grid_.Datasource()) return;
  grid_.BeginUpdate();
  // A post that raises must not leave the grid deaf to its columns.
  const TScopeExit updated([this] { grid_.EndUpdate(); });
  grid_.Datasource()->Reorg(0);
}

void TnmqGridActions::CutCurrentNode() {
  if (!grid_.FocusedNode().isValid() || !canMove(grid_)) return;
  clipMode_ = ClipCut;
  clipViewIndex_ = grid_.FocusedRecordIndex();
  clipKey_ = Variant();
  if (CheckLfdNrSorted(false, QString())) {
    clipLfdNr_ = grid_.Datasource()->AsInteger(runningNumberField());
    clipKey_ = keyValue();
  }
  grid_.update();
}

void TnmqGridActions::CopyCurrentNode() {
  if (!grid_.FocusedNode().isValid() || !canMove(grid_)) return;
  TDataSet *dataSet = grid_.Datasource()->DataSet();
  if (!dataSet) {
    LogInternalWarning(QStringLiteral("CopyCurrentNode : Datensatz konnte nicht lokalisiert werden"), &grid_);
    return;
  }
  clipMode_ = ClipCopy;
  clipViewIndex_ = grid_.FocusedRecordIndex();
  copyBuffer_.clear();
  const QString key = grid_.KeyField().toUpper(), lfdNr = runningNumberField().toUpper();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField *field = dataSet->Fields()[i];
    const QString name = field->FieldName().toUpper();
    if (name == key || name == lfdNr || ownFieldsOfNewEntry().contains(name)) continue;
    copyBuffer_.insert(field->FieldName(), field->Value());
  }
  grid_.update();
}

bool TnmqGridActions::PasteNode() {
  if (clipMode_ == ClipNone || !grid_.FocusedNode().isValid() || !canMove(grid_)) return true;
  bool done = false;
  if (grid_.OnBeforeClipPaste) grid_.OnBeforeClipPaste(&grid_, done);
  if (done) return true;
  bool pasted = true;
  if (clipMode_ == ClipCut && CheckLfdNrSorted(false, QString())) pasted = pasteCut();
  else if (clipMode_ == ClipCopy) pasted = pasteCopy();
  clipMode_ = ClipNone;
  clipKey_ = Variant();
  copyBuffer_.clear();
  grid_.update();
  if (grid_.OnAfterClipPaste) grid_.OnAfterClipPaste(&grid_, done);
  return pasted;
}

bool TnmqGridActions::pasteCut() {
  return moveEntryTo(clipKey_.ToString(), clipViewIndex_, grid_.FocusedRecordIndex(), keyValue().ToString());
}

bool TnmqGridActions::moveEntryTo(const QString &movedKey, int from, int to, const QString &targetKey) {
  TnmqDatasource *ds = grid_.Datasource();
  // The dataset walks from the target to the moved entry in its own order,
  // which is the grid's order only while it is sorted by the running number.
  ds->setIndex(runningNumberField());
  const TScopeExit ordered([ds] { ds->resetIndex(); });
  return ds->MoveFromTo(grid_.KeyField(), movedKey, from > to, targetKey) == 0;
}

void TnmqGridActions::DoStartDrag() {
  dragStartKey_ = Variant();
  if (!grid_.FocusedNode().isValid() || !grid_.Datasource() || grid_.GroupColumnCount() > 0) return;
  dragStartKey_ = keyValue();
  dragStartIndex_ = grid_.FocusedRecordIndex();
}

bool TnmqGridActions::DragOver() const {
  return !dragStartKey_.IsEmpty() && !dragStartKey_.IsNull() && grid_.FocusedNode().isValid();
}

void TnmqGridActions::DoEndDrag() {
  if (!DragOver() || !canMove(grid_)) return;
  const Variant endKey = keyValue();
  const int endIndex = grid_.FocusedRecordIndex();
  const QString startKey = dragStartKey_.ToString();
  dragStartKey_ = Variant();
  if (endKey.IsNull() || endKey.IsEmpty() || endKey.ToString() == startKey) return;
  // Renumbering in another order than the one shown would scramble it.
  if (!CheckLfdNrSorted(false, QString())) return;
  moveEntryTo(startKey, dragStartIndex_, endIndex, endKey.ToString());
}

// The entries from the focused one on move one number down, then the copy
// takes the focused place, so that no number occurs twice. The first
// refused post ends the paste and is its answer; a refused or raising post
// leaves the entries as they were.
bool TnmqGridActions::pasteCopy() {
  TnmqDatasource *ds = grid_.Datasource();
  const QString keyField = grid_.KeyField(), lfdNr = runningNumberField();
  const bool ordered = CheckLfdNrSorted(false, QString());
  const int place = ordered ? ds->AsInteger(lfdNr) : 0;
  TRunningNumberWrites writes(*ds, keyField, lfdNr);
  if (ordered && !makeRoomAt(writes, place)) return false;
  bool posted = false;
  try {
    posted = ds->appendNmq(false);
    if (posted) {
      for (auto it = copyBuffer_.cbegin(); it != copyBuffer_.cend(); ++it) ds->asVariant(it.key(), it.value(), true);
      if (ordered) ds->asInteger(lfdNr, place);
      posted = ds->post();
    }
  } catch (...) {
    writes.Abandon();
    throw;
  }
  if (!posted) {
    writes.Abandon();
    return false;
  }
  return true;
}

// Every entry numbered place or higher moves one number down.
bool TnmqGridActions::makeRoomAt(TRunningNumberWrites &writes, int place) {
  TnmqDatasource *ds = grid_.Datasource();
  const QString keyField = grid_.KeyField(), lfdNr = runningNumberField();
  const TControlsDisabled still(ds->DataSet());
  std::vector<std::pair<Variant, int>> following;
  for (ds->first(); !ds->eof(); ds->next())
    if (ds->AsInteger(lfdNr) >= place) following.emplace_back(ds->asVariant(keyField), ds->AsInteger(lfdNr));
  for (const auto &[key, number] : following)
    if (ds->locate(keyField, key) && !writes.Write(number + 1)) return false;
  return true;
}
