// The compare, date and lookup frames.
#include "forms/edit_frames.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "controls/bit_btn.h"
#include "controls/control_walkers.h"
#include "controls/date_edit.h"
#include "controls/match_edit.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "forms/widget_place.h"
#include "forms/zeitraum_dialog.h"
#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "platform/clock.h"
#include "platform/ui/control_anchors.h"
#include "platform/date_time_format.h"
#include "platform/ui/tcolor.h"

namespace {

void setUpDateEdit(TnmqDateEdit *edit) {
  edit->WithTime = false;
  edit->Caption = QStringLiteral("Datum/Uhrzeit");
  edit->NormalDialog = true;
}

TDateTime editDate(const TnmqDateEdit *edit) {
  const TDateTime d = strToDateDE(edit->text().trimmed());
  return validDate(d);
}

// The edits must not reach their frame while they are freed.
void detachChildren(QObject *frame) {
  // findChildren is recursive, and disconnect(frame) drops every connection whose receiver or
  // context is the frame. Signals that children emit while QFrame's destructor deletes them then
  // cannot reach lambdas that capture this.
  for (QObject *child : frame->findChildren<QObject *>()) child->disconnect(frame);
}

// The caption button and the hidden drop-down button of a frame.
void captionButtons(QFrame *frame, TnmqBitBtn *&btn1, TnmqBitBtn *&btnPop) {
  frame->resize(274, 25);
  btn1 = placeWidget(new TnmqBitBtn(frame), "btn1", 0, 0, 85, 21);
  // The drop-down button lies over the right end of the caption button (x 72 to 86 against 0 to
  // 85).
  btnPop = placeWidget(new TnmqBitBtn(frame), "btnPop", 72, 0, 14, 21);
  btnPop->hide();
}

}  // namespace

// ---- Compare frame --------------------------------------------------------

TfCompareeditFrame::TfCompareeditFrame(QWidget *parent) : QFrame(parent) {
  // The coordinates assume a frame 274 wide. The right-anchored edits follow later resizes of the
  // frame.
  resize(274, 25);
  lblTitle = placeWidget(new TnmqLabel(this), "lblTitle", 0, 4, 86, 13);
  edOperator = placeWidget(new TnmqMatchEdit(this), "edOperator", 88, 1, 106, 21);
  edValue = placeWidget(new TnmqSpinEdit(this), "edValue", 195, 1, 79, 21);
  setAnchors(edOperator, akTop | akRight);
  setAnchors(edValue, akTop | akRight);
  // Each row is "code;caption", and rows are separated by CRLF. The codes 0 to 6 follow the order
  // of TCompareOperatorType, which OperatorType relies on. Code 0 has no caption.
  edOperator->MatchControl()->InitPickList(
      QStringLiteral("0;\r\n1;ist gleich\r\n2;ist größer\r\n3;ist größer gleich\r\n4;ist kleiner\r\n"
                     "5;ist kleiner gleich\r\n6;ist ungleich"),
      QStringLiteral("Vergleichsoperator"), QStringLiteral("Code"), QStringLiteral("Bezeichnung"), false, false);
  edOperator->MatchControl()->PickFields = QStringLiteral("Code;Bezeichnung");
  // The edit's value holds the code, which OperatorType reads. The text shows the caption, which
  // nmqOperator reads.
  edOperator->MatchControl()->ResultFields = QStringLiteral("Code");
  edOperator->MatchControl()->DisplayFields = QStringLiteral("Bezeichnung");
  // The operator shows whole ("ist größer gleich"); the value gives way.
  const int operatorWidth = std::min(std::max(edOperator->width(), edOperator->PickListWidth()), 150);
  edOperator->resize(operatorWidth, edOperator->height());
  // geometry().right() is x + width − 1, so adding 2 leaves a one-pixel gap. With left 88 and
  // width 150, right is 237, the value starts at 239 and is 274 − 239 = 35 wide.
  const int valueLeft = edOperator->geometry().right() + 2;
  edValue->setGeometry(valueLeft, edValue->y(), width() - valueLeft, edValue->height());
  edValue->Properties().AllowNull = false;
  edValue->Properties().ValueType = vtFloat;
  // The callbacks are optional std::function members and stay empty until a user sets them.
  edValue->OnChange = [this](TnmqSpinEdit *) {
    if (OnValueChange) OnValueChange();
  };
  connect(edOperator, &QLineEdit::textChanged, this, [this] {
    if (OnOperatorChange) OnOperatorChange();
  });
}

