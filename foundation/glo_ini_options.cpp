// loadGloIniOptions: the keys of the application ini and the rules that
// turn them into global parameters, folders and colours.
#include "foundation/glo_ini_options.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "foundation/context.h"
#include "foundation/controls_services.h"
#include "foundation/env_references.h"
#include "foundation/folder_routines.h"
#include "foundation/path_routines.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/program_ini.h"
#include "foundation/system_information.h"
#include "foundation/temp_folder.h"
#include "platform/own_folder.h"
#include "platform/string_list.h"

namespace {

// How readKey reads and stores a key: Text as read, Expanded through ReadIniExpanded, Int and Bool
// with the row's default, ConsoleBool with the console session as default instead of def.
enum class Kind { Text, Expanded, Int, Bool, ConsoleBool };

// One ini key with its section, default and the global parameter it fills; an empty param marks a
// row readKey handles by name without storing a parameter.
struct Key {
  const char *section;
  const char *key;
  Kind kind;
  const char *def;  // text default, or "1"/"0", or a decimal number
  const char *param;
};

// The keys in reading order; special rows are handled by name in readKeys.
const Key kKeys[] = {
    {"Options", "StdExternalLink", Kind::Expanded, "", "GloStdExternalLink"},
    {"Options", "GridRecordcountWarning", Kind::Int, "0", "GloGridRecordcountWarning"},
    {"Options", "FileIOUseTempPath", Kind::Bool, "0", "GloFileIOUseTempPath"},
    {"Options", "CheckFormularDictionary", Kind::Bool, "0", "GloCheckFormularDictionary"},
    {"Options", "UeberwachungsbezZuordAllUser", Kind::Bool, "0", "UeberwachungsbezZuordAllUser"},
    {"Options", "BetriebeLoeschenAllUser", Kind::Bool, "0", "BetriebeLoeschenAllUser"},
    {"Options", "VorlagenBearbeitenAllUser", Kind::Bool, "0", "VorlagenBearbeitenAllUser"},
    {"Options", "SQLProt", Kind::Bool, "0", "GloSQLProt"},
    {"Options", "SQLProtExplainPlan", Kind::Bool, "0", "GloSQLProtExplainPlan"},
    {"Options", "SQLProtMinTime", Kind::Int, "0", "GloSQLProtMinTime"},
    {"Options", "SQLProtMinAnz", Kind::Int, "0", "GloSQLProtMinAnz"},
    {"Options", "AlwaysWaitAndClose", Kind::Bool, "1", "AlwaysWaitAndClose"},
    {"Options", "NoExternalLinks", Kind::Bool, "0", "NoExternalLinks"},
    {"Options", "EditOnDblClick", Kind::Bool, "1", "EditOnDblClick"},
    {"Options", "StrasseUmwandeln", Kind::Bool, "1", "GloStrasseUmwandeln"},
    {"Options", "HITBezUseName1", Kind::Bool, "1", "GloHITBezUseName1"},
    {"Options", "HITBezLength", Kind::Int, "0", "GloHITBezLength"},
    {"Options", "HITBezSep", Kind::Text, "#", "GloHITBezSep"},
    {"Options", "ReportSaveDocuments", Kind::Bool, "1", "ReportSaveDocuments"},
    {"Options", "ErweiterteFunktionen", Kind::Bool, "0", "ErweiterteFunktionen"},
    {"Options", "UseSQLParams", Kind::Bool, "1", "GloUseSQLParams"},
    {"Options", "SetCursorLocationUseServer", Kind::Bool, "1", "GloSetCursorLocationUseServer"},
    {"Options", "UseSQLParamsInS0010", Kind::Bool, "0", "GloUseSQLParamsInS0010"},
    {"Options", "AllowUserColors", Kind::ConsoleBool, "", "GloAllowUserColors"},
    {"Options", "AllowColors", Kind::ConsoleBool, "", "GloAllowColors"},
    {"Options", "HideVersion", Kind::Bool, "0", "GloHideVersion"},
    {"Options", "ChangedSaveEnabled", Kind::Bool, "0", "GloChangedSaveEnabled"},
    {"Options", "UseCacheman", Kind::Bool, "1", "GloUseCacheman"},
    {"Options", "ShowQueryForSQLError", Kind::Bool, "1", "GloShowQueryForSQLError"},
    {"Options", "BetreiberAbmelden", Kind::Bool, "0", "GloBetreiberAbmelden"},
    {"Options", "BetriebeOhneAngemeldeteFBAnzeigen", Kind::Bool, "0", "GloBetriebeOhneAngemeldeteFBAnzeigen"},
    {"Options", "BetriebeAbmeldenInZukunft", Kind::Bool, "1", "GloBetriebeAbmeldenInZukunft"},
    {"Options", "BetriebeCheckShowBetrieb", Kind::Bool, "1", "GloBetriebeCheckShowBetrieb"},
    {"Options", "Transport_DISABLED", Kind::Bool, "0", "GloTransport_DISABLED"},
    {"Options", "UseODAC", Kind::Bool, "1", "GloUseODAC"},
    {"Options", "UseODAC_LA", Kind::Bool, "1", "GloUseODAC_LA"},
    {"Options", "DiffTool", Kind::Text, "", "GloDiffTool"},
    {"AD", "enable", Kind::Bool, "0", "GloAD_Enable"},
    {"AD", "Root", Kind::Text, "", "GloAD_Path"},
    {"Options", "CheckVersion", Kind::Bool, "1", "GloCheckVersion"},
    {"Options", "FilterNew", Kind::Bool, "0", "GloFilterNew"},
    {"Options", "QMLinkToReport", Kind::Bool, "1", "GloQMLinkToReport"},
    {"Options", "UseRolesFilterEx", Kind::Bool, "0", "GloUseRolesFilterEx"},
    {"Options", "LoginLog", Kind::Int, "0", "GloLoginLog"},
    {"Options", "UseActionListUpdateAction", Kind::Bool, "0", ""},
    {"Options", "WordProtectType", Kind::Int, "2", "GloWordProtectType"},
    {"Options", "WordApplication", Kind::Int, "1", "WordApplication"},
    {"Options", "EurekalogFreezeTimeout", Kind::Int, "0", "GloEurekalogFreezeTimeout"},
    {"app", "apptitle", Kind::Text, "KAVOR kp", ""},
    {"app", "StandardMainwindowSize", Kind::Text, "1024x736", "StandardMainwindowSize"},
    {"app", "History", Kind::Bool, "0", "GloHistory"},
    {"email", "allow_email_to", Kind::Bool, "0", "GloEMailAllowEMailTo"},
    {"email", "local_app_call", Kind::Int, "1", "GloLocalAppCall"},
    {"Options", "isKAVOR", Kind::Bool, "0", "isKAVOR"},
    {"Options", "isBW", Kind::Bool, "1", "isBW"},
    {"Options", "isBI", Kind::Bool, "0", "isBI"},
    {"Options", "SqlLogStart", Kind::Text, "", "GloSqlLogStart"},
    {"EMail", "use_xmlscript", Kind::Bool, "0", "GloEMailUseScript"},
    {"EMail", "xmlscriptapp", Kind::Expanded, "", "GloEMailScriptApp"},
    {"EMail", "xmlscripttemplate", Kind::Expanded, "", "GloEMailScriptTemplate"},
    {"PondoSrv", "PondoSrvIniAlias", Kind::Expanded, "", "GloPondoSrvIniAlias"},
};

// A key of section Colors with its default, used when the chosen ini is missing or lacks the key.
struct ColourKey { const char *key; int def; };
const ColourKey kColours[] = {
    {"Ctrl_Active_Back", 16776960},   {"Ctrl_Active_Text", -16777208}, {"Ctrl_Disable_Back", -16777194},
    {"Ctrl_Disable_Text", -16777208}, {"Grid_Active_Back", 536870912}, {"Grid_Active_Text", 536870912},
    {"Grid_Focused_Back", 536870912}, {"Grid_Focused_Text", 536870912}, {"Grid_RowEven_Back", 8454143},
    {"Grid_RowEven_Text", 536870912},
};

// Backslashes become "/" and a relative name is put after applicationPath(); an empty name stays
// empty. Example: "tools\diff.exe" becomes applicationPath() + "tools/diff.exe".
QString absoluteAgainstProgram(const QString &name) {
  if (name.isEmpty()) return name;
  const QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(path).isAbsolute() ? path : applicationPath() + path;
}

// Only a chosen word processor (1 or 2) is checked against the machine.
int wordApplication(int value) {
  // Anything other than 1 or 2 is 0 without probing for installed programs.
  if (value != 1 && value != 2) return 0;
  return wordApplicationParam(value, !wordVersionText(QStringLiteral("Word")).isEmpty(),
                              !openOfficeVersionText(QStringLiteral("StarOffice")).isEmpty());
}

// The first blank-separated word of the made-absolute text must name an existing file, otherwise
// the tool is dropped: "tools/diff.exe -u" is kept only when applicationPath() + "tools/diff.exe"
// exists.
QString diffTool(const QString &text) {
  if (text.isEmpty()) return text;
  const QString tool = absoluteAgainstProgram(text);
  return QFileInfo::exists(tool.section(QLatin1Char(' '), 0, 0)) ? tool : QString();
}

// Joins every value of section run_db into one text, each trimmed, ending in ";" and followed by
// CR LF: "select 1" becomes "select 1;\r\n", "select 2;" keeps its single semicolon.
QString runDbText(const QString &ini) {
  TStringList values;
  readIniSection(ini, QStringLiteral("run_db"), values, true);
  QString text;
  for (int i = 0; i < values.Count(); ++i) {
    QString line = values[i].trimmed();
    if (!line.endsWith(QLatin1Char(';'))) line += QLatin1Char(';');
    text += line + QStringLiteral("\r\n");
  }
  return text;
}

void readKey(const QString &ini, const Key &k, TnmqContext &ctx) {
  const QString section = QLatin1String(k.section), key = QLatin1String(k.key), param = QLatin1String(k.param);
  const QString def = QString::fromUtf8(k.def);
  // Rows handled by name come before the switch: this one goes to setUseActionListUpdateAction,
  // and apptitle sets the application's display name only when the title is not empty.
  if (key == QLatin1String("UseActionListUpdateAction"))
    return setUseActionListUpdateAction(readIniBool(ini, section, key, false));
  if (key == QLatin1String("apptitle")) {
    QString title;
    ReadIniExpanded(ini, section, key, title, def);
    if (!title.isEmpty()) QGuiApplication::setApplicationDisplayName(title);
    return;
  }
  switch (k.kind) {
    case Kind::Text: {
      // SqlLogStart's default is built here from applicationPath() because the table holds only
      // fixed texts.
      QString value = readIni(ini, section, key, key == QLatin1String("SqlLogStart")
                                                    ? applicationPath() + QStringLiteral("sqlLog.exe") : def);
      if (key == QLatin1String("DiffTool")) value = diffTool(value);
      return ctx.SetGloParamStr(param, value);
    }
    case Kind::Expanded: {
      QString value;
      ReadIniExpanded(ini, section, key, value, def);
      // The comparison is case-sensitive, so only the "EMail" rows are made absolute, not the
      // "email" ones.
      if (section.compare(QLatin1String("EMail")) == 0) value = absoluteAgainstProgram(value);
      return ctx.SetGloParamStr(param, value);
    }
    case Kind::Int: {
      const int value = readIniInt(ini, section, key, def.toInt());
      if (key == QLatin1String("WordApplication")) return ctx.SetGloParamInt(param, wordApplication(value));
      if (key == QLatin1String("local_app_call"))
        return ctx.SetGloParamBool(param, value == 0 ? false : value == 1 ? IsConsoleSession() : true);
      return ctx.SetGloParamInt(param, value);
    }
    case Kind::Bool:
      return ctx.SetGloParamBool(param, readIniBool(ini, section, key, def == QLatin1String("1")));
    case Kind::ConsoleBool:
      // The default is whether this is a console session; the row's def text is not used.
      return ctx.SetGloParamBool(param, readIniBool(ini, section, key, IsConsoleSession()));
  }
}

// A folder the program writes into because the ini names it, made when
// missing. A symbolic link in its place ends the start: nothing may be
// written through it.
void ensureOwnDirectory(const QString &folder) {
  TOwnFolder own;
  // An open folder, existing or made, ends here; any fault other than a symbolic link falls back
  // to ensureDirectory.
  if (own.Open(folder, TFolderMake::All)) return;
  if (own.Fault() != TFolderFault::Link) {
    ensureDirectory(folder);  // says why it cannot be made
    return;
  }
  showError(own.Refusal());
  // The refusal was shown already, so the start-up exception carries an empty message.
  throw EnmqStartUp(QString());
}

void setFolders(TnmqContext &ctx, const QString &userFolder, const QString &temp) {
  const QString app = applicationPath();
  const QString user = includeBackslash(userFolder);
  // User folders hang below the user folder; templates, import and plugins below the program's
  // folder.
  ctx.SetGloParamStr(QStringLiteral("GloUserPath"), user);
  ctx.SetGloParamStr(QStringLiteral("GloProtPath"), user + QStringLiteral("Protokolle/"));
  ctx.SetGloParamStr(QStringLiteral("GloFilePath"), user + QStringLiteral("Dateien/"));
  ctx.SetGloParamStr(QStringLiteral("GloFilterPath"), app + QStringLiteral("Vorlagen/Filter/"));
  ctx.SetGloParamStr(QStringLiteral("GloTempPath"), temp);
  ctx.SetGloParamStr(QStringLiteral("GloRepPath"), app + QStringLiteral("Vorlagen/Report/"));
  ctx.SetGloParamStr(QStringLiteral("GloImpPath"), app + QStringLiteral("Import/"));
  ctx.SetGloParamStr(QStringLiteral("GloPlugPath"), app + QStringLiteral("Plugins/"));
  ctx.SetGloParamStr(QStringLiteral("GloAppPath"), app);
  const QString kavor = app + QStringLiteral("kavorkp.ini");
  const char *paths[][2] = {{"GloHitPath", "hit_import"}, {"GloHitOutputPath", "hit_output"},
                            {"GloHitTemplatePath", "hit_templates"}, {"GloS06ExportPath", "s06_export"},
                            {"GloS06ImportPath", "s06_import"}};
  // Each HIT and S06 path comes from section path of kavorkp.ini beside the program, read only
  // when that file exists; otherwise the parameter gets includeBackslash of an empty text.
  for (const auto &p : paths) {
    const QString value = QFileInfo::exists(kavor)
                              ? readIni(kavor, QStringLiteral("path"), QLatin1String(p[1]), QString()) : QString();
    ctx.SetGloParamStr(QLatin1String(p[0]), includeBackslash(value));
  }
  // Only the user folder and its Protokolle and Dateien folders are made; the parameters are set
  // before, so they hold even when a symbolic link stops the start here.
  for (const QString &folder : {user, user + QStringLiteral("Protokolle/"), user + QStringLiteral("Dateien/")})
    ensureOwnDirectory(folder);
}

}  // namespace

