// The lookup edit: runs, display texts, the write rule of the bound field,
// keys, focus and the drop-down frame.
#include "controls/match_edit.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "controls/db_field_binding.h"
#include "controls/db_grid.h"
#include "controls/edit_width.h"
#include "controls/form_dialogs.h"
#include "controls/program_bitmaps.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/field_classes.h"
#include "data/match_control.h"
#include "foundation/dataset_lookups.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/field.h"
#include "platform/string_list.h"

namespace {

// A function-local static, so one filter-dialog hook is shared by every lookup edit and is created
// on first use; setMatchFilterDialog replaces it for all of them at once.
TMatchFilterDialog &filterDialog() {
  static TMatchFilterDialog dialog;
  return dialog;
}

// Splits on ';', trims each piece and drops the empty ones, e.g. " a; ;b " gives the two tokens
// "a" and "b".
QStringList tokens(const QString &text) {
  QStringList list;
  for (const QString &item : text.split(QLatin1Char(';')))
    if (!item.trimmed().isEmpty()) list << item.trimmed();
  return list;
}

// Case-insensitive test on the trimmed name: either exactly "sid" or containing "_sid" anywhere,
// so "Kunde_SID" and "x_sidy" both count.
bool isSidName(const QString &name) {
  const QString n = name.trimmed().toLower();
  return n == QLatin1String("sid") || n.contains(QLatin1String("_sid"));
}

bool isIdName(const QString &name) {
  const QString n = name.trimmed().toLower();
  return n == QLatin1String("id") || n.contains(QLatin1String("_id"));
}

// After trimming, accepts an optional sign followed by at least one digit, e.g. " -12 " matches
// while "1.5" and "" do not; the size of the number is not checked.
bool isInteger(const QString &text) {
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  return integer.match(text.trimmed()).hasMatch();
}

// The definition a field of the framework owns, none for other classes.
TMatchControl *fieldMatchControl(TField *field) {
  // dynamic_cast gives null for any field that is not a TnmqMatchControlField, so plain fields
  // yield no definition of their own.
  if (auto *owner = dynamic_cast<TnmqMatchControlField *>(field)) return owner->MatchControl();
  return nullptr;
}

}  // namespace

// PrepareMatch calls the stored hook only when it is set; with none set it proceeds as if the
// dialog had answered with an empty filter.
void setMatchFilterDialog(TMatchFilterDialog dialog) { filterDialog() = std::move(dialog); }
const TMatchFilterDialog &matchFilterDialog() { return filterDialog(); }

// setText does not emit textEdited, so typed_ is set only by user edits. The binding reads value_
// as the field text and calls fieldChanged on field changes, and SetMatchStyle also sets the first
// button glyph.
TnmqMatchEdit::TnmqMatchEdit(QWidget *parent)
    : TnmqEditBase(parent), matchControl_(std::make_unique<TMatchControl>()),
      binding_(std::make_unique<TnmqDBBinding>(this)) {
  button_ = addAction(QIcon(), QLineEdit::TrailingPosition);
  button_->setObjectName(QStringLiteral("Button0"));
  connect(button_, &QAction::triggered, this, [this] { buttonClicked(); });
  connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
  binding_->BindText([this] { return value_; }, [this](const QString &text) { fieldChanged(text); });
  SetMatchStyle(mtstyl_MatchDialog);
}

// An open drop-down is closed as a cancel first, so the borrowed grid goes back to its home parent
// before the binding is released.
TnmqMatchEdit::~TnmqMatchEdit() {
  if (popup_) CloseDropDown(false);
  binding_->Release();
}

// Returns 0 unless the definition is a pick list. Otherwise it finds the column of the first
// display field (or the first result field) within PickFields, falling back to column 0, and
// measures the widest item text in that column; e.g. PickFields "id;name" with DisplayFields
// "name;code" measures column 1.
int TnmqMatchEdit::PickListWidth() const {
  const TMatchControl *mc = matchControl_.get();
  if (!mc->IsPickList()) return 0;
  const QStringList fields = mc->PickFields.split(u';');
  const QString display = (mc->DisplayFields.isEmpty() ? mc->ResultFields : mc->DisplayFields).section(u';', 0, 0);
  const int shown = std::max<qsizetype>(0, fields.indexOf(display.trimmed()));
  QString widest;
  for (int i = 0; i < mc->PickItems.Count(); ++i) {
    const QString text = mc->PickItems[i].section(u';', shown, shown);
    if (fontMetrics().horizontalAdvance(text) > fontMetrics().horizontalAdvance(widest)) widest = text;
  }
  return lineEditWidthFor(*this, widest);
}