TfCompareeditFrame::~TfCompareeditFrame() {
  detachChildren(this);
  // The spin edit is deleted later, as a child, by QFrame's destructor. Clearing its callback
  // keeps it from calling a lambda that captures this frame.
  edValue->OnChange = nullptr;
}

QString TfCompareeditFrame::nmqCaptionLabel() const { return lblTitle->text(); }
void TfCompareeditFrame::SetnmqCaptionLabel(const QString &caption) { lblTitle->setText(caption); }
QString TfCompareeditFrame::nmqOperator() const { return edOperator->text(); }

TCompareOperatorType TfCompareeditFrame::OperatorType() const {
  bool ok = false;
  const int code = edOperator->Value().trimmed().toInt(&ok);
  // Example: the value "3" gives cotGreaterThanOrEqual, while "9", "" or "x" give cotNoOperator.
  return ok && code >= cotNoOperator && code <= cotNotequal ? static_cast<TCompareOperatorType>(code) : cotNoOperator;
}

void TfCompareeditFrame::SetOperatorType(TCompareOperatorType type) {
  edOperator->SetValue(QString::number(static_cast<int>(type)));
}

QString TfCompareeditFrame::Value() const {
  return FloatToStr(edValue->Value().IsNull() ? 0.0 : edValue->Value().ToDouble());
}

void TfCompareeditFrame::SetValue(const QString &value) { edValue->SetValue(Variant(strToFloatSafe(value))); }

// ---- Date frame -----------------------------------------------------------

TfDateeditFrame::TfDateeditFrame(QWidget *parent) : QFrame(parent) {
  captionButtons(this, btn1, btnPop);
  edZRVon = placeWidget(new TnmqDateEdit(this), "edZRVon", 88, 1, 84, 21);
  nmqLabel1 = placeWidget(new TnmqLabel(this), "nmqLabel1", 173, 3, 16, 13);
  nmqLabel1->setText(QStringLiteral("bis"));
  edZRBis = placeWidget(new TnmqDateEdit(this), "edZRBis", 190, 1, 84, 21);
  setUpDateEdit(edZRVon);
  setUpDateEdit(edZRBis);
  // This replaces the fixed coordinates above with a row aligned to the right edge, measured from
  // the edits' current widths.
  placeRow();
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  for (TnmqDateEdit *e : {edZRVon, edZRBis})
    connect(e, &TnmqDateEdit::dateChanged, this, [this] {
      if (OnDateChange) OnDateChange();
    });
}

TfDateeditFrame::~TfDateeditFrame() { detachChildren(this); }

void TfDateeditFrame::placeRow() {
  // Example: two edits 84 wide and a label 16 wide give dates = 84+1+16+1+84 = 186 and a minimum
  // width of 85+3+186 = 274. At width 274 the positions are bis 190, label 173 and von 88, with
  // the button 85 wide, the same as the constructor's layout.
  constexpr int kButtonWidth = 85, kButtonGap = 3, kLabelGap = 1;
  // "bis" as wide as its text, as the label keeps itself.
  nmqLabel1->resize(std::max(16, nmqLabel1->sizeHint().width()), nmqLabel1->height());
  const int dates = edZRVon->width() + kLabelGap + nmqLabel1->width() + kLabelGap + edZRBis->width();
  setMinimumWidth(kButtonWidth + kButtonGap + dates);
  const int bis = width() - edZRBis->width();
  const int label = bis - kLabelGap - nmqLabel1->width();
  const int von = label - kLabelGap - edZRVon->width();
  edZRBis->move(bis, edZRBis->y());
  nmqLabel1->move(label, nmqLabel1->y());
  edZRVon->move(von, edZRVon->y());
  btn1->resize(von - kButtonGap, btn1->height());
  // The edges kept from here on are those of this row.
  setAnchors(btn1, akLeft | akTop | akRight);
  for (QWidget *w : {static_cast<QWidget *>(edZRVon), static_cast<QWidget *>(nmqLabel1),
                     static_cast<QWidget *>(edZRBis)})
    setAnchors(w, akTop | akRight);
}

