// The filter dialog's dynamic controls on their widgets.
#include "forms/filter_widget_controls.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "controls/check_edit.h"
#include "controls/date_edit.h"
#include "controls/mask_edit.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "forms/edit_frames.h"
#include "forms/filter_model.h"
#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "controls/control_interfaces.h"
#include "platform/ui/tcolor.h"

namespace {

// The index of each text is its operator code: operatorCode returns it, SetProperty casts it to
// TCompareOperatorType and GetProperty indexes this array by OperatorType(). The order of the
// entries is therefore the numbering used in both directions, and entry 0 stands for no operator.
const char *const kOperators[] = {"", "=", ">", ">=", "<", "<=", "<>"};

int operatorCode(const QString &text) {
  // The search starts at 1 so the empty entry never matches. The text is trimmed first, so " >= "
  // gives 3, while "=>" or an empty text gives 0.
  for (int i = 1; i <= 6; ++i)
    if (text.trimmed().compare(QLatin1String(kOperators[i]), Qt::CaseInsensitive) == 0) return i;
  return 0;
}

// An invalid day gives an empty text, so a date frame with no dates reads ";" as its "value".
QString dateText(TDateTime date) { return validDate(date) ? dateToStr(date) : QString(); }

// A date value, or a text that reads as a valid date; 0 for anything else.
TDateTime dateOf(const Variant &value) {
  // Date and double variants are checked directly as day numbers. Any other type is read through
  // its trimmed text with strToDateDE.
  if (value.VarType() == varDate || value.VarType() == varDouble) return validDate(value.ToDouble());
  return validDate(strToDateDE(value.ToString().trimmed()));
}

// Property names match without regard to case, so "Value" and "VALUE" both select "value".
bool is(const QString &name, const char *wanted) { return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0; }

// The own name after the definition's, for the frames' widget names.
QString framed(const char *prefix, const QString &name) {
  // Only the part after the last dot is kept: prefix "dateeditframe" and name "flt.Start" give
  // "dateeditframeStart". A name without a dot is taken whole.
  return QLatin1String(prefix) + name.section(QLatin1Char('.'), -1);
}

}  // namespace

// ---- Shared widget handling -----------------------------------------------

TWidgetDynamicControl::TWidgetDynamicControl(const TDynamicControlSpec &spec, QWidget *widget,
                                             const QString &objectName)
    : TDynamicControl(spec.name), widget_(widget), alive_(widget) {
  widget->setObjectName(objectName);
  // A tab sheet gets no geometry, because its page is sized by the QTabWidget it is added to.
  if (spec.kind != dkTabSheet) widget->setGeometry(spec.bounds);
}

TWidgetDynamicControl::~TWidgetDynamicControl() {
  // Events and rules are switched off before anything else, so signals sent while the widget goes
  // down do not reach ReportChange or the rules of this half-destroyed control.
  EventsEnabled = RulesEnabled = false;
  if (alive_) alive_->disconnect();
  // alive_ is a QPointer, so it is null when a parent sheet or group box has already deleted the
  // widget. Deleting a null pointer does nothing, so the widget is freed once.
  delete alive_.data();
}

bool TWidgetDynamicControl::GetEnabled() const { return widget_->isEnabled(); }

void TWidgetDynamicControl::SetEnabled(bool on) {
  // Widgets that also implement TnmqEnableControl get their own enable call before Qt's enabled
  // flag is set.
  if (auto *e = dynamic_cast<TnmqEnableControl *>(widget_)) e->SetControlEnabled(on);
  widget_->setEnabled(on);
}

bool TWidgetDynamicControl::Visible() const { return !widget_->isHidden(); }

void TWidgetDynamicControl::SetVisible(bool on) {
  widget_->setVisible(on);
  if (LabelControl) LabelControl->setVisible(on);
}

QRect TWidgetDynamicControl::Bounds() const { return widget_->geometry(); }
void TWidgetDynamicControl::SetBounds(const QRect &bounds) { widget_->setGeometry(bounds); }
QString TWidgetDynamicControl::Hint() const { return widget_->toolTip(); }
void TWidgetDynamicControl::SetHint(const QString &hint) { widget_->setToolTip(hint); }