TDataSource *TnmqMatchEdit::DataSource() const { return binding_->DataSource(); }
void TnmqMatchEdit::SetDataSource(TDataSource *source) { binding_->SetDataSource(source); }
QString TnmqMatchEdit::Datafield() const { return binding_->DataField(); }
void TnmqMatchEdit::SetDatafield(const QString &name) { binding_->SetDataField(name); }

// A lookup field counts only when its own dataset contains the field named by its trimmed
// KeyFields; otherwise the edit treats the bound field as the value field.
TField *TnmqMatchEdit::LookupField() const {
  TField *field = binding_->Field();
  if (!field || field->FieldKind() != fkLookup || !field->DataSet()) return nullptr;
  return field->DataSet()->FindField(field->KeyFields().trimmed()) ? field : nullptr;
}

// For a lookup field the stored value lives in its key field; otherwise this is the bound field,
// which may be null.
TField *TnmqMatchEdit::GetValueField() const {
  if (TField *lookup = LookupField()) return lookup->DataSet()->FindField(lookup->KeyFields().trimmed());
  return binding_->Field();
}

// A null field falls back to the edit's own definition; a field of any other class logs an
// internal error and falls back to it as well.
TMatchControl *TnmqMatchEdit::definitionOf(TField *field) const {
  if (!field) return matchControl_.get();
  if (TMatchControl *own = fieldMatchControl(field)) return own;
  LogInternalError(QStringLiteral("property MatchControl fuer diesen nmq-Feldtyp noch nicht definiert oder Feld "
                                  "ist kein nmq-Feld : ") +
                       field->FieldName(),
                   true);
  return matchControl_.get();
}

// Field mode prefers the lookup field's definition and then the value field's; KeyField mode uses
// only the value field's; Control and Inactive use the edit's own. The log after the switch covers
// values outside the enum.
TMatchControl *TnmqMatchEdit::GetActMatchControl() const {
  switch (MatchDefinition) {
    case mtDef_Field:
      if (TField *lookup = LookupField()) return definitionOf(lookup);
      return definitionOf(GetValueField());
    case mtDef_KeyField:
      return definitionOf(GetValueField());
    case mtDef_Control:
    case mtDef_Inactive:
      return matchControl_.get();
  }
  LogInternalError(QStringLiteral("TnmqMatchEdit.GetActMatchControl fMatchDefinition  undefined"));
  return matchControl_.get();
}

void TnmqMatchEdit::SetMatchStyle(TMatchStyle style) {
  matchStyle_ = style;
  UpdateButtonGlyph();
}

// The glyph name combines style and AcceptNoMatch, e.g. drop-down style with AcceptNoMatch set
// gives "MATCH_PFEIL_ACCEPT".
void TnmqMatchEdit::UpdateButtonGlyph() {
  const bool accept = GetActMatchControl()->AcceptNoMatch;
  const bool dropDown = matchStyle_ == mtstyl_DrownDown;
  setButtonGlyph(QString::fromLatin1(dropDown ? "MATCH_PFEIL" : "MATCH_ELLIPSEN") +
                 (accept ? QStringLiteral("_ACCEPT") : QString()));
}

void TnmqMatchEdit::setButtonGlyph(const QString &name) {
  glyph_ = name;
  button_->setIcon(QIcon(programBitmap(name)));
}

void TnmqMatchEdit::SetnmqHideButton(bool on) {
  hideButton_ = on;
  button_->setVisible(!on);
}

// The button follows the enabled state but stays hidden while SetnmqHideButton has hidden it.
void TnmqMatchEdit::enable(bool enabled, bool lock) {
  EditControl()->enable(this, enabled, lock);
  button_->setVisible(enabled && !hideButton_);
}

// The definition's style text is applied at most once per edit: "DropDown" in any case selects
// drop-down, any other non-empty text selects the dialog, and empty text leaves the style and lets
// a later call try again.
void TnmqMatchEdit::applyDefinitionMatchStyle() {
  if (styleApplied_) return;
  const QString style = GetActMatchControl()->DefinitionMatchStyle.trimmed();
  if (style.isEmpty()) return;
  styleApplied_ = true;
  SetMatchStyle(style.compare(QLatin1String("DropDown"), Qt::CaseInsensitive) == 0 ? mtstyl_DrownDown
                                                                                    : mtstyl_MatchDialog);
}

