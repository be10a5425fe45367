// The one-second timer, the due test of each participant, the passes over
// the participants and the idle status.
#include <QScopeGuard>

#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/db_utils.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "manager/due_times.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_view.h"
#include "platform/clock.h"
#include "platform/db/db_driver.h"
#include "platform/exceptions.h"
#include "platform/fault_point.h"
#include "platform/protocol_text.h"
#include "replication/bookkeeping/stamped_runs.h"
#include "replication/runs/repli_def.h"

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
  bool result = false;
  try {
    result = ReplicateParticipants(force, information, true, rkImportExport);
  } catch (...) {
    // The exception goes on to the program's report; the schedule stays.
    endPass(false, true);
    throw;
  }
  endPass(result, false);
}

// A failed pass leaves the timer off; one that an exception interrupted
// keeps it, so a scheduled run goes on at the next interval.
void TSyncomatCore::endPass(bool result, bool interrupted) {
  lastPassSucceeded_ = result;
  ++passesRun_;
  const bool terminate = terminateFlag_ || getParamBool(QStringLiteral("terminate"));
  const bool timerOn = result || (interrupted && !terminate);
  if (timerOn) timer1_.start();
  setTimeToggle(timerOn);
  if (!interrupted) {
    ShowStatus(QString());
    if (errorState_ && view_) view_->SetErrorState(true);
    emit passEnded(result);
  }
  if (terminate) emit closeRequested();
}

bool TSyncomatCore::ReplicateParticipants(bool force, bool information, bool all, int kind) {
  if (passRunning_) return false;  // a box of a run may tick the timer
  if (!passLock_.Acquire()) {
    showError(passLock_.RefusalText());
    return false;
  }
  passRunning_ = true;
  const auto endOfPass = qScopeGuard([this] {
    passRunning_ = false;
    passLock_.Release();
  });
  if (!databaseReady()) return false;
  // An information pass changes nothing.
  if (force || !information) pruneImportLogAtPass();
  earliestNextRun_ = 0.0;
  // Whole seconds, as the stamp keeps it and the file names show it.
  int hour = 0, minute = 0, second = 0, msec = 0;
  const TDateTime now = Now();
  DecodeTime(now, hour, minute, second, msec);
  const TDateTime passTime = DateOf(now) + EncodeTime(hour, minute, second, 0);
  if (!refreshParticipants(all)) return false;
  if (force || !information) warnSharedInputFolders();
  dsS1722_.saveRecno();
  bool result = true;
  if (all) {
    passOverAll_ = true;
    const auto endOfWalk = qScopeGuard([this] { passOverAll_ = false; });
    for (dsS1722_.first(); result && !dsS1722_.eof(); dsS1722_.next()) {
      result = ReplicateParticipant(force, information, kind, passTime) && !gloCancel();
      faultPoint("participant-done");
    }
    passOverAll_ = false;
    ComputeNextReplication();
  } else {
    result = ReplicateParticipant(force, information, kind, passTime);
  }
  // Rows that did not reach the database must not count as done.
  if (apply_updates_ds(connection_.get(), &dsS1722_, false) != 0) result = false;
  dsS1722_.resetRecno();
  return result;
}

// Another process may have run a pass since these rows were read: its
// stamps count, or its rows would go out twice.
bool TSyncomatCore::refreshParticipants(bool all) {
  const QString sid = all ? QString() : dsS1722_.asString(QStringLiteral("SID"));
  if (!openDataset(dsS1722_, QStringLiteral("select * from kvd_s1722 order by code"),
                   QStringLiteral("Syncomat - Teilnehmer"), true)) {
    showError(protocolText(u"Die Teilnehmer konnten nicht gelesen werden.") + QStringLiteral("\r\n") +
              nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString()));
    return false;
  }
  return all || dsS1722_.locate(QStringLiteral("SID"), Variant(sid));
}

bool TSyncomatCore::ReplicateParticipant(bool force, bool information, int kind, TDateTime passTime) {
  // Rows after the run (its stamp) still belong to its protocol file.
  const auto endOfRun = qScopeGuard([this] { runProtocolFile_.clear(); });
  TDateTime next;
  const bool due = dueTest(dsS1722_.asDateTime(QStringLiteral("last_repli")), next);
  dsS1722_.asDateTime(QStringLiteral("next_repli"), next);
  bool result = true;
  int errorState = 0;
  if (force || (due && !information)) {
    result = doRepli(errorState, false, passTime, kind);
    if (result && runDelivered_) {
      result = stampAndPublish(passTime, next);
    } else {
      outbox_.Discard();
      if (!result && !gloCancel()) dsS1722_.asInteger(QStringLiteral("last_state"), 2);
    }
  } else if (information) {
    doRepli(errorState, true, 0.0, rkImportExport);
    dsS1722_.asInteger(QStringLiteral("last_count"), repliRecordCount);
    dsS1722_.asInteger(QStringLiteral("last_files"), repliFileCount);
  }
  // What a run changed reaches the database before the next run starts.
  if (!saveParticipantState()) result = false;
  if (result && next > 0.0 && (earliestNextRun_ == 0.0 || earliestNextRun_ > next)) earliestNextRun_ = next;
  return result;
}

bool TSyncomatCore::saveParticipant() { return apply_updates_ds(connection_.get(), &dsS1722_, false) == 0; }

// The row the database refuses is said with its reason and dropped, so
// that it fails no later participant's save; the database keeps the
// participant as it was, its stamp included.
bool TSyncomatCore::saveParticipantState() {
  QString reason;
  try {
    if (saveParticipant()) return true;
    reason = nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString());
  } catch (const Exception &e) {
    reason = e.Message();
  }
  cdsS1722_.RevertRecord();
  WriteProtocol(protocolText(u"Der Stand des Teilnehmers %1 konnte nicht gespeichert werden.",
                             dsS1722_.asString(QStringLiteral("code"))),
                reason, true, QString());
  return false;
}

