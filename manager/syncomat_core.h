// TSyncomatCore: the replication manager without its window. It holds the
// program's context, connection, datasets, run settings, timer, status and
// error state, and runs the start, the passes over the participants, the
// run of one participant and the run protocol. A window shows it through
// InmqSyncomatView; unattended there is none.
//
// The implementation is split by topic:
//   syncomat_core.cpp       creation, initialisation, data, close, destroy
//   syncomat_settings.cpp   the run settings text and its accessors
//   syncomat_passes.cpp     timer, due times, passes, status
//   syncomat_run.cpp        the run of one participant
//   syncomat_protocol.cpp   protocol rows and error state
//   syncomat_upkeep.cpp     the database brought up to date, the import
//                           log's retention
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context_storer.h"
#include "foundation/failure_text.h"
#include "manager/archive_outbox.h"
#include "manager/core_progress.h"
#include "manager/import_pause.h"
#include "manager/pass_lock.h"
#include "platform/date_time.h"
#include "platform/string_list.h"
#include "replication/runs/shared_input_folders.h"

class Exception;
class InmqSyncomatView;
class TnmqCustomConnection;
struct TInstallationUpgrade;

// Kinds of a participant's run.
enum TRepliKind { rkImportExport = 0, rkImportOnly = 1, rkExportOnly = 2 };

class TSyncomatCore : public QObject {
  Q_OBJECT

 public:
  static constexpr const char *kIniFile = "syncomat.ini";

  explicit TSyncomatCore(QObject *owner = nullptr);
  ~TSyncomatCore() override;

  void SetView(InmqSyncomatView *view) { view_ = view; }

  // ---- Start and end -------------------------------------------------------
  // Creation, the framework's stand-alone start and the initialisation;
  // 0 when the program can run, -1 when the start failed (after its
  // message). Only one call per core.
  int Start();
  // Context, connection, settings of the program ini. False when the
  // application was told to terminate.
  bool frmnmqStdFormCreate();
  void frmnmqStdFormForminit(int &result, bool &done);
  // The datasets, the settings and the definitions tree. reopen reads
  // the rows again even when a dataset is open on the same statement (the
  // operator's refresh).
  bool OpenManagerData(bool reopen = false);
  bool CheckZipLibrary();
  // Whether the database held or was given every table and index the
  // program reads and writes (replication/bookkeeping/installation_upgrade.h).
  // While it was not, each pass tries again before it runs and fails when it
  // cannot.
  bool DatabaseUpToDate() const { return databaseUpToDate_; }
  void cdsS1722AfterScroll();
  void frmnmqStdFormClose();
  // Closes the profiles, saving them, and frees the context. False, said,
  // when the profiles could not be saved.
  bool frmnmqStdFormDestroy();

  // ---- Run settings ----------------------------------------------------------
  // Reads the settings row, making it on a fresh installation. The
  // reason it could not, empty when read; the caller writes its row, as
  // the protocol may not be open yet.
  QString getparams();
  bool setparams(bool withDefaults);
  QString getParam(const QString &name) const;
  int getParamInt(const QString &name) const;
  bool getParamBool(const QString &name) const;
  void setParam(const QString &name, const QString &value);
  void setParamBool(const QString &name, bool value);
  // The lines of the settings memo.
  TStringList &edParam() { return edParam_; }

  // ---- Timer and passes --------------------------------------------------------
  void actTimeToggleExecute();
  void timer1Timer();
  void RunDueReplications();
  // A pass holds the installation's pass lock and reads the participants
  // anew; it fails at once, with a message, while another process holds
  // the lock. Each participant's row is saved right after its run.
  bool ReplicateParticipants(bool force, bool information, bool all, int kind);
  bool ReplicateParticipant(bool force, bool information, int kind, TDateTime passTime);
  // The lock a pass takes; a terminate run takes it before its start.
  TPassLock &PassLock() { return passLock_; }
  // The days the folder import's entries stay in the import log, and the
  // participants' stamped runs and the notes of imported tree details with
  // them: the key ImportLogDays of section Options of the program ini, a
  // whole number of days from 1 to kMaxImportLogDays; 400 otherwise (the
  // pass says so in a warning row).
  int ImportLogDays();
  static constexpr int kMaxImportLogDays = 36500;
  QString importLogDaysText();
  void ComputeNextReplication();
  void ShowStatus(const QString &text);

  // ---- Run of one participant ----------------------------------------------------
  // True when the run counts as done; RunDelivered() then tells whether it
  // did the work it owed, so its participant may be stamped.
  bool doRepli(int &errorState, bool information, TDateTime passTime, int kind);
  bool RunDelivered() const { return runDelivered_; }
  // The pause after the import that keeps its row ahead of the export row.
  int importPauseMs = defaultImportPauseMs();
  QString GetStatusTrimmed() const;

