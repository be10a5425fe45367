// TnmqConnectIni: defaults, the two load orders, file-name expansion and the
// information text.
#include "foundation/connect_ini.h"

#include <QFileInfo>

#include "foundation/ini_routines.h"
#include "foundation/password_cipher.h"
#include "foundation/path_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"

namespace {

// This is the default handed to readIni for passw and alias. Getting it back means the key is
// missing, and the member keeps its value. A stored value of exactly "..." is treated the same
// way.
const QString kDots = QStringLiteral("...");

// This short wrapper keeps the many boolean reads below on one line and passes straight through to
// readIniBool.
bool readBool(const QString &f, const QString &s, const QString &k, bool def) {
  return readIniBool(f, s, k, def);
}

}  // namespace

// The defaults are set before loading, so a file without Debug keys still gets the log folder
// "Protfile/" under the program's folder and a log-name prefix ending in a blank. LoadFromIni then
// overrides them from the file. For a blank iniFile it returns at once and the defaults stay.
TnmqConnectIni::TnmqConnectIni(const QString &iniFile, bool fullSettings)
    : IniFile(iniFile), fullSettings_(fullSettings) {
  ProtPath = applicationPath() + QStringLiteral("Protfile/");
  ProtFile = ProtPath + QStringLiteral("Pondo ");
  LoadFromIni(iniFile);
}

// The name is trimmed and then expanded, and the argument is replaced by the expanded path even
// when no such file exists. The caller therefore sees the full path that was tried. A blank name
// answers false and stays unchanged.
bool TnmqConnectIni::CheckFileName(QString &fileName) {
  if (isEmpty(fileName)) return false;
  fileName = expandRelativePath(fileName.trimmed(), QString());
  return QFileInfo(fileName).isFile();
}

