// TnmqConnectIni: the settings of one database connection read from a
// connection file (login, provider options, SQL-log switches) or, with the
// full-settings flag, from the server settings file, which adds start-up,
// provider, dialect-conversion, Oracle and debugging switches.
#pragma once

#include <QString>

class TnmqConnectIni {
 public:
  // Sets the defaults (ProtPath and ProtFile from the program's folder now),
  // then loads the file.
  TnmqConnectIni(const QString &iniFile, bool fullSettings);

  // True without reading for a blank name; false when the file is missing
  // (the settings stay); otherwise reads the keys and answers true.
  bool LoadFromIni(const QString &fileName);
  // Expands the name against the program's folder (a name with a colon or
  // a leading "\\" or "/" stays) and answers whether that file exists.
  static bool CheckFileName(QString &fileName);
  // The settings as "name padded to 24: value" lines for information
  // windows. Never lists the password or the server's login details.
  QString GetInfoText() const;
  bool FullSettings() const { return fullSettings_; }

  bool ConnectBeep = false;
  int ProtMaxLines = 0;
  int Splashtime = 2;
  int ProtLfdnrLen = 5;
  bool AutoLogin = false;
  QString UdlFile;
  QString IniFile;
  bool ProtUse = false;
  QString ProtPath;
  QString ProtFile;
  bool Prot2File = false;
  bool WriteIni = false;
  bool WriteCloseIni = false;
  bool RecordUpdateUser = true;
  bool RecordUpdateDate = true;
  bool SetProviderflags = true;
  bool KeyFields2Provider = true;
  bool DefOrder2Provider = false;
  bool RetainOrder2Provider = true;
  int ConvertMode = 1;
  int ReadBuffer = 100;
  bool ReadOnly = false;
  bool History = true;
  bool DebugUpdateChanges = false;
  QString IniUser;
  QString IniPassw;  // deciphered; never logged or shown
  QString IniAlias;
  QString Server;
  QString Database;
  bool NT_Auth = false;
  QString Username;
  bool ShowDatarequestSql = false;
  bool ShowBeforeExecuteSql = false;
  bool ShowBeforeOpenSql = false;
  bool ShowAfterOpenSql = true;
  bool DebugProviderFlags = false;
  bool DebugRequestProvider = false;
  bool ShowHistorie = false;
  int Ora_IntegerPrecision = 10;
  int Ora_MaxStringFieldSize = 2000;
  bool Ora_UseOCI7 = false;
  int CommandTimeout = 30;
  bool CursorLocationUseServer = false;
  bool CheckMDAC = true;

  QString Provider = QStringLiteral("SQLOLEDB.1");
  QString MSSQLOptions;
  QString MDACVersion;  // empty here: the MDAC check has no effect

 private:
  void readLogin(const QString &file);
  void readLogSwitches(const QString &file);
  void readServerSettings(const QString &file);
  bool fullSettings_;
};