  // ---- Protocol and error state ----------------------------------------------------
  // Appends the row and saves it; False, said, when it was not saved.
  bool WriteProtocol(const QString &bez, const QString &prot, bool error, const QString &code);
  // The same with a failure as prot: an error row says its operator's part.
  bool WriteProtocol(const QString &bez, const TFailureText &prot, bool error, const QString &code);
  // An exception that left an event handler: unattended it becomes an
  // error row, which makes the run end with exit code 1.
  void ReportUnhandled(const Exception &e);
  void SetErrorState();
  void ResetErrorState();

  // ---- State -------------------------------------------------------------------
  TnmqCustomConnection *Connection() const { return connection_.get(); }
  TnmqDatasource &dsS1722() { return dsS1722_; }
  TnmqDatasource &dsS172201() { return dsS172201_; }
  TnmqDatasource &dsD1722() { return dsD1722_; }
  TnmqDatasource &dsS1711() { return dsS1711_; }
  QTimer &timer1() { return timer1_; }
  const QString &Caption() const { return caption_; }
  const QString &BaseCaption() const { return baseCaption_; }
  const QString &StatusText() const { return statusText_; }
  const QString &DefinitionFilter() const { return definitionFilter_; }
  bool TerminateFlag() const { return terminateFlag_; }
  TDateTime EarliestNextRun() const { return earliestNextRun_; }
  int TickCounter() const { return tickCounter_; }
  int TimerInterval() const { return timerInterval_; }
  bool ErrorState() const { return errorState_; }
  bool PassRunning() const { return passRunning_; }
  int PassesRun() const { return passesRun_; }
  // What the process reports at its end: the last pass succeeded (or none
  // ran), no run was skipped, no error row was written and every row of
  // the run protocol was saved.
  bool LastPassSucceeded() const { return lastPassSucceeded_; }
  int SkippedRuns() const { return skippedRuns_; }
  int ErrorRows() const { return errorRows_; }
  // 0 clean, 1 otherwise (the start's 2 is the caller's).
  int ExitCode() const;

  TCoreLabel labelTabelle{QStringLiteral("Tabelle...............")};
  TCoreLabel label1{QStringLiteral("0/0")}, label2{QStringLiteral("0/0")}, label3;
  TCoreProgressBar pb1, pb2, pb3;

 signals:
  // A timer pass ended with its result.
  void passEnded(bool succeeded);
  // A pass under the terminate flag ended: the program closes.
  void closeRequested();

