// The one-second timer, the due test of each participant, the passes over
// the participants and the idle status.
#include "data/apply_updates.h"
#include "foundation/context.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "manager/due_times.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_view.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "replication/repli_def.h"

namespace {

bool cancelled() { return nmqContext()->GetGloParamBool(QStringLiteral("GloCancel"), false); }

}  // namespace

// An empty start time is never due and has no next time; a start time
// that is no time is reported and makes the participant not due.
bool TSyncomatCore::dueTest(TDateTime lastRepli, TDateTime &next) {
  try {
    return participantDue(dsS1722_.asString(QStringLiteral("start_time")), lastRepli, next);
  } catch (const Exception &e) {
    next = 0.0;
    showError(e.Message());
    return false;
  }
}

void TSyncomatCore::actTimeToggleExecute() {
  setTimeToggle(!timeToggleChecked_);
  if (view_) view_->ShowTimerLabel(timeToggleChecked_);
  if (!timeToggleChecked_) {
    timer1_.stop();
    setCaption(baseCaption_);
    return;
  }
  timer1_.start();
  setCaption(baseCaption_ + QStringLiteral("- Bereit"));
  RunDueReplications();
}

void TSyncomatCore::setTimeToggle(bool checked) {
  timeToggleChecked_ = checked;
  if (view_) view_->ShowTimerSwitch(checked);
}

void TSyncomatCore::timer1Timer() {
  if (passRunning_) return;
  ++tickCounter_;
  if (terminateFlag_ || getParamBool(QStringLiteral("terminate")) || tickCounter_ >= timerInterval_)
    RunDueReplications();
  else
    setCaption(baseCaption_ + QStringLiteral("- Bereit") + QString(timerInterval_ - tickCounter_, u'.'));
}

void TSyncomatCore::RunDueReplications() {
  if (passRunning_) return;
  tickCounter_ = 0;
  setCaption(baseCaption_ + QStringLiteral("- Aktiv"));
  timer1_.stop();
  setTimeToggle(false);
  const bool information = getParamBool(QStringLiteral("record_info"));
  const bool force = terminateFlag_ || getParamBool(QStringLiteral("terminate")) ||
                     getParamBool(QStringLiteral("ignore_starttime"));
  const bool result = ReplicateParticipants(force, information, true, rkImportExport);
  lastPassSucceeded_ = result;
  ++passesRun_;
  if (result) timer1_.start();
  setTimeToggle(result);
  ShowStatus(QString());
  if (errorState_ && view_) view_->SetErrorState(true);
  emit passEnded(result);
  if (terminateFlag_ || getParamBool(QStringLiteral("terminate"))) emit closeRequested();
}

bool TSyncomatCore::ReplicateParticipants(bool force, bool information, bool all, int kind) {
  if (passRunning_) return false;  // a box of a run may tick the timer
  passRunning_ = true;
  earliestNextRun_ = 0.0;
  const TDateTime passTime = Now();
  dsS1722_.saveRecno();
  bool result = true;
  if (all) {
    for (dsS1722_.first(); result && !dsS1722_.eof(); dsS1722_.next())
      result = ReplicateParticipant(force, information, kind, passTime) && !cancelled();
  } else {
    result = ReplicateParticipant(force, information, kind, passTime);
  }
  // Rows that did not reach the database must not count as done.
  if (apply_updates_ds(connection_.get(), &dsS1722_, false) != 0) result = false;
  dsS1722_.resetRecno();
  passRunning_ = false;
  return result;
}

bool TSyncomatCore::ReplicateParticipant(bool force, bool information, int kind, TDateTime passTime) {
  TDateTime next;
  const bool due = dueTest(dsS1722_.asDateTime(QStringLiteral("last_repli")), next);
  dsS1722_.asDateTime(QStringLiteral("next_repli"), next);
  bool result = true;
  int errorState = 0;
  if (force || (due && !information)) {
    result = doRepli(errorState, false, passTime, kind);
    if (result && runDelivered_) {
      stampParticipant(passTime);
      dueTest(passTime, next);
    } else if (!result && !cancelled()) {
      dsS1722_.asInteger(QStringLiteral("last_state"), 2);
    }
  } else if (information) {
    doRepli(errorState, true, 0.0, rkImportExport);
    dsS1722_.asInteger(QStringLiteral("last_count"), repliRecordCount);
    dsS1722_.asInteger(QStringLiteral("last_files"), repliFileCount);
  }
  if (result && next > 0.0 && (earliestNextRun_ == 0.0 || earliestNextRun_ > next)) earliestNextRun_ = next;
  return result;
}

void TSyncomatCore::stampParticipant(TDateTime passTime) {
  dsS1722_.asDateTime(QStringLiteral("last_repli"), passTime);
  for (const char *field : {"last_state", "last_count", "last_files"}) dsS1722_.asInteger(QLatin1String(field), 0);
}

void TSyncomatCore::ComputeNextReplication() {
  earliestNextRun_ = 0.0;
  dsS1722_.disableControls();
  dsS1722_.saveRecno();
  for (dsS1722_.first(); !dsS1722_.eof(); dsS1722_.next()) {
    TDateTime next;
    dueTest(dsS1722_.asDateTime(QStringLiteral("last_repli")), next);
    if (next > 0.0 && (earliestNextRun_ == 0.0 || earliestNextRun_ > next)) earliestNextRun_ = next;
  }
  dsS1722_.resetRecno();
  dsS1722_.enableControls();
}

void TSyncomatCore::ShowStatus(const QString &text) {
  if (!text.isEmpty()) {
    setStatus(text);
    return;
  }
  setStatus(QStringLiteral("Es wird keine Replikation ausgeführt.\r\nNächste Replikation: ") +
            dateTimeToText(earliestNextRun_));
}