// For pick lists the pick dataset is positioned on the row whose first result field matches the
// new value, because CheckText reads the display fields from that current row.
void TnmqMatchEdit::SetValue(const QString &value) {
  value_ = value;
  TMatchControl *mc = GetActMatchControl();
  mc->CheckMatchDef();
  applyDefinitionMatchStyle();
  if (mc->IsPickList()) {
    mc->CheckMatchDataSet();
    if (TnmqDatasource *pick = mc->PickListDataSource())
      if (pick->DataSet()) locateFieldText(pick->DataSet(), mc->FirstResultField(), value);
  }
  CheckText();
}

// Clearing typed_ keeps text set by code from being taken as a user search text by
// SetSearchValues, keyPressEvent or focusOutEvent.
void TnmqMatchEdit::showText(const QString &text) {
  setText(text);
  typed_ = false;
}

void TnmqMatchEdit::resetText() { CheckText(); }

// refresh_ makes CheckText skip the current-row comparison and lets fieldChanged recompute even
// when the value has not changed; it is cleared again afterwards.
void TnmqMatchEdit::RefreshDisplay() {
  refresh_ = true;
  CheckText();
  refresh_ = false;
}

// The edit's own DisplayFields win; otherwise, in Field or KeyField mode, the owning field's
// definition supplies them; an empty result makes CheckText show the raw value.
QString TnmqMatchEdit::displayFieldsInEffect() const {
  if (!matchControl_->DisplayFields.trimmed().isEmpty()) return matchControl_->DisplayFields;
  TField *field = MatchDefinition == mtDef_Field && LookupField() ? LookupField() : GetValueField();
  if (MatchDefinition == mtDef_KeyField || MatchDefinition == mtDef_Field)
    if (TMatchControl *own = fieldMatchControl(field)) return own->DisplayFields;
  return QString();
}

// Shows the raw value when inactive or when there is nothing to display; for non-pick lists shows
// the looked-up display text, leaving the text untouched while multi-select is active; for pick
// lists reads the pick dataset's current row, which SetValue located.
void TnmqMatchEdit::CheckText() {
  TMatchControl *mc = GetActMatchControl();
  const QString display = displayFieldsInEffect();
  if (MatchDefinition == mtDef_Inactive || display.trimmed().isEmpty() || mc->FirstResultField().isEmpty()) {
    showText(value_);
    return;
  }
  if (!mc->IsPickList()) {
    if (!mc->MultiSelActive) showText(GetDisplayText());
    return;
  }
  TnmqDatasource *pick = mc->PickListDataSource();
  if (!pick || !pick->DataSet()) {
    LogInternalError(QStringLiteral("TnmqMatchEdit.CheckText : PickListDataSet not assigned"));
    return;
  }
  if (!pick->FieldsExist(display)) {
    LogInternalError(QStringLiteral("DisplayFields existieren nicht im PickListDataSet"));
    return;
  }
  if (refresh_) {
    showText(GetDisplayText());
    return;
  }
  TDataSet *ds = pick->DataSet();
  TField *key = ds->FindField(mc->FirstResultField());
  const QString current = key ? key->AsString() : QString();
  // The current row counts only if its key equals the value, raw or trimmed; its display fields
  // are then joined with MultiDisplaySeparator, e.g. fields "name;city" with separator ", " give
  // "name value, city value".
  if (key && (current == value_ || current == value_.trimmed())) {
    QStringList parts;
    for (const QString &field : tokens(display)) parts << ds->FieldByName(field)->AsString();
    showText(parts.join(mc->MultiDisplaySeparator));
  } else if (value_.isEmpty()) {
    showText(QString());
  } else if (mc->AcceptNoMatch) {
    showText(value_);
  } else {
    showText(QStringLiteral("value not found in PickDataSet"));
  }
}