void loadGloColours(TnmqContext &ctx, const QString &ini, const QString &userIni) {
  const QString colors = QStringLiteral("Colors");
  // UseGloColors counts only in the program ini; when set there the colours come from it,
  // otherwise from the user ini, and a missing file gives every colour its default.
  const bool useGlo = QFileInfo::exists(ini) && readIniBool(ini, colors, QStringLiteral("UseGloColors"), false);
  ctx.SetGloParamBool(QStringLiteral("GloColor_Ctrl_UseGloColors"), useGlo);
  const QString source = useGlo ? ini : userIni;
  for (const ColourKey &c : kColours) {
    const QString key = QLatin1String(c.key);
    const int value = QFileInfo::exists(source) ? readIniInt(source, colors, key, c.def) : c.def;
    ctx.SetGloParamInt(QStringLiteral("GloColor_") + key, value);
  }
  // These five colours get a second parameter with "_0" appended, holding the value just stored.
  for (const char *name : {"Ctrl_Active_Back", "Grid_Focused_Back", "Grid_Focused_Text", "Grid_RowEven_Back",
                           "Grid_RowEven_Text"}) {
    const QString param = QStringLiteral("GloColor_") + QLatin1String(name);
    ctx.SetGloParamInt(param + QStringLiteral("_0"), ctx.GetGloParamInt(param, 0));
  }
}