 private:
  void setCaption(const QString &caption);
  void setStatus(const QString &text);
  void setTimeToggle(bool checked);
  void setupDatasource(TnmqDatasource &ds, TnmqClientDataSet &cds, const QString &name);
  bool openDataset(TnmqDatasource &ds, const QString &sql, const QString &caption, bool reopen);
  QString protocolStatement();
  void loadDefinitionsTree();
  bool createContextAndConnection();
  bool createConnection(const QString &connectionFile);
  // The start's refusal while the database lacks something, naming what.
  static QString startRefusal(const TInstallationUpgrade &upgrade);
  // Brings the database up to date (installation_upgrade.h); while it
  // lacks something DatabaseUpToDate() stays False.
  TInstallationUpgrade upgradeDatabase();
  // The start's box while the database lacks something, for a start that
  // someone watches; the rows say it all the same.
  void showStartRefusal(const TInstallationUpgrade &upgrade);
  // The rows of bringing the database up to date: an "APP" row naming what
  // was made, and while something is missing (or, with sayWaiting, a
  // table's rebuild waits) the error row fault, which names it. True when
  // the database is up to date: a waiting table holds back only the files
  // that write it (transport_import_dir.h).
  bool writeUpgradeRows(const TInstallationUpgrade &upgrade, const QString &fault, bool sayWaiting = true);
  // Before a pass: tries again to bring the database up to date, and a
  // waiting table's rebuild, when the start could not; False, said, while
  // the database lacks something. A rebuild that still waits the start
  // has named: the pass replicates.
  bool databaseReady();
  // Removes the folder import's entries and the notes of tree details
  // older than ImportLogDays; a failure is an error row, and the pass goes
  // on. A retention setting out of its range is a warning row.
  void pruneImportLogAtPass();
  void warnSettingsOutOfRange();
  // After a participant's stamp: its runs older than ImportLogDays (the
  // last few aside) go; a failure is an error row of its own, and the stamp
  // and its files stand.
  void pruneRunsOf(const QString &code);
  // False when the start must end (the box has said why).
  bool standAloneStart();
  bool dueTest(TDateTime lastRepli, TDateTime &next);
  void stampParticipant(TDateTime passTime);
  bool saveParticipant();
  // saveParticipant at the end of a run: a failure is said as an error row.
  bool saveParticipantState();
  bool stampAndPublish(TDateTime passTime, TDateTime &next);
  // Saves the participant's row in one transaction with what beside writes
  // (the stamped run kept or forgotten). False with the reason.
  bool saveStamp(const std::function<bool(QString &)> &beside, QString &reason);
  bool takeBackStamp(const Variant &previous, TDateTime passTime);
  bool refreshParticipants(bool all);
  void endPass(bool result, bool interrupted);
  // Calls visit on every participant row in turn and comes back to the
  // current row; the definitions shown stay those of that row.
  void forEachParticipant(const std::function<void()> &visit);
  QString runFileStem(TDateTime passTime);
  // doRepli's parts.
  bool resolveClient(bool information);
  bool prepareFolders(bool importOn, bool exportOn, bool information, const QString &inputFolder);
  // Shows the text, writes it as an error row (with reason, the system's,
  // as its prot) and answers False.
  bool refuseRun(const QString &text, const QString &reason = QString());
  // WriteProtocol, with what an error row says beside its bez
  // (sayErrorRow): the rows of a run say nothing more, their lines are
  // said as they fail.
  bool writeRow(const QString &bez, const QString &prot, bool error, const QString &code, const QString &said);
  void sayErrorRow(const QString &bez, const QString &reason);
  QString programProtocolFile() const;
  // Appends text to file; a failure is said on the error channel.
  void appendProtocolFile(const QString &file, const QString &text);
  // A row of the run protocol that was not saved: text, the database's
  // reason and the row's prot.
  void rowNotSaved(const QString &text, const QString &reason, const QString &prot);
  void dropUnsavedRows();
  // A failure of the run's packing or copying: on the error channel, in
  // the run's protocol text and in its protocol file.
  void runFault(const QString &text);
  // The same for a text the run's protocol text holds already.
  void sayRunFault(const TFailureText &text);
  QString outputFolderOwner(const TOwnFolder &input);
  // Every participant's code and input folder.
  QList<TParticipantFolder> participantFolders();
  // A warning row for each input folder that two or more participants
  // read: its files tell no sender (shared_input_folders.h).
  void warnSharedInputFolders();
  // The error row's text when the state of a participant's input folder
  // could not be read or noted.
  static QString inputFolderNotNoted(const QString &code, const QString &reason);
  bool runImport(bool information, const QString &inputFolder, const QString &importText);
  bool runExport(bool information, TDateTime passTime, const QString &exportText);
  bool readExportFrom(const QString &code, bool useInsDate);
  QString replacedCharsWarning();
  bool packAndCopy(const QStringList &files);
  void lockForRun(bool locked);
  void resetRunDisplay();

  InmqSyncomatView *view_ = nullptr;
  TnmqContextStorer contextStorer1_;
  std::unique_ptr<TnmqCustomConnection> connection_;
  TnmqClientDataSet cdsS1722_, cdsS172201_, cdsD1722_, cdsS1711_;
  TnmqDatasource dsS1722_, dsS172201_, dsD1722_, dsS1711_;
  TStringList edParam_;
  TPassLock passLock_{QLatin1String(kIniFile)};
  TArchiveOutbox outbox_;
  QTimer timer1_;
  QString baseCaption_, caption_, statusText_;
  QString definitionFilter_ = QStringLiteral("-9999");
  bool terminateFlag_ = false;
  bool startFailed_ = false;
  bool databaseUpToDate_ = false;
  bool rebuildWaits_ = false;  // a table's rebuild waits (TInstallationUpgrade::waiting)
  bool contextCreated_ = false;
  bool iniMissing_ = false;
  bool errorState_ = false;
  bool passRunning_ = false;
  // Set while a pass walks every participant: the next run is then worked
  // out once at the end of the pass, not after each run.
  bool passOverAll_ = false;
  // Set while a walk visits the participants: the definitions shown stay
  // those of the row the walk returns to.
  bool walkingParticipants_ = false;
  bool runDelivered_ = false;
  // Another participant reads the run's input folder too.
  bool inputShared_ = false;
  // The run's input folder tells the sender of its files
  // (inputFolderTellsSender of shared_input_folders.h).
  bool inputTellsSender_ = false;
  // The run's input folder, where its import may have left it empty while
  // it told no sender; empty otherwise. Noted with the stamp.
  QString emptiedInput_;
  // The protocol file of the running export.
  QString runProtocolFile_;
  // The lower bound of the run's export, kept with its stamp; 0 when the
  // run exported nothing.
  TDateTime exportFrom_ = 0.0;
  bool lastPassSucceeded_ = false;
  bool timeToggleChecked_ = true;
  int passesRun_ = 0;
  int skippedRuns_ = 0;
  int errorRows_ = 0;
  int unsavedRows_ = 0;
  TDateTime earliestNextRun_ = 0.0;
  int tickCounter_ = 0;
  int timerInterval_ = 0;
};