bool TWidgetDynamicControl::LabelText(QString &text) const {
  // The result is false, and text stays untouched, when there is no label or it is not a QLabel.
  auto *label = qobject_cast<QLabel *>(LabelControl);
  if (label) text = label->text();
  return label != nullptr;
}

void TWidgetDynamicControl::SetLabelText(const QString &text) {
  if (auto *label = qobject_cast<QLabel *>(LabelControl)) label->setText(text);
}

// ---- Kinds showing their own caption ---------------------------------------

template <class W>
bool TCaptionedDynamicControl<W>::LabelText(QString &text) const {
  const W *w = this->Control();
  // The accessor is chosen at compile time as the first one W has: the frames' caption label, a
  // group box title, a memo's text, else text(). The result is always true.
  if constexpr (requires { w->nmqCaptionLabel(); }) text = w->nmqCaptionLabel();
  else if constexpr (requires { w->title(); }) text = w->title();
  else if constexpr (requires { w->toPlainText(); }) text = w->toPlainText();
  else text = w->text();
  return true;
}

template <class W>
void TCaptionedDynamicControl<W>::SetLabelText(const QString &text) {
  W *w = this->Control();
  if constexpr (requires { w->SetnmqCaptionLabel(text); }) w->SetnmqCaptionLabel(text);
  else if constexpr (requires { w->setTitle(text); }) w->setTitle(text);
  else if constexpr (requires { w->setPlainText(text); }) w->setPlainText(text);
  else w->setText(text);
}

// The member templates are defined only in this file, so every widget class used with
// TCaptionedDynamicControl must be instantiated here, or the other files will not link.
template class TCaptionedDynamicControl<QGroupBox>;
template class TCaptionedDynamicControl<QPlainTextEdit>;
template class TCaptionedDynamicControl<TnmqLabel>;
template class TCaptionedDynamicControl<TnmqRadioButton>;
template class TCaptionedDynamicControl<TnmqCheckEdit>;
template class TCaptionedDynamicControl<TfDateeditFrame>;
template class TCaptionedDynamicControl<TfCompareeditFrame>;
template class TCaptionedDynamicControl<TfMatcheditFrame>;

// ---- Sheets, group boxes, panels and labels -------------------------------

TDynamicTabSheet::TDynamicTabSheet(const TDynamicControlSpec &spec, QTabWidget *pages)
    : TWidgetDynamicControl(spec, new QWidget, spec.name), pages_(pages) {
  // Without a page control the caption lives only in the window title.
  if (pages) pages->addTab(Widget(), spec.caption);
  // The window title is kept in both cases, so LabelText has a source when pages_ is null or has
  // been deleted.
  Widget()->setWindowTitle(spec.caption);
}

bool TDynamicTabSheet::LabelText(QString &text) const {
  // indexOf gives -1 for a page that is no longer in the tab widget, and tabText(-1) is then an
  // empty text.
  text = pages_ ? pages_->tabText(pages_->indexOf(Widget())) : Widget()->windowTitle();
  return true;
}

void TDynamicTabSheet::SetLabelText(const QString &text) {
  if (pages_) pages_->setTabText(pages_->indexOf(Widget()), text);
  Widget()->setWindowTitle(text);
}

TDynamicGroupBox::TDynamicGroupBox(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new QGroupBox(spec.caption, parent), spec.name) {}

TDynamicPanel::TDynamicPanel(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new QPlainTextEdit(parent), spec.name) {
  QPlainTextEdit *memo = Control();
  // The memo cannot be edited, has no frame and takes no focus, so it only shows the caption as
  // lines of text.
  memo->setReadOnly(true);
  memo->setFrameStyle(QFrame::NoFrame);
  memo->setFocusPolicy(Qt::NoFocus);
  memo->setPlainText(spec.caption);
  setWidgetColor(memo, spec.color);
  QPalette p = memo->palette();
  // The background comes from setWidgetColor; the font colour is set separately through the
  // palette's Text role.
  p.setColor(QPalette::Text, toQColor(spec.fontColor));
  memo->setPalette(p);
}

TDynamicLabel::TDynamicLabel(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new TnmqLabel(parent), spec.name) {
  Control()->setText(spec.caption);
}

bool TDynamicLabel::IsEmpty() const { return Control()->text().isEmpty(); }