// Without DisplayLookupOn the current text is kept. Without display fields the lookup or bound
// field's display text is used. With a reference datasource, a dataset lookup returns the first
// display field, or empty when nothing is found. Otherwise a database lookup runs through the
// definition's connection or the client dataset's remote server.
QString TnmqMatchEdit::GetDisplayText() {
  const QString present = text();
  TMatchControl *mc = GetActMatchControl();
  if (!mc->DisplayLookupOn) return present;
  const QString display = displayFieldsInEffect();
  TField *field = GetValueField();
  if (display.trimmed().isEmpty()) {
    if (TField *lookup = LookupField()) return lookup->DisplayText();
    return field ? field->DisplayText() : present;
  }
  const QString key = mc->FirstResultField();
  if (TnmqDatasource *ref = mc->RefDataSource()) {
    TDataSet *ds = ref->DataSet();
    if (!ds || !ds->Active() || key.isEmpty() || value_.trimmed().isEmpty()) return present;
    const Variant found = ds->Lookup(key, Variant(value_), tokens(display).value(0));
    return found.IsNull() ? QString() : found.ToString();
  }
  TnmqCustomConnection *connection = mc->Connection();
  if (!connection && field)
    if (auto *cds = qobject_cast<TClientDataSet *>(field->DataSet()))
      connection = qobject_cast<TnmqCustomConnection *>(cds->RemoteServer());
  if (!connection || mc->RefTableName.trimmed().isEmpty()) return present;
  if (value_.trimmed().isEmpty()) return QString();
  // A free-text value (AcceptNoMatch) is no key of an sid column.
  if (isSidName(key) && !isInteger(value_)) return present;
  // A RefSKZ of -1 is passed as an empty string instead of a number.
  return dbLookup(connection, mc->RefTableName, mc->RefSKZ == -1 ? QString() : QString::number(mc->RefSKZ), value_,
                  key, display, mc->MultiDisplaySeparator);
}

// Runs the filter dialog only when one is configured and there is no search text: the text came
// from code and the match is forced, or the user cleared it and the match is forced or the field
// cannot be blank. "NONE" stops DoMatch; any other answer becomes DialogFilter.
void TnmqMatchEdit::PrepareMatch() {
  TMatchControl *mc = GetActMatchControl();
  mc->DialogFilter.clear();
  if (mc->FilterDialog.trimmed().isEmpty()) return;
  const bool blank = text().trimmed().isEmpty();
  const bool noSearchText = (!typed_ && force_) || (typed_ && blank && (force_ || !EditControl()->CanBeBlank));
  if (!noSearchText) return;
  TStringList list;
  const QString answer = filterDialog() ? filterDialog()(mc->FilterDialog, &list) : QString();
  if (answer == QLatin1String("NONE"))
    continueMatch_ = false;
  else
    mc->DialogFilter = answer;
}

// Typed text becomes the search text; otherwise the stored value becomes the current value to
// position on. A "0" in a sid field counts as no current value.
void TnmqMatchEdit::SetSearchValues() {
  TMatchControl *mc = GetActMatchControl();
  if (typed_) {
    mc->SearchText = text();
    mc->CurrentValue.clear();
  } else {
    mc->SearchText.clear();
    mc->CurrentValue = value_;
  }
  if (TField *field = GetValueField())
    if (isSidName(field->FieldName()) && mc->CurrentValue == QLatin1String("0")) mc->CurrentValue.clear();
}

// inLookup_ blocks reentry and is cleared by the local Reset on every return after it is set. With
// text, a mandatory field or force, the dialog or drop-down runs; with blank text in a field that
// may be blank, only the before/after events run with an empty result, which ApplyResult then
// writes as cleared.
void TnmqMatchEdit::DoMatch(bool force) {
  if (MatchDefinition == mtDef_Inactive || !isEnabled() || isReadOnly() || inLookup_) return;
  TMatchControl *mc = GetActMatchControl();
  mc->CheckMatchDef();
  applyDefinitionMatchStyle();
  force_ = force;
  continueMatch_ = true;
  PrepareMatch();
  if (!continueMatch_) return;
  inLookup_ = true;
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{inLookup_};
  if (!text().trimmed().isEmpty() || !EditControl()->CanBeBlank || force) {
    SetSearchValues();
    const bool forced = force || mc->ForceDialog;
    if (matchStyle_ == mtstyl_DrownDown) {
      openDropDown();
      return;
    }
    // A non-zero code from the dialog run restores the shown text; zero applies the result after
    // the multi-select step.
    const int code = mc->Execute(this, GetValueField(), forced, mc->SearchText);
    if (code != 0) {
      resetText();
    } else {
      AfterMultiSelect();
      ApplyResult();
    }
    // selectAll runs only while the edit has a parent widget.
    if (parentWidget()) selectAll();
    return;
  }
  mc->ResultValue.clear();
  mc->SenderEdit = this;
  mc->SenderField = GetValueField();
  if (!mc->CallBeforeMatch(0)) return;
  const bool go = mc->CallAfterMatch(0);
  AfterMultiSelect();
  if (go) ApplyResult();
}

