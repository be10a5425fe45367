// The progress dialog's model: levels, captions, the second bar, the lock
// and the cancel request; the begin routines and the choice of the view.
#include "foundation/progress_dialog.h"

#include <QGuiApplication>
#include <cmath>

#include "foundation/message_output.h"
#include "foundation/progress_headless_view.h"
#include "platform/date_time.h"
#include "platform/date_time_format.h"
#include "platform/ui_service.h"

bool progressLocked = false;
TfrmProgressDlg *frmProgressDlg = nullptr;

namespace {

const QString defaultCaption = QStringLiteral("Bitte warten...");
// Minimum gap between two ProcessMessages calls of the view; see processMessages.
constexpr int messagesIntervalMs = 50;

TProgressViewFactory viewFactory;
bool viewFactoryAlways = false;
std::unique_ptr<TfrmProgressDlg> dialogHolder;

// True only for a GUI application whose platform plugin is neither offscreen nor minimal; a plain
// QCoreApplication counts as no display.
bool hasDisplay() {
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::unique_ptr<TProgressView> makeView(TfrmProgressDlg &dialog) {
  const bool qtService = uiService().showsWindows();
  // The factory's view is used when always was set, or when the UI service shows windows and a
  // display exists; otherwise, and without a factory, the headless view.
  if (viewFactory && (viewFactoryAlways || (qtService && hasDisplay()))) return viewFactory(dialog);
  return std::make_unique<TProgressHeadlessView>();
}

TfrmProgressDlg &ensureDialog() {
  // Made on the first begin and kept in dialogHolder; frmProgressDlg points at it until
  // EndProgress closes the last level.
  if (!dialogHolder) {
    dialogHolder = std::make_unique<TfrmProgressDlg>();
    frmProgressDlg = dialogHolder.get();
  }
  return *dialogHolder;
}

qint64 roundedDiv(qint64 value, qint64 divisor) {
  // Rounds halves away from zero: 3 / 2 gives 2, -3 / 2 gives -2.
  return qint64(std::llround(double(value) / double(divisor)));
}

}  // namespace

void setProgressViewFactory(TProgressViewFactory factory, bool always) {
  viewFactory = std::move(factory);
  viewFactoryAlways = always;
}

// The view is chosen once, when the dialog is made; a factory set later affects only the next
// dialog.
TfrmProgressDlg::TfrmProgressDlg() : view_(makeView(*this)) {}

TfrmProgressDlg::~TfrmProgressDlg() = default;

// ---- Levels -------------------------------------------------------------------

void TfrmProgressDlg::OpenLevel(QWidget *owner, const QString &caption, const QString &message,
                                int maximum, bool cancelEnabled, bool compact,
                                bool bigMessage) {
  // Only the first level sets the shown caption; nested levels update captionText_, which
  // takeCancel shows after a cancel.
  captionText_ = caption.isEmpty() ? defaultCaption : caption;
  if (levels_.empty()) caption_ = captionText_;
  // Opening a level drops a cancel still pending from an outer level, since both flags are reset.
  cancelRequest_ = false;
  Level level;
  // -1 is kept as the message-only level; anything below it becomes 0.
  level.maximum = maximum < -1 ? 0 : maximum;
  level.message = message;
  level.compact = compact;
  level.bigMessage = bigMessage;
  level.owner = owner;
  level.started.start();
  levels_.push_back(level);
  cancelled_ = false;
  cancelEnabled_ = cancelEnabled;
  // noMaximum_ describes the innermost level; EndProgress recomputes it for the level below.
  noMaximum_ = maximum == 0;
  if (view_) view_->LevelOpened(*this);
  processMessages();
}

void TfrmProgressDlg::OpenCount(const QString &countCaption, int count, bool endStepsCount,
                                bool lock) {
  countCaption_ = countCaption;
  // A count of 0 or less is shown against 100.
  countMax_ = count > 0 ? count : 100;
  countPosition_ = 0;
  secondBarActive_ = true;
  endStepsCount_ = endStepsCount;
  // The lock is set here but not cleared by the dialog.
  if (lock) {
    progressLocked = true;
    mainBarHidden_ = true;
  }
  if (view_) view_->Refresh(*this);
}

bool TfrmProgressDlg::EndProgress() {
  // The second bar advances before the lock test, so even a locked dialog counts each EndProgress.
  if (secondBarActive_ && endStepsCount_) StepCount(1);
  if (progressLocked) return true;
  const bool result = !cancelled_;
  if (levels_.empty()) return result;
  // Filling the bar before the final refresh shows the closing level as complete.
  levels_.back().position = levels_.back().maximum;
  if (view_) view_->Refresh(*this);
  levels_.pop_back();
  noMaximum_ = !levels_.empty() && levels_.back().maximum == 0;
  if (view_) view_->LevelClosed(*this);
  // Only the global dialog frees itself; hourGlassReset is a free function, so calling it after
  // the object is gone touches no member.
  if (levels_.empty() && this == dialogHolder.get()) {
    frmProgressDlg = nullptr;
    dialogHolder.reset();  // frees this object: nothing may follow
    hourGlassReset();
  }
  return result;
}

// ---- Steps and messages -----------------------------------------------------------

bool TfrmProgressDlg::takeCancel() {
  // A step without a pending request clears cancelled_, so IsCancelled stays true only until the
  // next step.
  if (!cancelRequest_) {
    cancelled_ = false;
    return false;
  }
  // The request is consumed once: Cancel is enabled again and the remembered caption replaces the
  // shown one.
  cancelRequest_ = false;
  cancelEnabled_ = true;
  if (view_) view_->SetCancelEnabled(true);
  caption_ = captionText_;
  cancelled_ = true;
  return true;
}

bool TfrmProgressDlg::Step(int increment, int position) {
  if (levels_.empty()) return true;
  if (takeCancel()) return false;
  Level &level = levels_.back();
  // A position above 0 is taken directly; otherwise increment is added, so Step(0, 0) only
  // refreshes and checks for a cancel.
  if (position > 0)
    level.position = position;
  else
    level.position += increment;
  // The first positive step of a level opened with maximum 0 brings back the position and percent
  // texts.
  if (increment > 0) noMaximum_ = false;
  refresh();
  return true;
}

bool TfrmProgressDlg::confirmCancel() {
  // Without a view the cancel always stands.
  return !view_ || view_->ConfirmCancel();
}

bool TfrmProgressDlg::StepAsk(int increment, int position) {
  if (Step(increment, position)) return true;
  return !confirmCancel();
}

bool TfrmProgressDlg::SetMessage(const QString &text) {
  if (levels_.empty()) return false;
  levels_.back().message = text;
  if (view_) view_->MessageChanged(*this);
  refresh();
  // cancelled_ is read without consuming the request, so the next Step still answers false.
  return !cancelled_;
}

void TfrmProgressDlg::SetMax(int maximum) {
  if (levels_.empty()) return;
  levels_.back().maximum = maximum < 0 ? 0 : maximum;
  // A new maximum restarts the level at position 0.
  levels_.back().position = 0;
  refresh();
}

void TfrmProgressDlg::SetCancelEnabled(bool enabled) {
  cancelEnabled_ = enabled;
  if (view_) view_->SetCancelEnabled(enabled);
}

bool TfrmProgressDlg::StepCount(int increment, int position) {
  if (position >= 0)
    countPosition_ = position;
  else
    countPosition_ += increment;
  // countCaption "Dateien", position 3 and countMax_ 10 give "Dateien (3/10)".
  caption_ = countCaption_ + QStringLiteral(" (") + QString::number(countPosition_) +
             QLatin1Char('/') + QString::number(countMax_) + QLatin1Char(')');
  try {
    if (view_) view_->Refresh(*this);
    processMessages();
  } catch (...) {
    // Returning before takeCancel leaves a pending cancel for the next call.
    return true;  // a failing view never stops the counted work
  }
  return !takeCancel();
}

bool TfrmProgressDlg::StepCountAsk(int increment, int position) {
  if (StepCount(increment, position)) return true;
  return !confirmCancel();
}

void TfrmProgressDlg::RequestCancel() {
  // Both flags are set, so SetMessage reports the cancel at once and the next step consumes it.
  if (!cancelEnabled_) return;
  cancelRequest_ = true;
  cancelled_ = true;
  if (!levels_.empty()) {
    Level &level = levels_.back();
    level.message =
        QStringLiteral("Abbruch durch Benutzer: Der Prozess wird beendet...\r\n") + level.message;
  }
  // Cancel stays disabled until takeCancel enables it again, so a second click adds no second
  // notice to the message.
  SetCancelEnabled(false);
  if (view_ && !levels_.empty()) view_->MessageChanged(*this);
}

void TfrmProgressDlg::processMessages() {
  // The first call always runs; after that at most once per 50 ms, so calls at 0, 20 and 60 ms
  // reach the view at 0 and 60.
  if (sinceMessages_.isValid() && sinceMessages_.elapsed() < messagesIntervalMs) return;
  sinceMessages_.start();
  if (view_) view_->ProcessMessages();
}

void TfrmProgressDlg::refresh() {
  // busy_ stops re-entry when the view's ProcessMessages leads back into Step or SetMessage.
  if (busy_ || levels_.empty()) return;
  busy_ = true;
  Level &level = levels_.back();
  // A position past the maximum wraps to 0, so a bar fed more steps than expected starts over.
  if (level.maximum > 0 && level.position > level.maximum) level.position = 0;
  try {
    if (view_) view_->Refresh(*this);
    processMessages();
  } catch (...) {
    // Once dropped, no later call reaches a view, and confirmCancel then lets every cancel stand.
    view_.reset();  // a broken view is dropped; the model and its callers go on
  }
  busy_ = false;
}

// ---- Texts --------------------------------------------------------------------------

QString TfrmProgressDlg::PositionText() const {
  if (levels_.empty() || noMaximum_) return {};
  qint64 m = Current().maximum;
  qint64 p = Current().position;
  if (m <= 0) return QStringLiteral("0/0");
  QString unit;
  // Above 1,000,000,000 the unit is MB: a maximum of 2,000,000,000 becomes 1907, far below the KB
  // limit, so only one unit applies.
  if (m > 1000000000) {
    m = roundedDiv(m, 1048576);
    p = roundedDiv(p, 1048576);
    unit = QStringLiteral(" MB");
  }
  // Between the two limits the unit is KB: maximum 5,000,000 and position 2,500,000 give 4882.8
  // and 2441.4, rounded to "2441 / 4883 KB".
  if (m > 1000000) {
    m = roundedDiv(m, 1024);
    p = roundedDiv(p, 1024);
    unit = QStringLiteral(" KB");
  }
  return QString::number(p) + QStringLiteral(" / ") + QString::number(m) + unit;
}

QString TfrmProgressDlg::PercentText() const {
  if (levels_.empty() || noMaximum_) return {};
  const qint64 m = Current().maximum;
  if (m <= 0) return QStringLiteral("0 %");
  // The position is widened before the multiplication by 100; position 1 of 3 gives 33.3, shown as
  // "33 %".
  return QString::number(roundedDiv(qint64(Current().position) * 100, m)) + QStringLiteral(" %");
}

QString TfrmProgressDlg::CountPercentText() const {
  // This ignores the levels, so it answers even when none is open.
  if (countMax_ <= 0) return QStringLiteral("0 %");
  return QString::number(roundedDiv(qint64(countPosition_) * 100, countMax_)) + QStringLiteral(" %");
}

QString TfrmProgressDlg::ElapsedText() const {
  if (levels_.empty()) return QStringLiteral("00:00:00");
  // Elapsed milliseconds become the day fraction TDateTime holds: 90,000 ms is 90000/86400000 of a
  // day.
  const double days = double(Current().started.elapsed()) / 86400000.0;
  return FormatDateTime(LongTimeFormat, TDateTime(days));
}

// ---- Begin routines -------------------------------------------------------------

TfrmProgressDlg *BeginProgress(QWidget *owner, const QString &caption, const QString &message,
                               int maximum, bool cancelEnabled) {
  if (progressLocked) return nullptr;
  TfrmProgressDlg &dialog = ensureDialog();
  // Negative maxima become 0 here, so BeginProgress never opens a message-only level.
  dialog.OpenLevel(owner, caption, message, maximum < 0 ? 0 : maximum, cancelEnabled, false);
  return &dialog;
}

TfrmProgressDlg *BeginProgressCount(QWidget *owner, const QString &countCaption,
                                    const QString &message, int count, bool cancelEnabled,
                                    bool endStepsCount, bool lock) {
  // Without a progressLocked check, a counting begin opens a level even while locked.
  TfrmProgressDlg &dialog = ensureDialog();
  // The first caption shows the count as given; the first StepCount replaces it with one built
  // from countMax_.
  const QString caption =
      countCaption + QStringLiteral(" (0/") + QString::number(count) + QLatin1Char(')');
  dialog.OpenLevel(owner, caption, message, count < 0 ? 0 : count, cancelEnabled, false);
  dialog.OpenCount(countCaption, count, endStepsCount, lock);
  return &dialog;
}

TfrmProgressDlg *BeginProgressMessage(QWidget *owner, const QString &caption,
                                      const QString &message, bool bigMessage) {
  if (progressLocked) return nullptr;
  TfrmProgressDlg &dialog = ensureDialog();
  // Maximum -1 opens a message-only level, always with Cancel enabled and the compact layout.
  dialog.OpenLevel(owner, caption, message, -1, true, true, bigMessage);
  return &dialog;
}