// ---- Radio buttons and check boxes ----------------------------------------

TDynamicRadioButton::TDynamicRadioButton(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new TnmqRadioButton(spec.caption, parent), spec.name),
      RadioIndex(spec.radioIndex) {
  // clicked comes from the user's click, not from setChecked, so setting "value" in SetProperty
  // reports no change.
  QObject::connect(Control(), &QAbstractButton::clicked, Control(), [this] { ReportChange(); });
}

void TDynamicRadioButton::SetProperty(const QString &name, const Variant &value) {
  if (!is(name, "value")) return TWidgetDynamicControl::SetProperty(name, value);
  int number = 0;
  // A number of 0 or more checks the button; a negative number or a value that is no number (taken
  // as -1) unchecks it. For example, 0 checks and -2 unchecks.
  Control()->setChecked((dynamicValueNumber(value, number) ? number : -1) >= 0);
}

void TDynamicRadioButton::GetProperty(const QString &name, Variant &value) const {
  if (!is(name, "value")) return TWidgetDynamicControl::GetProperty(name, value);
  // -2 marks "not checked", so it never collides with a radio index or with the -1 used for a
  // value that is no number.
  value = Variant(Control()->isChecked() ? RadioIndex : -2);
}

TDynamicCheckBox::TDynamicCheckBox(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new TnmqCheckEdit(parent), spec.name) {
  TnmqCheckEdit *box = Control();
  box->setText(spec.caption);
  box->setTristate(spec.threeState);
  // A three-state box starts undetermined, which IsEmpty counts as empty; a two-state box starts
  // unchecked.
  box->setCheckState(spec.threeState ? Qt::PartiallyChecked : Qt::Unchecked);
  box->OnClick = [this](QObject *) { ReportChange(); };
}

bool TDynamicCheckBox::IsEmpty() const { return Control()->checkState() == Qt::PartiallyChecked; }