// Stores only the first ';'-part of ResultValue, e.g. "17;x" stores "17". writing_ keeps
// fieldChanged from reacting to this write. The dataset enters edit state unless it is already
// editing, inserting or setting a key. An empty value writes "-1" into sid, id or mandant fields
// and clears any other field.
void TnmqMatchEdit::ApplyResult() {
  TMatchControl *mc = GetActMatchControl();
  if (mc->ResultHandledByCaller) return;
  SetValue(mc->ResultValue.section(QLatin1Char(';'), 0, 0));
  if (TField *field = GetValueField()) {
    TDataSet *ds = field->DataSet();
    writing_ = true;
    const TDataSetState state = ds->State();
    if (state != dsEdit && state != dsInsert && state != dsSetKey) ds->Edit();
    const QString name = field->FieldName();
    if (value_.isEmpty()) {
      if (isSidName(name) || isIdName(name) || name.trimmed().compare(QLatin1String("mandant"), Qt::CaseInsensitive) == 0)
        field->SetAsString(QStringLiteral("-1"));
      else
        field->Clear();
    } else {
      field->SetAsString(value_);
    }
    writing_ = false;
    showText(GetDisplayText());
  } else if (!DataSource() && Datafield().trimmed().isEmpty()) {
    CheckText();
  }
}

// Ignored while ApplyResult writes. Otherwise it updates value_ and the shown text when the field
// text differs, the user typed, or a refresh runs.
void TnmqMatchEdit::fieldChanged(const QString &boundText) {
  if (writing_) return;
  // Bound to a lookup field, the value is its key field's.
  const QString fieldText = LookupField() ? GetValueField()->AsString() : boundText;
  TMatchControl *mc = GetActMatchControl();
  mc->CheckMatchDef();
  applyDefinitionMatchStyle();
  if (mc->IsPickList()) mc->CheckMatchDataSet();
  // The definition checks above still run while the datasource has its controls locked; only the
  // text update is skipped.
  if (auto *ds = qobject_cast<TnmqDatasource *>(DataSource()))
    if (ds->ControlsLocked()) return;
  if (fieldText != value_ || typed_ || refresh_) {
    value_ = fieldText;
    if (fieldText.isEmpty())
      showText(QString());
    else
      CheckText();
  }
}

void TnmqMatchEdit::buttonClicked() {
  if (!EditControl() || isReadOnly() || !isEnabled()) return;
  DoMatch(true);
}

// ---- Drop-down style ------------------------------------------------------------------------

void TnmqMatchEdit::openDropDown() {
  // The run reports whether it set match filters. The direct path releases them at its end, while
  // the grid path leaves them in place until CloseDropDown.
  TMatchControl *mc = GetActMatchControl();
  mc->CheckMatchDef();
  SetSearchValues();
  TMatchRunOutputs outputs;
  const int code = mc->Match(this, GetValueField(), true, true, mc->SearchText, outputs);
  dropFilterSet_ = outputs.FilterSet;
  if (code != 0) return;
  if (outputs.NeedDialog) {
    // The grid is borrowed: it is reparented into a popup frame, and its old parent is kept in
    // gridHome_ so that CloseDropDown can give it back.
    TnmqDBGrid *grid = openMatchDropDown(mc->SearchText, width(), this);
    if (!grid) return;
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("MatchDropDown"));
    popup_->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    gridHome_ = grid->parentWidget();
    dropGrid_ = grid;
    grid->setParent(popup_);
    layout->addWidget(grid);
    grid->show();
    const int entries = int(tokens(mc->ColumnWidthList).size());
    // Width is at least the edit's width, else the column-width sum plus one per column-width
    // entry, e.g. three entries summing to 300 give 303; height is at least 150.
    popup_->resize(qMax(width(), mc->GetSummeColWidth() + entries), qMax(grid->sizeHint().height(), 150));
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->installEventFilter(this);
    popup_->show();
    grid->setFocus();
    return;
  }
  // Without a grid the result is taken directly only when the run says so or the typed text is
  // accepted; a failing take restores the shown text.
  if (outputs.TakeDirectly || mc->TypedTextAccepted) {
    if (mc->TakeResult(this, GetValueField(), mc->SearchText) != 0)
      resetText();
    else
      ApplyResult();
  }
  selectAll();
  mc->ReleaseMatchFilters(dropFilterSet_);
}

