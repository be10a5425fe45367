// Rows of the run protocol and the error state they raise.
#include "data/apply_updates.h"
#include "foundation/context.h"
#include "foundation/message_output.h"
#include "foundation/prot_file.h"
#include "foundation/txt_file.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_view.h"
#include "platform/exceptions.h"
#include "platform/protocol_text.h"
#include "platform/ui_service.h"

bool TSyncomatCore::WriteProtocol(const QString &bez, const QString &prot, bool error, const QString &code) {
  return writeRow(bez, prot, error, code, prot);
}

bool TSyncomatCore::WriteProtocol(const QString &bez, const TFailureText &prot, bool error, const QString &code) {
  return writeRow(bez, prot.text, error, code, prot.said);
}

bool TSyncomatCore::writeRow(const QString &bez, const QString &prot, bool error, const QString &code,
                             const QString &said) {
  QString rowCode = code;
  if (error) {
    sayErrorRow(bez, said);
    ++errorRows_;
    SetErrorState();
    rowCode = QStringLiteral("FEHLER");
  } else if (rowCode.isEmpty()) {
    rowCode = QStringLiteral("OK");
  }
  QString text = protocolText(u"Die Protokollzeile konnte nicht gespeichert werden: %1", bez);
  QString reason;
  try {
    if (!dsD1722_.appendNmq()) {
      text = protocolText(u"Die Protokollzeile konnte nicht angelegt werden: %1", bez);
    } else {
      dsD1722_.asString(QStringLiteral("bez"), bez);
      dsD1722_.asString(QStringLiteral("prot"), prot);
      dsD1722_.asString(QStringLiteral("code"), rowCode);
      dsD1722_.asString(QStringLiteral("coden"), error ? QStringLiteral("2") : QStringLiteral("0"));
      if (apply_updates_ds(connection_.get(), &dsD1722_, false) == 0) {
        // Without a window the saved rows are nobody's: a process that runs
        // passes for months holds none of them.
        if (!view_) cdsD1722_.EmptyDataSet();
        return true;
      }
      reason = nmqContext()->GetGloParam(QStringLiteral("GloReconcileText"), QString());
    }
  } catch (const Exception &e) {
    reason = e.Message();
  }
  dropUnsavedRows();
  rowNotSaved(text, reason, prot);
  return false;
}

// A refused row is said and dropped: left pending, it would fail each
// later save, and rows that were saved would be reported as lost.
void TSyncomatCore::dropUnsavedRows() {
  try {
    if (cdsD1722_.Active()) {
      if (cdsD1722_.State() == dsEdit || cdsD1722_.State() == dsInsert) cdsD1722_.Cancel();
      cdsD1722_.CancelUpdates();
    }
  } catch (const Exception &e) {
    showError(e.Message());
  }
}

// Said, so that it is not lost unseen: on the error channel, and with the
// row's text in the program's protocol file of the day, where one can be
// written. The process then ends with exit code 1.
void TSyncomatCore::rowNotSaved(const QString &text, const QString &reason, const QString &prot) {
  ++unsavedRows_;
  const QString said = reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
  showError(said);
  appendProtocolFile(programProtocolFile(), prot.isEmpty() ? said : said + QStringLiteral("\r\n") + prot);
}

// Where the operator of an unattended pass looks: the error channel and
// the protocol file, the run's while a participant's run goes, else the
// program's of the day. In the window the row and the red title say it.
void TSyncomatCore::sayErrorRow(const QString &bez, const QString &reason) {
  if (uiService().canPersonAnswer()) return;
  const QString said = reason.isEmpty() ? bez : bez + QStringLiteral("\r\n") + reason;
  showError(said);
  appendProtocolFile(runProtocolFile_.isEmpty() ? programProtocolFile() : runProtocolFile_, said);
}

// The program's protocol file of the day; empty without a user folder.
QString TSyncomatCore::programProtocolFile() const {
  const QString folder = nmqContext()->GetGloParam(QStringLiteral("GloProtPath"), QString());
  if (folder.isEmpty()) return {};
  QString file;
  BuildProtocolFileName(QStringLiteral("syncomat"), folder, file);
  return file;
}

void TSyncomatCore::appendProtocolFile(const QString &file, const QString &text) {
  if (file.isEmpty()) return;
  if (QString why; !AppendLogLine(file, text, &why)) showError(protocolFileFault(file, why));
}

void TSyncomatCore::SetErrorState() {
  errorState_ = true;
  if (view_) view_->SetErrorState(true);
}

void TSyncomatCore::ResetErrorState() {
  errorState_ = false;
  if (view_) view_->SetErrorState(false);
  WriteProtocol(QStringLiteral("Fehlerstatus zurückgesetzt"), QString(), false, QStringLiteral("APP"));
}

void TSyncomatCore::ReportUnhandled(const Exception &e) {
  if (uiService().canPersonAnswer()) return;  // the box has shown it
  // The program's report has said the exception itself.
  writeRow(protocolText(u"Unerwarteter Fehler"), exceptionReportText(e, nullptr, QStringLiteral("notify")), true,
           QString(), QString());
}

int TSyncomatCore::ExitCode() const {
  return (passesRun_ == 0 || lastPassSucceeded_) && skippedRuns_ == 0 && errorRows_ == 0 && unsavedRows_ == 0 ? 0
                                                                                                              : 1;
}