void TfDateeditFrame::changeEvent(QEvent *event) {
  QFrame::changeEvent(event);
  // The edits took their new width first.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) placeRow();
}

void TfDateeditFrame::SetSingleDateEditMode(bool on) {
  singleDateMode_ = on;
  // Only visibility changes; the row is not placed again, so edZRVon keeps its position.
  nmqLabel1->setVisible(!on);
  edZRBis->setVisible(!on);
}

QString TfDateeditFrame::nmqCaptionLabel() const { return btn1->text(); }
void TfDateeditFrame::SetnmqCaptionLabel(const QString &caption) { btn1->setText(caption); }
TDateTime TfDateeditFrame::nmqZRVon() const { return editDate(edZRVon); }
TDateTime TfDateeditFrame::nmqZRBis() const { return editDate(edZRBis); }
void TfDateeditFrame::SetnmqZRVon(TDateTime date) { edZRVon->SetDate(date); }

void TfDateeditFrame::SetnmqZRBis(TDateTime date) {
  if (!singleDateMode_) edZRBis->SetDate(date);
}

void TfDateeditFrame::btn1Click() {
  TDateTime from = strToDateDE(edZRVon->text().trimmed());
  TDateTime to = singleDateMode_ ? Date() : strToDateDE(edZRBis->text().trimmed());
  QString period;
  // A cancelled dialog leaves both edits untouched.
  if (!ShowZeitraumDialog(this, from, to, period)) return;
  // A date that is none empties its edit.
  edZRVon->SetDateValue(validDate(from));
  // In single-date mode the hidden end edit gets 0 and so stays empty.
  edZRBis->SetDateValue(singleDateMode_ ? TDateTime(0.0) : validDate(to));
}

// ---- Lookup frame ---------------------------------------------------------

TfMatcheditFrame::TfMatcheditFrame(QWidget *parent) : QFrame(parent) {
  captionButtons(this, btn1, btnPop);
  ed1 = placeWidget(new TnmqMatchEdit(this), "ed1", 88, 0, 185, 21);
  // The edit's own button is hidden; btn1 starts the lookup in its place.
  ed1->SetnmqHideButton(true);
  TMatchControl *mc = ed1->MatchControl();
  mc->RefKeyField = QStringLiteral("SID");
  mc->SearchField = QStringLiteral("BEZ");
  mc->ParentField = QStringLiteral("TV_OWN");
  mc->RefSKZ = -1;
  // Several selected results are joined with ";" in ResultValue; ed1AfterMatch keeps only the
  // first part as the edit's value.
  mc->MultiSelResultSeparator = QStringLiteral(";");
  mc->MultiDisplaySeparator = QStringLiteral(" ");
  mc->SetFilterFB = true;
  // Both match events pass through the frame's handlers, which decide whether the lookup runs and
  // then forward to the public OnBeforeMatch/OnAfterMatch.
  mc->OnBeforeMatch = [this](QObject *s, TField *f, TMatchControl *m, int c, bool &go) { ed1BeforeMatch(s, f, m, c, go); };
  mc->OnAfterMatch = [this](QObject *s, TField *f, TMatchControl *m, int c, bool &go) { ed1AfterMatch(s, f, m, c, go); };
  // The filter lets the frame see the edit's key presses and focus-out before the edit handles
  // them.
  ed1->installEventFilter(this);
  btn1->setFocusPolicy(Qt::StrongFocus);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
}

