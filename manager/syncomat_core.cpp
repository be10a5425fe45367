// The manager's start and end: context, connection, data, checks, the
// start row, and the rows and clean-up at its end.
#include <QFileInfo>

#include "data/ado_connection.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/db_utils.h"
#include "data/default_connection.h"
#include "data/number_ranges.h"
#include "data/odac_connection.h"
#include "data/server_procedures.h"
#include "data/sql_surgery.h"
#include "foundation/command_line.h"
#include "foundation/context.h"
#include "foundation/date_routines.h"
#include "foundation/glo_ini_options.h"
#include "foundation/global_params.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/system_information.h"
#include "manager/program_version.h"
#include "manager/syncomat_core.h"
#include "manager/syncomat_view.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/protocol_text.h"
#include "platform/zip_archive.h"
#include "replication/bookkeeping/installation_upgrade.h"
#include "replication/import/manager_tables.h"
#include "replication/import/transport_import.h"
#include "replication/runs/repli_def.h"

namespace {

TnmqContext &ctx() { return *nmqContext(); }

}  // namespace

TSyncomatCore::TSyncomatCore(QObject *owner) : QObject(owner) {
  timer1_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, &TSyncomatCore::timer1Timer);
  setupDatasource(dsS1722_, cdsS1722_, QStringLiteral("S1722"));
  setupDatasource(dsS172201_, cdsS172201_, QStringLiteral("S172201"));
  setupDatasource(dsD1722_, cdsD1722_, QStringLiteral("D1722"));
  setupDatasource(dsS1711_, cdsS1711_, QStringLiteral("S1711"));
  dsS172201_.nmqStandardFieldParams()->HasFieldSID = true;
  // The settings row is found whatever its number: one made while the
  // installation had no data id has none.
  dsS172201_.nmqStandardFieldParams()->ShowSIDInactive = true;
  dsD1722_.nmqStandardFieldParams()->SetShowDeleted(true);
  dsD1722_.nmqStandardFieldParams()->SetShowInactive(true);
  // Each participant sees the definitions its user may run.
  cdsS1722_.AfterScroll = [this](TDataSet *) { cdsS1722AfterScroll(); };
}

TSyncomatCore::~TSyncomatCore() {
  timer1_.stop();
  if (DefaultConnection() == connection_.get()) SetDefaultConnection(nullptr);
}

void TSyncomatCore::setupDatasource(TnmqDatasource &ds, TnmqClientDataSet &cds, const QString &name) {
  ds.setObjectName(QStringLiteral("ds") + name);
  cds.setObjectName(QStringLiteral("cds") + name);
  ds.SetDataSet(&cds);
  TnmqStandardFieldParams *p = ds.nmqStandardFieldParams();
  p->HasFieldID = true;
  p->HasFieldDeleted = true;
  p->CheckSystemFields = true;
  p->FBFilterActive = p->MDFilterActive = p->ZBFilterActive = false;
}

int TSyncomatCore::Start() {
  frmnmqStdFormCreate();
  if (contextCreated_ && !iniMissing_ && !standAloneStart()) return -1;
  int result = 0;
  bool done = false;
  frmnmqStdFormForminit(result, done);
  return result == 0 ? 0 : -1;
}

bool TSyncomatCore::frmnmqStdFormCreate() {
  startFailed_ = !createContextAndConnection();
  return !startFailed_;
}

bool TSyncomatCore::createContextAndConnection() {
  try {
    CreateNmqContext(&contextStorer1_);
    contextCreated_ = true;
    contextStorer1_.SetIniFileName(QLatin1String(kIniFile));
  } catch (const EnmqStartUp &) {
    iniMissing_ = true;  // the storer has shown why; nothing more runs
    return false;
  }
  initGloVars();
  ctx().SetGloParamBool(QStringLiteral("GloStandAlone"), true);
  ctx().SetGloParamBool(QStringLiteral("GloInitCacheDatasources"), false);
  ctx().SetGloParamBool(QStringLiteral("GloIsAdmin"), true);
  ctx().SetGloParamBool(QStringLiteral("GloIsSuperAdmin"), true);
  ctx().SetGloParamBool(QStringLiteral("GloIsKAVORAdmin"), false);
  ctx().SetGloParamInt(QStringLiteral("GloUserRole"), -1);
  const QString file = contextStorer1_.GetConfigStr(QStringLiteral("App"), QStringLiteral("Connection"), QString());
  if (file.trimmed().isEmpty()) {
    showError(protocolText(u"Es wurde keine Connection-Datei angegeben (Eintrag [App]Connection=<connfile> fehlt)"));
    return false;
  }
  if (!QFileInfo::exists(file)) {
    showError(protocolText(u"Die Connection-Datei \"%1\" wurde nicht gefunden", file));
    return false;
  }
  if (!createConnection(file)) return false;
  SetDefaultConnection(connection_.get());
  SetOracleNlsSession(connection_.get());
  ctx().SetGloParamStr(QStringLiteral("GloSSID"), GetSessionID(connection_.get()));
  connection_->SetProtUse(contextStorer1_.GetConfigBool(QStringLiteral("Options"), QStringLiteral("ProtUse"), false));
  connection_->InitAppParams();
  if (TnmqWinIO *io = nmqWinIO())
    io->ShowDebugInfos = (debuggerActive() || IsDeveloperMachine()) &&
                         contextStorer1_.GetConfigBool(QStringLiteral("Debug"), QStringLiteral("ShowDebugInfos"), true);
  definitionFilter_ = contextStorer1_.GetConfigStr(QStringLiteral("Replica"), QStringLiteral("RepliDefs"),
                                                   QStringLiteral("-9999"));
  return true;
}