// The stamp reaches the database while the run's archives lie whole but
// staged in the output folder; only then do they take their names. With it
// the database keeps what the run was: its time, the identity that staged
// its copies and its export's lower bound (stamped_runs.h). A stamp that
// cannot be saved is dropped with the archives, so the rows go out with
// the next run; so is one whose archives cannot all take their names.
bool TSyncomatCore::stampAndPublish(TDateTime passTime, TDateTime &next) {
  faultPoint("stamp");
  const Variant previous = dsS1722_.asVariant(QStringLiteral("last_repli"));
  const QString code = dsS1722_.asString(QStringLiteral("code"));
  stampParticipant(passTime);
  QString reason, notNoted;
  const auto keep = [&](QString &error) {
    // A folder its import left empty, in the stamp's transaction; a failure
    // leaves it telling no sender, which costs no row.
    if (!emptiedInput_.isEmpty() && !noteInputFolderEmptied(connection_.get(), code, emptiedInput_, notNoted))
      notNoted = inputFolderNotNoted(code, notNoted);
    // A participant without an output folder was sent nothing.
    return exportFrom_ == 0.0 ||
           keepStampedRun(connection_.get(), code, {passTime, outbox_.Marker(), exportFrom_}, error);
  };
  const bool saved = saveStamp(keep, reason);
  if (!notNoted.isEmpty()) WriteProtocol(notNoted, QString(), true, QString());
  if (!saved) {
    faultPoint("stamp-failed");
    outbox_.Discard();
    cdsS1722_.RevertRecord();
    // Also where the row reached the database before the transaction failed.
    dsS1722_.asVariant(QStringLiteral("last_repli"), previous);
    dsS1722_.asInteger(QStringLiteral("last_state"), 2);
    WriteProtocol(protocolText(u"Der Lauf des Teilnehmers %1 konnte nicht gespeichert werden, seine Dateien wurden "
                               u"verworfen.",
                               code),
                  reason, true, QString());
    return false;
  }
  faultPoint("stamp-saved");
  if (!outbox_.Publish()) return takeBackStamp(previous, passTime);
  pruneRunsOf(code);
  dueTest(passTime, next);
  return true;
}

// Saves the participant's row with its stamp, in one transaction with
// what beside writes. False with the reason, also when the database raises
// (a lock held longer than the wait, say): the run then fails as its own,
// and nothing of it is lost.
bool TSyncomatCore::saveStamp(const std::function<bool(QString &)> &beside, QString &reason) {
  bool own = false;
  try {
    const DbConnection *db = connectionDriver(connection_.get());
    own = db && !db->inTransaction() && connection_->startTransaction() == 0;
    if (beside(reason) && saveParticipant() && (!own || connection_->commit() == 0)) return true;
    if (reason.isEmpty()) reason = nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString());
  } catch (const Exception &e) {
    reason = e.Message();
  }
  if (own) {
    try {
      connection_->rollback();
    } catch (const Exception &) {
      // What the transaction held is gone all the same.
    }
  }
  return false;
}

// The run's archives could not all take their names: the stamp goes back
// to what it was, in the database at once, so the next run exports the
// rows again, and the copies not published go. Should the database refuse
// that too, the copies stay for the participant's next run, which
// publishes them by the stamp.
bool TSyncomatCore::takeBackStamp(const Variant &previous, TDateTime passTime) {
  QString text = outbox_.Error();
  dsS1722_.asVariant(QStringLiteral("last_repli"), previous);
  dsS1722_.asInteger(QStringLiteral("last_state"), 2);
  const QString code = dsS1722_.asString(QStringLiteral("code"));
  QString reason;
  if (saveStamp([&](QString &error) { return forgetStampedRun(connection_.get(), code, passTime, error); }, reason))
    outbox_.Discard();
  else
    text += QStringLiteral("\r\n") + reason;
  WriteProtocol(protocolText(u"Die Dateien des Teilnehmers %1 konnten nicht bereitgestellt werden.", code), text, true,
                QString());
  return false;
}

void TSyncomatCore::stampParticipant(TDateTime passTime) {
  dsS1722_.asDateTime(QStringLiteral("last_repli"), passTime);
  for (const char *field : {"last_state", "last_count", "last_files"}) dsS1722_.asInteger(QLatin1String(field), 0);
}

void TSyncomatCore::forEachParticipant(const std::function<void()> &visit) {
  dsS1722_.disableControls();
  dsS1722_.saveRecno();
  walkingParticipants_ = true;
  // Back on its row, the walk has changed nothing the row shows: the
  // definitions are not read again.
  const auto endOfWalk = qScopeGuard([this] {
    dsS1722_.resetRecno();
    walkingParticipants_ = false;
    dsS1722_.enableControls();
  });
  for (dsS1722_.first(); !dsS1722_.eof(); dsS1722_.next()) visit();
}

void TSyncomatCore::ComputeNextReplication() {
  earliestNextRun_ = 0.0;
  forEachParticipant([this] {
    TDateTime next;
    dueTest(dsS1722_.asDateTime(QStringLiteral("last_repli")), next);
    if (next > 0.0 && (earliestNextRun_ == 0.0 || earliestNextRun_ > next)) earliestNextRun_ = next;
  });
}

void TSyncomatCore::ShowStatus(const QString &text) {
  if (!text.isEmpty()) {
    setStatus(text);
    return;
  }
  setStatus(QStringLiteral("Es wird keine Replikation ausgeführt.\r\nNächste Replikation: ") +
            dateTimeToText(earliestNextRun_));
}