TfMatcheditFrame::~TfMatcheditFrame() {
  detachChildren(this);
  // This disconnects the application-wide focus watch before QWidget's destructor deletes the
  // children, whose focus changes would otherwise reach focusMoved on a frame that is partly
  // destroyed.
  QObject::disconnect(qApp, nullptr, this, nullptr);
  ed1->removeEventFilter(this);
  // These callbacks capture this and must not outlive the frame.
  ed1->MatchControl()->OnBeforeMatch = nullptr;
  ed1->MatchControl()->OnAfterMatch = nullptr;
}

int TfMatcheditFrame::nmqLeftEdit() const { return ed1->x(); }
void TfMatcheditFrame::SetnmqLeftEdit(int left) {
  ed1->move(left, ed1->y());
  // The edit stretches to 4 pixels short of the right edge, and qMax keeps the width from going
  // negative. Example: with width 274 and left 88, the edit is 182 wide.
  ed1->resize(qMax(0, width() - left - 4), ed1->height());
}
int TfMatcheditFrame::nmqLeftLabel() const { return btn1->x(); }
void TfMatcheditFrame::SetnmqLeftLabel(int left) { btn1->move(left, btn1->y()); }
QString TfMatcheditFrame::nmqCaptionLabel() const { return btn1->text(); }
void TfMatcheditFrame::SetnmqCaptionLabel(const QString &caption) { btn1->setText(caption); }
TnmqCustomConnection *TfMatcheditFrame::Connection() const { return ed1->MatchControl()->Connection(); }
void TfMatcheditFrame::SetConnection(TnmqCustomConnection *connection) { ed1->MatchControl()->SetConnection(connection); }
TnmqEditControl *TfMatcheditFrame::EditControl() const { return ed1->EditControl(); }
TMatchControl *TfMatcheditFrame::MatchControl() const { return ed1->MatchControl(); }
QString TfMatcheditFrame::Value() const { return ed1->MatchControl()->ResultValue; }
QString TfMatcheditFrame::Text() const { return ed1->text(); }
void TfMatcheditFrame::SetMatchDefinitionCode(const QString &code) { ed1->MatchControl()->SetAAMatchDefDDCode(code); }
void TfMatcheditFrame::SetFocus() { focus(ed1); }

void TfMatcheditFrame::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  ed1->resize(qMax(0, width() - ed1->x() - 4), ed1->height());
}

void TfMatcheditFrame::FrameEnter() {
  ed1->MatchControl()->AllSelectable = true;
  EnteredViaFrame = true;
}

void TfMatcheditFrame::focusMoved(QWidget *now) {
  // A null widget means the focus left the application. In that case focusInside_ stays unchanged,
  // as it does when another window gets the focus.
  if (!now || !isAncestorOf(now)) {
    // Another window taking the focus (a lookup's dialog, a box) leaves the
    // frame's widgets focused in this one.
    if (now && now->window() == window()) focusInside_ = false;
    return;
  }
  if (!focusInside_) {
    focusInside_ = true;
    FrameEnter();
  }
  // Focus coming from outside onto ed1 runs FrameEnter and then ed1Enter, so EnteredViaFrame ends
  // up false. Focus landing on btn1 leaves it true.
  if (now == ed1) ed1Enter();
}

bool TfMatcheditFrame::eventFilter(QObject *watched, QEvent *event) {
  if (watched != ed1) return QFrame::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    // Consumed keys never reach the edit.
    if (ed1KeyDown(static_cast<QKeyEvent *>(event)->key())) return true;
  } else if (event->type() == QEvent::FocusOut) {
    // The edit's own leaving (with its automatic lookup) runs first.
    static_cast<QObject *>(ed1)->event(event);
    // Returning true keeps the edit from receiving the focus-out a second time.
    ed1Exit();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

bool TfMatcheditFrame::ed1KeyDown(int key) {
  if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
    focus(btn1);
    btn1Click();
    return true;
  }
  if (key == Qt::Key_F8 && ed1->isReadOnly()) {
    // A read-only edit is cleared to the "-1" value and an empty text, the same state that a
    // lookup with no result leaves.
    ed1->SetValue(QStringLiteral("-1"));
    ed1->setText(QString());
    return true;
  }
  return false;
}