// popup_ is cleared first, so the Hide event raised by frame->hide() cannot reenter through
// eventFilter. The grid goes back to its home parent before the frame is deleted; accepting takes
// the selected result, and cancelling restores the shown text.
void TnmqMatchEdit::CloseDropDown(bool accept) {
  if (!popup_) return;
  QFrame *frame = popup_;
  popup_ = nullptr;
  frame->removeEventFilter(this);
  if (dropGrid_ && gridHome_) {
    dropGrid_->hide();
    dropGrid_->setParent(gridHome_);
  }
  dropGrid_ = nullptr;
  frame->hide();
  frame->deleteLater();
  TMatchControl *mc = GetActMatchControl();
  if (accept) {
    if (mc->TakeResult(this, GetValueField(), mc->SearchText) != 0)
      resetText();
    else
      ApplyResult();
  } else {
    resetText();
  }
  mc->ReleaseMatchFilters(dropFilterSet_);
  dropFilterSet_ = false;
}

// After an accepting close popup_ is already null, so the later Hide event does nothing here.
bool TnmqMatchEdit::eventFilter(QObject *watched, QEvent *event) {
  // A click outside the popup closes it: a cancel.
  if (watched == popup_ && event->type() == QEvent::Hide) CloseDropDown(false);
  return TnmqEditBase::eventFilter(watched, event);
}

// ---- Keys and focus -----------------------------------------------------------------------------

void TnmqMatchEdit::keyPressEvent(QKeyEvent *event) {
  // In read-only mode every key is dropped without reaching the base handler.
  if (isReadOnly()) return;
  const int key = event->key();
  // With nmqDisableEditor, Backspace, Delete and keys that produce text are consumed, while
  // Return, Enter and Tab still pass so that navigation keeps working.
  if (nmqDisableEditor && (key == Qt::Key_Backspace || key == Qt::Key_Delete || !event->text().isEmpty()) &&
      key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab) {
    event->accept();
    return;
  }
  // Return, Enter and Tab run a match only after typing and still reach the base handler; F2
  // always, and F4 without modifiers only in dialog style, run a forced match and are consumed.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) && typed_) {
    DoMatch(false);
  } else if (key == Qt::Key_F2) {
    DoMatch(true);
    return;
  } else if (key == Qt::Key_F4 && event->modifiers() == Qt::NoModifier && matchStyle_ == mtstyl_MatchDialog) {
    DoMatch(true);
    return;
  }
  TnmqEditBase::keyPressEvent(event);
}

// In drop-down style without AcceptNoMatch, a printable ASCII key (32 to 126) released with no
// modifier or Shift opens the match. Other keys do so only when the text is empty or starts with a
// wildcard, e.g. after Backspace empties the field.
void TnmqMatchEdit::keyReleaseEvent(QKeyEvent *event) {
  TnmqEditBase::keyReleaseEvent(event);
  if (matchStyle_ != mtstyl_DrownDown || !isEnabled() || isReadOnly() || GetActMatchControl()->AcceptNoMatch) return;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return;
  const QString typedText = event->text();
  const int code = typedText.size() == 1 ? typedText[0].unicode() : 0;
  if (code >= 32 && code <= 126) {
    DoMatch(false);
  } else {
    const QString t = text();
    if (t.isEmpty() || isWildcard(t.left(1))) DoMatch(false);
  }
}

// Resetting typed_ on entry means only typing after focus counts as a search text.
void TnmqMatchEdit::focusInEvent(QFocusEvent *event) {
  typed_ = false;
  TnmqEditBase::focusInEvent(event);
}

// Leaving after typing in dialog style runs a non-forced match, unless a match is already running
// or a popup is open.
void TnmqMatchEdit::focusOutEvent(QFocusEvent *event) {
  if (typed_ && !inLookup_ && !popup_ && matchStyle_ == mtstyl_MatchDialog) DoMatch(false);
  deselect();
  TnmqEditBase::focusOutEvent(event);
}