// The connection file's UseUdl chooses MS SQL Server over ADO or Oracle;
// the connection logs in with the file's login and reports its own errors.
bool TSyncomatCore::createConnection(const QString &connectionFile) {
  if (readIniBool(connectionFile, QStringLiteral("Login"), QStringLiteral("UseUdl"), false))
    connection_ = std::make_unique<TnmqADOConnection>();
  else
    connection_ = std::make_unique<TnmqODACConnection>();
  connection_->setObjectName(QStringLiteral("Connection"));
  connection_->SetSettingsSwitch(false);
  if (connection_->LoadFromConnectionFile(connectionFile) != 0) return false;
  contextStorer1_.SetConnection(connection_.get());
  connection_->openConnection(true, false);
  return connection_->Connected();
}

bool TSyncomatCore::standAloneStart() {
  QString userIni;
  try {
    loadGloIniOptions(QLatin1String(kIniFile), true, true, userIni);
  } catch (const EnmqStartUp &) {
    startFailed_ = true;
    return false;
  }
  ctx().SetGloParamStr(QStringLiteral("GloInifile"), userIni);
  for (const char *flag : {"GloIsAdmin", "GloIsSuperAdmin", "GloIsKAVORAdmin"})
    ctx().SetGloParamBool(QLatin1String(flag), true);
  return true;
}

void TSyncomatCore::frmnmqStdFormForminit(int &result, bool &done) {
  // A start that was told to terminate has no usable connection.
  if (startFailed_ || !connection_ || !connection_->Connected()) {
    result = -1;
    done = true;
    return;
  }
  // Before anything is read.
  const TInstallationUpgrade upgrade = upgradeDatabase();
  // Without its data id the installation draws no numbers: the start says
  // so once, in its row, and fails. A settings row it makes meanwhile gets
  // no number (a draw would only say the same again) and is read all the
  // same.
  const QString dataId = dataIdFault(connection_.get());
  dsS172201_.nmqStandardFieldParams()->HasFieldSID = dataId.isEmpty();
  const bool opened = OpenManagerData();
  // The settings just read say whether anyone answers a box.
  QString value;
  terminateFlag_ = getParamBool(QStringLiteral("terminate")) || getParamValue(QStringLiteral("terminate"), value);
  const bool unattended = terminateFlag_ || getParamBool(QStringLiteral("autostart"));
  if (!unattended) showStartRefusal(upgrade);
  if (!opened || !CheckZipLibrary()) {
    result = -1;
    done = true;
    return;
  }
  contextStorer1_.SetConnection(connection_.get());
  contextStorer1_.OpenUserProfiles(-1, 340001);
  const QString title = QStringLiteral("syncomat"), version = QString::fromLatin1(kProgramVersion),
                stand = QStringLiteral("27.11.2008");
  ctx().SetGloParamStr(QStringLiteral("FORM_TITLE"), title);
  ctx().SetGloParamStr(QStringLiteral("FORM_VERSION"), version);
  ctx().SetGloParamStr(QStringLiteral("FORM_STAND"), stand);
  // The information window names the program by these, not the framework.
  ctx().SetGloParamStr(QStringLiteral("GloProject"), title);
  ctx().SetGloParamStr(QStringLiteral("GloVersion"), QStringLiteral("Version ") + version + QStringLiteral(", Stand ") + stand);
  baseCaption_ = title + QLatin1Char(' ') + version;
  setCaption(baseCaption_);
  tickCounter_ = 0;
  timerInterval_ = getParamInt(QStringLiteral("time_int"));
  timer1_.start();
  if (unattended)
    SetUnattendedImport(true);
  else
    actTimeToggleExecute();
  WriteProtocol(QStringLiteral("Programmstart"),
                debuggerActive() ? nowStr() : QString(), false,
                QStringLiteral("APP"));
  writeUpgradeRows(upgrade, startRefusal(upgrade));
  if (!dataId.isEmpty()) {
    refuseRun(dataId);
    result = -1;
  }
  ClearCheckSystemTimeResult();
  if (!CheckSystemTime(connection_.get())) result = -1;
  if (!CheckSystemTimeResult().isEmpty())
    WriteProtocol(CheckSystemTimeResult(), QString(), false, QStringLiteral("APP"));
  initDBSessionGlobals(connection_.get());
  ComputeNextReplication();
  ShowStatus(QString());
}