int wordApplicationParam(int value, bool wordInstalled, bool starOfficeInstalled) {
  // Example: value 2 with only Word installed gives 1, with only StarOffice 2; with both the value
  // stays, with neither it is 0.
  if (value != 1 && value != 2) return 0;
  if (wordInstalled != starOfficeInstalled) return wordInstalled ? 1 : 2;
  return wordInstalled ? value : 0;
}

void loadGloIniOptions(const QString &iniName, bool onlyIfExists, bool userFolderDefault,
                       QString &userIniFile) {
  // Cleared first, so an early return leaves it empty; without a context nothing is read or set.
  userIniFile.clear();
  TnmqContext *ctx = nmqContext();
  if (!ctx) return;
  // Made before the ini is read; the folder is later handed to setFolders and, when unset, to the
  // "temp" variable.
  const QString temp = CreateTempWorkFolder();
  if (temp.isEmpty()) throw EnmqStartUp(QString());  // the box said so
  const QString iniFile = programIniFile(iniName);
  // When the ini's folder cannot be made, the function returns with no parameter set and
  // userIniFile empty.
  if (!ensureDirectory(QFileInfo(iniFile).absolutePath())) return;
  const QString baseName = QFileInfo(iniFile).completeBaseName();
  QString userFolder = applicationPath();
  // These start values hold when onlyIfExists and no ini exists: the program's folder as user
  // folder, and userFolderDefault deciding the per-user subfolder.
  bool useUserFolder = userFolderDefault;
  const bool exists = QFileInfo::exists(iniFile);
  if (!onlyIfExists || exists) {
    ReadIniExpanded(iniFile, QStringLiteral("userini"), QStringLiteral("inipath"), userFolder, applicationPath());
    userFolder = includeBackslash(userFolder);
    useUserFolder = readIniBool(iniFile, QStringLiteral("userini"), QStringLiteral("userfolder"), userFolderDefault);
    QString dub;
    ReadIniExpanded(iniFile, QStringLiteral("userini"), QStringLiteral("inipath_dub"), dub, applicationPath());
    ctx->SetGloParamStr(QStringLiteral("GloIniFile_DUB"),
                        includeBackslash(absoluteAgainstProgram(dub)) + baseName + QStringLiteral("_dub.ini"));
    // Every key row is read in table order, each with the default its row gives.
    for (const Key &k : kKeys) readKey(iniFile, k, *ctx);
    ctx->SetGloParamBool(QStringLiteral("GloCloseOleApp"), true);
    ctx->SetGloParamStr(QStringLiteral("GloRunDB"), runDbText(iniFile));
    // The Env section is applied before the check, so a "temp" set there wins over the work
    // folder.
    ApplyEnvironmentSection(iniFile, QStringLiteral("Env"), QStringLiteral("Run"));
    if (getEnvVar(QStringLiteral("temp")).isEmpty()) setEnvVar(QStringLiteral("temp"), temp);
  }
  // With the per-user choice the user's name and "/" are appended, so each user gets a folder of
  // their own below the chosen one; the user ini lies in that folder.
  if (useUserFolder) userFolder += getUserName() + QLatin1Char('/');
  setFolders(*ctx, userFolder, temp);
  userIniFile = includeBackslash(userFolder) + baseName + QStringLiteral(".ini");
  ctx->SetGloParamInt(QStringLiteral("GloConnSequence"), 0);
  // Colours come last because they need userIniFile just computed.
  loadGloColours(*ctx, iniFile, userIniFile);
}