void TDynamicCheckBox::SetProperty(const QString &name, const Variant &value) {
  if (!is(name, "value")) return TWidgetDynamicControl::SetProperty(name, value);
  int number = 0;
  // A value that is no number counts as 0, so it unchecks. For example, 2 checks and -1 makes the
  // box undetermined.
  if (!dynamicValueNumber(value, number)) number = 0;
  Control()->setCheckState(number >= 1 ? Qt::Checked : number < 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TDynamicCheckBox::GetProperty(const QString &name, Variant &value) const {
  if (!is(name, "value")) return TWidgetDynamicControl::GetProperty(name, value);
  const Qt::CheckState s = Control()->checkState();
  value = Variant(s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? -1 : 0);
}

// ---- Edits ----------------------------------------------------------------

TDynamicTextControl::TDynamicTextControl(const TDynamicControlSpec &spec, QLineEdit *edit)
    : TDynamicControlOn(spec, edit, spec.name) {}

bool TDynamicTextControl::IsEmpty() const { return Control()->text().isEmpty(); }

void TDynamicTextControl::SetProperty(const QString &name, const Variant &value) {
  if (!is(name, "value")) return TWidgetDynamicControl::SetProperty(name, value);
  // QLineEdit::setText also emits textChanged, so setting "value" on an edit or mask edit reports
  // a change like typing does.
  Control()->setText(value.ToString());
}

void TDynamicTextControl::GetProperty(const QString &name, Variant &value) const {
  if (!is(name, "value")) return TWidgetDynamicControl::GetProperty(name, value);
  value = Variant(Control()->text());
}

TDynamicEdit::TDynamicEdit(const TDynamicControlSpec &spec, QWidget *parent)
    : TDynamicControlOn(spec, new TnmqEdit(parent)) {
  // Any non-empty passwordChar turns on password echo; the character itself is not used.
  if (!spec.passwordChar.isEmpty()) Control()->setEchoMode(QLineEdit::Password);
  QObject::connect(Control(), &QLineEdit::textChanged, Control(),
                   [this](const QString &text) { ReportChange(!text.isEmpty()); });
}

TDynamicMaskEdit::TDynamicMaskEdit(const TDynamicControlSpec &spec, QWidget *parent)
    : TDynamicControlOn(spec, new TnmqMaskEdit(parent)) {
  // A fixed-pitch font keeps the mask's positions aligned.
  Control()->setFont(QFont(QStringLiteral("Courier New"), 9));
  Control()->SetEditMask(spec.editMask);
  QObject::connect(Control(), &QLineEdit::textChanged, Control(), [this] { ReportChange(); });
}

TDynamicSpinEdit::TDynamicSpinEdit(const TDynamicControlSpec &spec, QWidget *parent)
    : TDynamicControlOn(spec, new TnmqSpinEdit(parent), spec.name) {
  TnmqSpinEdit *spin = Control();
  // AllowNull lets the spin edit start empty and be cleared; the null value below is its empty
  // start.
  spin->Properties().AllowNull = true;
  spin->Properties().MinValue = spec.minValue;
  spin->Properties().MaxValue = spec.maxValue;
  spin->SetValue(Variant::Null());
  spin->OnChange = [this](TnmqSpinEdit *) { ReportChange(); };
}

// Emptiness is judged by the text shown, not by the value, so a text of blanks also counts as
// empty.
bool TDynamicSpinEdit::IsEmpty() const { return Control()->lineEdit()->text().trimmed().isEmpty(); }

void TDynamicSpinEdit::SetProperty(const QString &name, const Variant &value) {
  TnmqSpinEdit *spin = Control();
  if (is(name, "minvalue")) spin->Properties().MinValue = value.ToDouble();
  else if (is(name, "maxvalue")) spin->Properties().MaxValue = value.ToDouble();
  else if (is(name, "value"))
    spin->SetValue(value.ToString().trimmed().isEmpty() ? Variant::Null() : Variant(value.ToString().toDouble()));
  else TWidgetDynamicControl::SetProperty(name, value);
}

void TDynamicSpinEdit::GetProperty(const QString &name, Variant &value) const {
  if (!is(name, "value")) return TWidgetDynamicControl::GetProperty(name, value);
  // "value" reads the trimmed text shown, as text, so an empty spin edit reads "".
  value = Variant(Control()->lineEdit()->text().trimmed());
}

// ---- Frames ---------------------------------------------------------------

TDynamicDateEditFrame::TDynamicDateEditFrame(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new TfDateeditFrame(parent), framed("dateeditframe", spec.name)) {
  TfDateeditFrame *f = Control();
  f->SetnmqCaptionLabel(spec.caption);
  f->SetSingleDateEditMode(spec.singleDateMode);
  f->OnDateChange = [this] {
    TfDateeditFrame *frame = Control();
    // The change is "full" only when the dates the mode needs are all set: the first day in
    // single-date mode, both days otherwise.
    const bool full = frame->SingleDateEditMode() ? frame->nmqZRVon() != 0
                                                  : frame->nmqZRVon() != 0 && frame->nmqZRBis() != 0;
    ReportChange(full);
  };
}

bool TDynamicDateEditFrame::IsEmpty() const {
  const TfDateeditFrame *f = Control();
  if (f->SingleDateEditMode()) return f->nmqZRVon() == 0;
  // In range mode the frame is empty only when both days are missing. With just one day set it is
  // neither empty nor full.
  return f->nmqZRVon() == 0 && f->nmqZRBis() == 0;
}

void TDynamicDateEditFrame::SetProperty(const QString &name, const Variant &value) {
  TfDateeditFrame *f = Control();
  // A value that is no valid date passes 0 to the edit.
  if (is(name, "datefrom")) f->edZRVon->SetDateValue(dateOf(value));
  else if (is(name, "dateto")) f->edZRBis->SetDateValue(dateOf(value));
  else if (is(name, "value")) {
    const QString text = value.ToString();
    // The text is split on ';'. A text without ';' sets only the first day, and an empty or
    // unreadable part leaves its edit as it is, unlike "datefrom" and "dateto".
    const TDateTime from = dateOf(Variant(text.section(QLatin1Char(';'), 0, 0)));
    const TDateTime to = dateOf(Variant(text.section(QLatin1Char(';'), 1, 1)));
    if (from) f->edZRVon->SetDateValue(from);
    if (to) f->edZRBis->SetDateValue(to);
  } else TWidgetDynamicControl::SetProperty(name, value);
}

void TDynamicDateEditFrame::GetProperty(const QString &name, Variant &value) const {
  const TfDateeditFrame *f = Control();
  if (is(name, "datefrom")) value = Variant(dateText(f->nmqZRVon()));
  else if (is(name, "dateto")) value = Variant(dateText(f->nmqZRBis()));
  else if (is(name, "value")) value = Variant(dateText(f->nmqZRVon()) + QLatin1Char(';') + dateText(f->nmqZRBis()));
  else TWidgetDynamicControl::GetProperty(name, value);
}

TDynamicCompareEditFrame::TDynamicCompareEditFrame(const TDynamicControlSpec &spec, QWidget *parent)
    : TCaptionedDynamicControl(spec, new TfCompareeditFrame(parent), framed("compareeditframe", spec.name)) {
  TfCompareeditFrame *f = Control();
  f->SetnmqCaptionLabel(spec.caption);
  f->edValue->Properties().MinValue = spec.minValue;
  f->edValue->Properties().MaxValue = spec.maxValue;
  // A new operator reports with true and a new number with false; this is how only operator
  // changes run the rules.
  f->OnOperatorChange = [this] { ReportChange(true); };
  f->OnValueChange = [this] { ReportChange(false); };
}

bool TDynamicCompareEditFrame::IsEmpty() const { return Control()->edValue->lineEdit()->text().trimmed().isEmpty(); }

void TDynamicCompareEditFrame::SetProperty(const QString &name, const Variant &value) {
  TfCompareeditFrame *f = Control();
  if (is(name, "minvalue")) f->edValue->Properties().MinValue = value.ToDouble();
  else if (is(name, "maxvalue")) f->edValue->Properties().MaxValue = value.ToDouble();
  else if (is(name, "compareoperator")) f->SetOperatorType(static_cast<TCompareOperatorType>(operatorCode(value.ToString())));
  else if (is(name, "value")) f->SetValue(value.ToString());
  else TWidgetDynamicControl::SetProperty(name, value);
}

void TDynamicCompareEditFrame::GetProperty(const QString &name, Variant &value) const {
  if (is(name, "value")) value = Variant(Control()->Value());
  else if (is(name, "compareoperator")) value = Variant(QString::fromLatin1(kOperators[Control()->OperatorType()]));
  else TWidgetDynamicControl::GetProperty(name, value);
}

// ---- Lookup edit ----------------------------------------------------------

TDynamicMatchEdit::TDynamicMatchEdit(const TDynamicControlSpec &spec, QWidget *parent, TFilterModel *model)
    : TCaptionedDynamicControl(spec, new TfMatcheditFrame(parent), framed("matchedit", spec.name)),
      MatchFilter(spec.matchFilter), Model(model) {
  match_.MultiTemplate = spec.matchMulti;
  match_.MatchSpec = spec.matchSpec;
  TfMatcheditFrame *f = Control();
  f->SetnmqCaptionLabel(spec.caption);
  f->SetMatchDefinitionCode(spec.match);
  TMatchControl *mc = f->MatchControl();
  mc->AllSelectable = true;
  mc->ForceDialog = spec.forceDialog;
  // Accepting an entry without a match is allowed only for a single-value lookup.
  mc->AcceptNoMatch = spec.matchMulti.isEmpty() && spec.acceptNoMatch;
  if (spec.disableEditor) f->ed1->nmqDisableEditor = true;
  if (!spec.matchMulti.isEmpty()) {
    mc->SetMultiSelable(true);
    mc->MultiSelActive = true;
    // The "deleted" field name is a default, used only when no multi-select field name is set.
    if (mc->MultiSelFieldName.isEmpty()) mc->MultiSelFieldName = QStringLiteral("deleted");
    mc->MultiDisplaySeparator = QStringLiteral("#");
    // Results are joined with ';', so SetProperty and "values" use the part before the first ';'
    // as the key.
    mc->MultiSelResultSeparator = QStringLiteral(";");
  }
  f->OnBeforeMatch = [this](QObject *, TField *, TMatchControl *m, int, bool &) {
    if (!EventsEnabled) return;
    // Each lookup starts from the last result. The filter is expanded from the model at lookup
    // time, so it uses the parameter values current at that moment.
    m->CurrentValue = m->ResultValue;
    if (!MatchFilter.isEmpty() && Model) m->Filter = Model->ExpandFilterTemplate(MatchFilter);
    m->AllSelectable = true;
  };
  f->OnAfterMatch = [this](QObject *, TField *, TMatchControl *, int code, bool &) {
    if (!EventsEnabled) return;
    // A lookup code of 0 or 1 counts as a match. Rules run only on a match, but OnChange is called
    // in every case.
    match_.Matched = code <= 1;
    if (match_.Matched) ApplyRules();
    if (OnChange) OnChange(this);
  };
  f->OnEditChange = [this] {
    if (!EventsEnabled) return;
    const TfMatcheditFrame *frame = Control();
    // Typing reports a change only when entries without a match are accepted, or when the edit
    // holds "-1".
    if (frame->MatchControl()->AcceptNoMatch || frame->ed1->Value() == QLatin1String("-1")) ReportChange();
  };
}

bool TDynamicMatchEdit::IsEmpty() const { return Control()->Value().isEmpty(); }

void TDynamicMatchEdit::SetProperty(const QString &name, const Variant &value) {
  if (!is(name, "value")) return TWidgetDynamicControl::SetProperty(name, value);
  TfMatcheditFrame *f = Control();
  // The edit shows the first item of a ';' list, while ResultValue keeps the whole text. Matched
  // follows whether the text is non-empty, and the text shown is stored before the change is
  // reported.
  f->ed1->SetValue(value.ToString().section(QLatin1Char(';'), 0, 0));
  f->MatchControl()->ResultValue = value.ToString();
  match_.Matched = !value.ToString().isEmpty();
  match_.Text = f->Text();
  ReportChange();
}

void TDynamicMatchEdit::GetProperty(const QString &name, Variant &value) const {
  const TfMatcheditFrame *f = Control();
  const QString result = f->Value();
  if (is(name, "value")) {
    value = Variant(result);
  } else if (is(name, "values")) {
    value = Variant();
    // "values" is filled only for a non-empty result of a single-value lookup that has a
    // MatchSpec. A pick list returns the result itself; otherwise the row is looked up by the
    // first key. In every other case "values" stays an empty Variant.
    if (!result.isEmpty() && !match_.MatchSpec.isEmpty() && match_.MultiTemplate.isEmpty())
      value = Variant(f->MatchControl()->IsPickList()
                          ? result
                          : matchSpecLookup(match_.Server, match_.MatchSpec, result.section(QLatin1Char(';'), 0, 0)));
  } else {
    TWidgetDynamicControl::GetProperty(name, value);
  }
}

const TMatchEditState *TDynamicMatchEdit::MatchState() const {
  // Refreshing Text from the widget is why match_ is mutable.
  match_.Text = Control()->Text();
  return &match_;
}

void TDynamicMatchEdit::RestoreMatch(bool matched, const QString &text) {
  match_.Matched = matched;
  // When the restored state is unmatched, the typed text is put back in the edit; a matched state
  // leaves the edit as it is.
  if (!matched) Control()->ed1->setText(text);
}

// ---- Creation -------------------------------------------------------------

TWidgetDynamicControl *createWidgetDynamicControl(const TDynamicControlSpec &spec, QWidget *parent, QTabWidget *pages,
                                                  TFilterModel *model) {
  switch (spec.kind) {
    case dkTabSheet: return new TDynamicTabSheet(spec, pages);
    case dkGroupBox: return new TDynamicGroupBox(spec, parent);
    case dkLabel: return new TDynamicLabel(spec, parent);
    case dkPanel: return new TDynamicPanel(spec, parent);
    case dkRadioButton: return new TDynamicRadioButton(spec, parent);
    case dkCheckBox: return new TDynamicCheckBox(spec, parent);
    case dkEdit: return new TDynamicEdit(spec, parent);
    case dkMaskEdit: return new TDynamicMaskEdit(spec, parent);
    case dkSpinEdit: return new TDynamicSpinEdit(spec, parent);
    case dkDateFrame: return new TDynamicDateEditFrame(spec, parent);
    case dkCompareFrame: return new TDynamicCompareEditFrame(spec, parent);
    case dkMatchEdit: return new TDynamicMatchEdit(spec, parent, model);
  }
  // A kind not handled by the switch gives null.
  return nullptr;
}