void TfMatcheditFrame::btn1Click() {
  if (!EnteredViaFrame) ed1->SetTextTyped(SavedModified);
  // While Matching is true, ed1BeforeMatch lets the lookup go ahead. A lookup that the edit starts
  // by itself is stopped there instead.
  Matching = true;
  hourGlassOn();
  const bool readOnly = ed1->isReadOnly();
  // A read-only edit is enabled in the button-face colour for the lookup's duration and disabled
  // again afterwards.
  if (readOnly) {
    ed1->enable(true, false);
    setWidgetColor(ed1, clBtnFace);
  }
  TMatchControl *mc = ed1->MatchControl();
  ed1->SetTextTyped(true);
  mc->CurrentValue = ed1->text();
  mc->AllSelectable = true;
  ed1->DoMatch(mc->ForceDialog);
  if (readOnly) ed1->enable(false, false);
  Matching = false;
  hourGlassOff();
}

void TfMatcheditFrame::ed1BeforeMatch(QObject *sender, TField *field, TMatchControl *mc, int code, bool &go) {
  // Inactive records are included for every lookup, including the ones that are then stopped.
  mc->IncludeInactive = true;
  if (!Matching) {
    TypedText = ed1->text();
    SavedModified = ed1->TextTyped();
    // The lookup is cancelled. The typed text and the typed flag are kept so that ed1Exit can act
    // on them.
    go = false;
    return;
  }
  if (OnBeforeMatch) OnBeforeMatch(sender, field, mc, code, go);
}

void TfMatcheditFrame::ed1AfterMatch(QObject *sender, TField *field, TMatchControl *mc, int code, bool &go) {
  if (OnAfterMatch) OnAfterMatch(sender, field, mc, code, go);
  // A finished lookup clears the saved flag, so the following ed1Exit does not look the term up
  // again.
  SavedModified = false;
  if (!go) return;
  QString result;
  // Only code 0 counts as a hit and reads ResultValue. For any other code the result stays empty,
  // and a typed, non-blank term gets a "not found" message first.
  if (code != 0) {
    if (!TypedText.trimmed().isEmpty())
      mc->NoRecordMessage = QStringLiteral("Der Suchbegriff \"") + TypedText + QStringLiteral("\" wurde nicht gefunden.");
  } else {
    result = mc->ResultValue;
  }
  // An empty result empties the text, sets "-1" and switches the display lookup off.
  if (result.isEmpty()) {
    mc->DisplayLookupOn = false;
    ed1->setText(QString());
    ed1->SetValue(QStringLiteral("-1"));
    return;
  }
  mc->DisplayLookupOn = true;
  if (code == 0) {
    MatchedByUser = true;
    // An accepted typed text keeps what is shown, but both the value and the result are "-1".
    if (mc->TypedTextAccepted) {
      mc->ResultValue = QStringLiteral("-1");
      ed1->SetValue(QStringLiteral("-1"));
    } else {
      // Example: the result "12;15" sets the value "12".
      ed1->SetValue(result.section(QLatin1Char(';'), 0, 0));
    }
  }
}

void TfMatcheditFrame::ed1Exit() {
  // This restores the flag saved by ed1BeforeMatch, which is false after a finished lookup, so
  // only a typed term without a lookup goes on.
  ed1->SetTextTyped(SavedModified);
  if (!ed1->TextTyped()) return;
  // The edit shows the typed term again but holds no record.
  ed1->SetValue(QStringLiteral("-1"));
  ed1->setText(TypedText);
  MatchedByUser = false;
  if (OnEditChange) OnEditChange();
  // With AcceptNoMatch the term is kept as typed, and no lookup runs.
  if (ed1->MatchControl()->AcceptNoMatch) return;
  if (ed1->text().trimmed().isEmpty()) {
    ed1->setText(QString());
    return;
  }
  // Otherwise the term is looked up, just as F2 does.
  focus(btn1);
  btn1Click();
}