bool TSyncomatCore::openDataset(TnmqDatasource &ds, const QString &sql, const QString &caption, bool reopen) {
  return data_request_noparams(connection_.get(), &ds, sql, caption, reopen) == 0 && ds.DataSet() &&
         ds.DataSet()->Active();
}

// Without a window nobody browses the rows: a scheduled run reads none of
// them, however many days prot_days lets the window show.
QString TSyncomatCore::protocolStatement() {
  const QString condition =
      getParamBool(QStringLiteral("prot_no")) || !view_
          ? QStringLiteral("id = '-9999'")
          : SqlDateRangeConditionAuto(connection_.get(), QStringLiteral("ins_date"),
                                      IncDay(Date(), -getParamInt(QStringLiteral("prot_days"))), 0.0);
  return sqlAddWhere(QStringLiteral("select * from kvd_d1722 order by ins_date desc"), condition, false);
}

bool TSyncomatCore::OpenManagerData(bool reopen) {
  if (!openDataset(dsS1722_, QStringLiteral("select * from kvd_s1722 order by code"),
                   QStringLiteral("Syncomat - Teilnehmer"), reopen))
    return false;
  // Where earlier versions left several rows, the one they read comes
  // first: a numbered one, else the oldest.
  if (!openDataset(dsS172201_,
                   QStringLiteral("select * from kvd_s172201 order by case when sid >= 0 then 0 else 1 end, ins_date, id"),
                   QStringLiteral("Syncomat - Optionen"), reopen))
    return false;
  const QString settingsFault = getparams();
  const bool ok = openDataset(dsD1722_, protocolStatement(), QStringLiteral("Syncomat - Protokoll"), reopen);
  if (!settingsFault.isEmpty()) WriteProtocol(protocolText(u"Fehler in getparams()"), settingsFault, true, QString());
  loadDefinitionsTree();
  return ok;
}

// The definitions marked SYNCOMAT, listed in RepliDefs and allowed for the
// current participant's user.
void TSyncomatCore::loadDefinitionsTree() {
  get_S17_Rep_Layouts(connection_.get(), &dsS1711_, dsS1722_.asString(QStringLiteral("s50_sid")),
                      managerDefinitionsCondition(definitionFilter_));
}

void TSyncomatCore::cdsS1722AfterScroll() {
  if (walkingParticipants_) return;
  if (dsS1711_.DataSet() && dsS1711_.DataSet()->Active()) loadDefinitionsTree();
}

// The archive layer answers whether it can pack.
bool TSyncomatCore::CheckZipLibrary() { return TZipArchive::Works(); }

void TSyncomatCore::frmnmqStdFormClose() {
  WriteProtocol(QStringLiteral("Programmende"), QString(), false, QStringLiteral("APP"));
}

bool TSyncomatCore::frmnmqStdFormDestroy() {
  timer1_.stop();
  if (!contextCreated_) return true;
  // The profiles are saved into the database, which may be locked or full
  // by now: said, also in the protocol file, and the program still ends in
  // order.
  bool saved = true;
  try {
    contextStorer1_.CloseProfiles(false);
  } catch (const Exception &e) {
    const QString text =
        protocolText(u"Die Profile konnten nicht gespeichert werden.") + QStringLiteral("\r\n") + e.Message();
    showError(text);
    appendProtocolFile(programProtocolFile(), text);
    // Dropped, so that no later close tries again where nothing may raise.
    contextStorer1_.CloseProfiles(true);
    saved = false;
  }
  if (nmqContext() && nmqContext()->GetGloParamBool(QStringLiteral("GloStandAlone"), false)) FreeNmqContext();
  contextCreated_ = false;
  return saved;
}

void TSyncomatCore::setCaption(const QString &caption) {
  caption_ = caption;
  if (view_) view_->SetCaption(caption);
}

void TSyncomatCore::setStatus(const QString &text) {
  statusText_ = text;
  if (view_) view_->ShowStatusText(text);
}