// Login is read first, then the three keys whose section depends on fullSettings_, then the
// connection keys, the log switches and, for full settings, the server block. Most members pass
// their own value as the default and keep it when a key is missing. Server, Database, NT_Auth,
// Provider and MSSQLOptions fall back to fixed defaults instead, so a reload without those keys
// resets them.
bool TnmqConnectIni::LoadFromIni(const QString &fileName) {
  if (isEmpty(fileName)) return true;
  // IniFile is changed only once the file exists, so a failed load keeps the previous file name
  // and every setting.
  if (!QFileInfo(fileName).isFile()) return false;
  IniFile = fileName;
  const QString &f = fileName;
  readLogin(f);
  // The same three settings live in different sections. The server settings file uses app,
  // SqlServer and App; a connection file uses Login, Options and Debug.
  if (fullSettings_) {
    UdlFile = readIni(f, QStringLiteral("app"), QStringLiteral("UdlFile"), UdlFile);
    CommandTimeout = readIniInt(f, QStringLiteral("SqlServer"), QStringLiteral("CommandTimeout"), CommandTimeout);
    ProtUse = readBool(f, QStringLiteral("App"), QStringLiteral("ProtUse"), ProtUse);
  } else {
    UdlFile = readIni(f, QStringLiteral("Login"), QStringLiteral("UdlFile"), UdlFile);
    CommandTimeout = readIniInt(f, QStringLiteral("Options"), QStringLiteral("CommandTimeout"), CommandTimeout);
    ProtUse = readBool(f, QStringLiteral("Debug"), QStringLiteral("ProtUse"), ProtUse);
  }
  Server = readIni(f, QStringLiteral("Login"), QStringLiteral("Server"), QString());
  Database = readIni(f, QStringLiteral("Login"), QStringLiteral("Database"), QString());
  NT_Auth = readBool(f, QStringLiteral("Login"), QStringLiteral("NT_Auth"), false);
  Provider = readIni(f, QStringLiteral("Login"), QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
  MSSQLOptions = readIni(f, QStringLiteral("Options"), QStringLiteral("MSSQLOptions"), QString());
  CheckMDAC = readBool(f, QStringLiteral("Options"), QStringLiteral("CheckMDAC"), CheckMDAC);
  // MDACVersion is cleared on every successful load, and nothing in this code fills it again.
  MDACVersion.clear();
  readLogSwitches(f);
  // The start-up, provider, conversion, Oracle and debugging switches are read only with full
  // settings. A connection file leaves them at their current values.
  if (fullSettings_) readServerSettings(f);
  return true;
}

// user keeps its value when the key is missing. passw and alias use the dots default, so a missing
// key leaves IniPassw and IniAlias untouched. The stored password passes through DecryptText
// before it is kept.
void TnmqConnectIni::readLogin(const QString &f) {
  IniUser = readIni(f, QStringLiteral("login"), QStringLiteral("user"), IniUser);
  const QString passw = readIni(f, QStringLiteral("login"), QStringLiteral("passw"), kDots);
  if (passw != kDots) IniPassw = DecryptText(passw, QString(), true);
  const QString alias = readIni(f, QStringLiteral("login"), QStringLiteral("alias"), kDots);
  if (alias != kDots) IniAlias = alias;
}

void TnmqConnectIni::readLogSwitches(const QString &f) {
  const QString debug = QStringLiteral("Debug");
  Prot2File = readBool(f, debug, QStringLiteral("Prot2File"), Prot2File);
  // ProtPath is read with its current value as the default. It is then expanded against the
  // program's folder (a name with a colon or a leading "\\" or "/" stays as it is) and given a
  // trailing separator, so a file name can be appended directly.
  ProtPath = readIni(f, debug, QStringLiteral("ProtPath"), ProtPath);
  ProtPath = includeBackslash(expandRelativePath(ProtPath, QString()));
  // ProtFile is rebuilt on each load from the folder, the trimmed ProtFile key and one blank. The
  // key's default is the fixed "Pondo", not the current prefix, so a missing key resets the prefix
  // to "Pondo " under the current folder.
  ProtFile = ProtPath + readIni(f, debug, QStringLiteral("ProtFile"), QStringLiteral("Pondo")).trimmed() +
             QLatin1Char(' ');
  ShowDatarequestSql = readBool(f, debug, QStringLiteral("showDatarequestSql"), ShowDatarequestSql);
  ShowBeforeExecuteSql = readBool(f, debug, QStringLiteral("showBeforeExecuteSql"), ShowBeforeExecuteSql);
  ShowBeforeOpenSql = readBool(f, debug, QStringLiteral("showBeforeOpenSql"), ShowBeforeOpenSql);
  ShowAfterOpenSql = readBool(f, debug, QStringLiteral("showAfterOpenSql"), ShowAfterOpenSql);
}

// Every key here passes the member's current value as its default, so a missing key leaves that
// setting as it was.
void TnmqConnectIni::readServerSettings(const QString &f) {
  const QString app = QStringLiteral("app"), server = QStringLiteral("Server"),
                debug = QStringLiteral("Debug"), oracle = QStringLiteral("Oracle");
  ConnectBeep = readBool(f, debug, QStringLiteral("ConnectBeep"), ConnectBeep);
  AutoLogin = readBool(f, QStringLiteral("login"), QStringLiteral("AutoLogin"), AutoLogin);
  Splashtime = readIniInt(f, app, QStringLiteral("Splashtime"), Splashtime);
  ProtMaxLines = readIniInt(f, app, QStringLiteral("ProtMaxLines"), ProtMaxLines);
  ProtLfdnrLen = readIniInt(f, app, QStringLiteral("ProtLfdnrLen"), ProtLfdnrLen);
  WriteIni = readBool(f, debug, QStringLiteral("WriteIni"), WriteIni);
  WriteCloseIni = readBool(f, debug, QStringLiteral("WriteCloseIni"), WriteCloseIni);
  RecordUpdateUser = readBool(f, server, QStringLiteral("RecordUpdateUser"), RecordUpdateUser);
  RecordUpdateDate = readBool(f, server, QStringLiteral("RecordUpdateDate"), RecordUpdateDate);
  SetProviderflags = readBool(f, server, QStringLiteral("SetProviderflags"), SetProviderflags);
  KeyFields2Provider = readBool(f, server, QStringLiteral("KeyFields2Provider"), KeyFields2Provider);
  DefOrder2Provider = readBool(f, server, QStringLiteral("DefOrder2Provider"), DefOrder2Provider);
  RetainOrder2Provider = readBool(f, server, QStringLiteral("RetainOrder2Provider"), RetainOrder2Provider);
  // The ini key is named sqlConvertMode, while the member and its info line are named ConvertMode.
  ConvertMode = readIniInt(f, server, QStringLiteral("sqlConvertMode"), ConvertMode);
  ReadOnly = readBool(f, server, QStringLiteral("readonly"), ReadOnly);
  History = readBool(f, server, QStringLiteral("History"), History);
  Ora_IntegerPrecision = readIniInt(f, oracle, QStringLiteral("IntegerPrecision"), Ora_IntegerPrecision);
  Ora_MaxStringFieldSize = readIniInt(f, oracle, QStringLiteral("MaxStringFieldSize"), Ora_MaxStringFieldSize);
  ReadBuffer = readIniInt(f, oracle, QStringLiteral("ReadBuffer"), ReadBuffer);
  Ora_UseOCI7 = readBool(f, oracle, QStringLiteral("UseOCI7"), Ora_UseOCI7);
  ShowHistorie = readBool(f, debug, QStringLiteral("showHistorie"), ShowHistorie);
  DebugProviderFlags = readBool(f, debug, QStringLiteral("DebugProviderFlags"), DebugProviderFlags);
  DebugRequestProvider = readBool(f, debug, QStringLiteral("DebugRequestProvider"), DebugRequestProvider);
  DebugUpdateChanges = readBool(f, debug, QStringLiteral("DebugUpdateChanges"), DebugUpdateChanges);
}

// The text is built as one line per setting, each preceded by CR LF, so it begins with an empty
// line. It leaves out IniPassw, Server, Database, NT_Auth, Username, Provider, MSSQLOptions and
// CursorLocationUseServer.
QString TnmqConnectIni::GetInfoText() const {
  QString text;
  auto line = [&text](const char *name, const QString &value) {
    // The name is padded with blanks to 24 characters so the colons line up: "AutoLogin" gets 15
    // blanks and then ": True". Every name listed here is shorter than 24 characters.
    text += QStringLiteral("\r\n") + padRightBlanks(QLatin1String(name), 24) + QStringLiteral(": ") + value;
  };
  // Booleans appear as "True" or "False", and integers in decimal.
  auto flag = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
  auto num = [](int n) { return QString::number(n); };
  line("ConnectBeep", flag(ConnectBeep));
  line("ProtMaxLines", num(ProtMaxLines));
  line("ProtLfdnrLen", num(ProtLfdnrLen));
  line("AutoLogin", flag(AutoLogin));
  line("UdlFile", UdlFile);
  line("IniFile", IniFile);
  line("ProtUse", flag(ProtUse));
  line("ProtPath", ProtPath);
  line("ProtFile", ProtFile);
  line("Prot2File", flag(Prot2File));
  line("WriteIni", flag(WriteIni));
  line("WriteCloseIni", flag(WriteCloseIni));
  line("Splashtime", num(Splashtime));
  line("RecordUpdateUser", flag(RecordUpdateUser));
  line("RecordUpdateDate", flag(RecordUpdateDate));
  line("SetProviderflags", flag(SetProviderflags));
  line("KeyFields2Provider", flag(KeyFields2Provider));
  line("DefOrder2Provider", flag(DefOrder2Provider));
  line("RetainOrder2Provider", flag(RetainOrder2Provider));
  line("ConvertMode", num(ConvertMode));
  line("ReadBuffer", num(ReadBuffer));
  line("ReadOnly", flag(ReadOnly));
  line("History", flag(History));
  line("IniUser", IniUser);
  line("IniAlias", IniAlias);
  line("ShowDatarequestSql", flag(ShowDatarequestSql));
  line("ShowBeforeExecuteSql", flag(ShowBeforeExecuteSql));
  line("ShowBeforeOpenSql", flag(ShowBeforeOpenSql));
  line("ShowAfterOpenSql", flag(ShowAfterOpenSql));
  line("ShowHistorie", flag(ShowHistorie));
  line("DebugProviderFlags", flag(DebugProviderFlags));
  line("DebugRequestProvider", flag(DebugRequestProvider));
  line("DebugUpdateChanges", flag(DebugUpdateChanges));
  line("Ora_IntegerPrecision", num(Ora_IntegerPrecision));
  line("Ora_MaxStringFieldSize", num(Ora_MaxStringFieldSize));
  line("Ora_UseOCI7", flag(Ora_UseOCI7));
  line("CommandTimeout", num(CommandTimeout));
  line("CheckMDAC", flag(CheckMDAC));
  line("MDACVersion", MDACVersion);
  // A closing CR LF ends the last line.
  return text + QStringLiteral("\r\n");
}
