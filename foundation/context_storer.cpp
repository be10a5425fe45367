// TnmqContextStorer: construction and teardown, the configuration ini, the
// profiles and rights, and the typed adapters of the six interfaces.
#include "foundation/context_storer.h"

#include <QFileInfo>

#include "foundation/context.h"
#include "foundation/context_profile.h"
#include "foundation/fb_rights.h"
#include "foundation/global_params.h"
#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/program_ini.h"
#include "platform/ini_file.h"
#include "platform/protocol_text.h"

namespace {

constexpr int kTemplateUserSID = 338001;  // whose settings are everybody's defaults

// Only these three variant types count as integers, so a default of any other numeric type falls
// through to the format error in GetConfig, ReadProfile and WriteProfile.
bool isIntegerType(const Variant &v) {
  const TVarType t = v.VarType();
  return t == varInteger || t == varSmallint || t == varByte;
}

// Raises "Ungültiges Parameterformat bei <operation>." and never returns, which is why GetConfig
// needs no return after its last branch.
[[noreturn]] void badFormat(const char *operation) {
  throw Exception(QStringLiteral("Ungültiges Parameterformat bei %1.").arg(QLatin1String(operation)));
}

// The class library's ini integer: decimal or "0x" hex, else the default.
int iniInteger(const TMemIniFile &ini, const QString &section, const QString &ident, int def) {
  // A missing key reads as an empty string, which fails both parses and so yields the default.
  QString text = ini.ReadString(section, ident, QString()).trimmed();
  bool ok = false;
  int n = 0;
  // The hex text is parsed unsigned and then cast, so "0x2A" gives 42 and "0xFFFFFFFF" gives -1.
  // Decimal text such as "42" goes through toInt, and text like "yes" fails and returns the
  // default.
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = int(text.mid(2).toUInt(&ok, 16));
  else n = text.toInt(&ok);
  return ok ? n : def;
}

}  // namespace

// settings_ is handed masterSettings_.get() as its master, so masterSettings_ must be declared,
// and therefore built, before settings_. All three profiles come from whatever factory is
// installed at this moment and stay closed until OpenUserProfiles.
TnmqContextStorer::TnmqContextStorer(QObject *owner)
    : QObject(owner),
      params_(std::make_unique<TParamStorer>()),
      masterSettings_(createContextProfile(QStringLiteral("PROFILEDATA"), QStringLiteral("PROFILEVERSION"),
                                           nullptr, false)),
      settings_(createContextProfile(QStringLiteral("PROFILEDATA"), QStringLiteral("PROFILEVERSION"),
                                     masterSettings_.get(), true)),
      paramProfile_(createContextProfile(QStringLiteral("PARAMDATA"), QStringLiteral("PARAMVERSION"),
                                         nullptr, false)),
      ini_(std::make_unique<TMemIniFile>()),
      fb_(std::make_unique<TnmqFB>()) {
  // Until OpenUserProfiles runs, the rights matrix already gives the administrator access at every
  // level.
  grantAdministrator();
}

TnmqContextStorer::~TnmqContextStorer() {
  // Profiles are closed before anything is released. CloseProfiles(false) saves the parameter
  // profile, and the settings profiles are discarded as always. The resets then run in reverse
  // declaration order, so settings_ is gone before the master it points to.
  releaseContextOf(this);
  CloseProfiles(false);
  fb_.reset();
  ini_.reset();
  paramProfile_.reset();
  settings_.reset();
  masterSettings_.reset();
  params_.reset();
}

void TnmqContextStorer::grantAdministrator() {
  // Levels 1 to 5 each get the full area mask for administrator access. The same grant is repeated
  // on every OpenUserProfiles, so masks set with SetFB before that call are overwritten for this
  // access.
  for (int level = 1; level <= 5; ++level) fb_->SetMask(level, fbAccessIndex(faAdmin), FbAllAreas);
}

// The connection is stored here and also pushed into each profile, so it has to be set before the
// profiles are opened for it to reach them.
void TnmqContextStorer::SetConnection(QObject *connection) {
  connection_ = connection;
  masterSettings_->SetConnection(connection);
  settings_->SetConnection(connection);
  paramProfile_->SetConnection(connection);
}

void TnmqContextStorer::SetIniFileName(const QString &value) {
  // A blank name replaces only the stored name. The loaded ini and iniFile_ keep their previous
  // values.
  if (value.trimmed().isEmpty()) {
    iniFileName_ = value;
    return;
  }
  const QString file = programIniFile(value);
  // A missing file leaves every member unchanged. The error is shown to the user first, and the
  // exception then carries an empty text.
  if (!QFileInfo(file).isFile()) {
    showError(protocolText(u"Die Konfigurationsdatei %1 wurde nicht gefunden.", file));
    throw EnmqStartUp(QString());
  }
  ini_ = std::make_unique<TMemIniFile>(file);
  iniFile_ = file;
  iniFileName_ = value;
}

// --- The storer's own operations ---------------------------------------------

void TnmqContextStorer::CallObjekt(const QString &ident, TnmqCallParams &callParams) {
  if (OnCallObjekt) OnCallObjekt(ident, callParams);
}

Variant TnmqContextStorer::GetConfig(const QString &section, const QString &ident, const Variant &def) {
  // The default's variant type selects how the entry is read, and the result keeps that type.
  if (def.IsText()) return Variant(ini_->ReadString(section, ident, def.ToString()));
  if (isIntegerType(def)) return Variant(iniInteger(*ini_, section, ident, def.ToInt()));
  if (def.VarType() == varBoolean)
    return Variant(iniInteger(*ini_, section, ident, def.ToBool() ? 1 : 0) != 0);
  badFormat("GetConfig");
}

quint32 TnmqContextStorer::GetFB(int level, int access) { return fb_->EffectiveMask(level, access); }

Variant TnmqContextStorer::GetGloParam(const QString &name, const Variant &def) {
  return params_->GetGloParam(name, def);
}

void TnmqContextStorer::requireOpen(const InmqContextProfile &profile, const char *operation) const {
  // The message names the storer and the operation, for example "TnmqContextStorer wurde nicht
  // initialisiert, GetSetting fehlgeschlagen.".
  if (profile.Active()) return;
  throw EnmqException(QStringLiteral("%1 wurde nicht initialisiert, %2 fehlgeschlagen.")
                          .arg(QStringLiteral("TnmqContextStorer"), QLatin1String(operation)));
}

void TnmqContextStorer::GetSetting(const QString &section, const QString &ident, Variant &result,
                                   const Variant &def, const QString &extra) {
  // A closed settings profile raises here, unlike GetParam, so result is always assigned by the
  // read that follows.
  requireOpen(*settings_, "GetSetting");
  ReadProfile(*settings_, section, ident, extra, result, def);
}

void TnmqContextStorer::GetParam(const QString &section, const QString &ident, Variant &result,
                                 const Variant &def, const QString &extra) {
  // result is preset because ReadProfile leaves it untouched when the profile is closed; a closed
  // parameter profile therefore answers its default.
  result = def;
  if (paramProfile_->Active()) ReadProfile(*paramProfile_, section, ident, extra, result, def);
}

void TnmqContextStorer::SetFB(quint32 mask, int level, int access) { fb_->SetMask(level, access, mask); }

void TnmqContextStorer::SetGloParam(const QString &name, const Variant &value) {
  params_->SetGloParam(name, value);
}

void TnmqContextStorer::SetParam(const QString &section, const QString &ident, const Variant &value,
                                 const QString &extra) {
  // Writes to a closed parameter profile raise, while reads from it quietly answer defaults.
  requireOpen(*paramProfile_, "SetParam");
  WriteProfile(*paramProfile_, section, ident, extra, value);
}

void TnmqContextStorer::OpenUserProfiles(int settingsUserSID, int paramUserSID) {
  // The ini is rebuilt from its own file name, so edits made on disk since the last load become
  // visible. An ini that was never loaded from a file stays as it is.
  if (!ini_->FileName().isEmpty()) ini_ = std::make_unique<TMemIniFile>(ini_->FileName());
  grantAdministrator();
  // The parameter profile is closed with saving, while both settings profiles are closed
  // discarding. Open's result is ignored, so a profile that fails to open stays closed: GetSetting
  // then raises and GetParam answers defaults.
  paramProfile_->Close(false);
  paramProfile_->SetUserSID(paramUserSID);
  paramProfile_->Open();
  settings_->Close(true);
  settings_->SetUserSID(settingsUserSID);
  settings_->Open();
  masterSettings_->Close(true);
  // The master settings always belong to kTemplateUserSID, whatever users are passed in.
  masterSettings_->SetUserSID(kTemplateUserSID);
  masterSettings_->Open();
}

void TnmqContextStorer::CloseProfiles(bool discard) {
  // Only the parameter profile honours discard; the two settings profiles are never saved from
  // here.
  if (paramProfile_) paramProfile_->Close(discard);
  if (settings_) settings_->Close(true);
  if (masterSettings_) masterSettings_->Close(true);
}

void TnmqContextStorer::ReadProfile(InmqContextProfile &profile, const QString &section,
                                    const QString &ident, const QString &extra, Variant &result,
                                    const Variant &def) {
  // On a closed profile, result keeps whatever the caller put there.
  if (!profile.Active()) return;
  // For example, a default of Variant(5) goes to ReadInteger and gives back an integer variant. A
  // default of any type outside text, the three integer kinds and Boolean raises "Ungültiges
  // Parameterformat bei ReadProfile.".
  if (def.IsText()) result = Variant(profile.ReadString(section, ident, extra, def.ToString()));
  else if (isIntegerType(def)) result = Variant(profile.ReadInteger(section, ident, extra, def.ToInt()));
  else if (def.VarType() == varBoolean) result = Variant(profile.ReadBool(section, ident, extra, def.ToBool()));
  else badFormat("ReadProfile");
}

void TnmqContextStorer::WriteProfile(InmqContextProfile &profile, const QString &section,
                                     const QString &ident, const QString &extra, const Variant &value) {
  // Writing to a closed profile is silently skipped here; SetParam guards against that case with
  // requireOpen beforehand.
  if (!profile.Active()) return;
  if (value.IsText()) profile.WriteString(section, ident, extra, value.ToString());
  else if (isIntegerType(value)) profile.WriteInteger(section, ident, extra, value.ToInt());
  else if (value.VarType() == varBoolean) profile.WriteBool(section, ident, extra, value.ToBool());
  else badFormat("WriteProfile");
}

// --- Interface adapters ---------------------------------------------------------

QString TnmqContextStorer::CallObjekt(const QString &ident, const QString &callParams) {
  // The text is parsed into a record, the hook may change that record, and the record is
  // serialized back. Without OnCallObjekt, the answer is simply the parsed input written out
  // again.
  TnmqCallParams record;
  CallParamsFromIni(callParams, record);
  CallObjekt(ident, record);
  QString text;
  CallParamsToIni(record, text);
  return text;
}

QString TnmqContextStorer::GetConfigStr(const QString &section, const QString &ident, const QString &def) {
  // Wrapping the typed default in a Variant is what steers GetConfig to its text, Boolean or
  // integer branch.
  return GetConfig(section, ident, Variant(def)).ToString();
}
bool TnmqContextStorer::GetConfigBool(const QString &section, const QString &ident, bool def) {
  return GetConfig(section, ident, Variant(def)).ToBool();
}
int TnmqContextStorer::GetConfigInt(const QString &section, const QString &ident, int def) {
  return GetConfig(section, ident, Variant(def)).ToInt();
}

void TnmqContextStorer::SetFBMask(quint32 mask, int levelCode, int accessCode) {
  // The public level and access codes are first converted to their enum values and then to matrix
  // indexes, which is the form SetFB and GetFB take.
  SetFB(mask, fbLevelIndex(fbLevelFromCode(levelCode)), fbAccessIndex(fbAccessFromCode(accessCode)));
}
quint32 TnmqContextStorer::GetFBMask(int levelCode, int accessCode) {
  return GetFB(fbLevelIndex(fbLevelFromCode(levelCode)), fbAccessIndex(fbAccessFromCode(accessCode)));
}

QString TnmqContextStorer::GetParamStr(const QString &section, const QString &ident, const QString &extra,
                                       const QString &def) {
  Variant result;
  // A closed parameter profile yields def unchanged, so this never raises for that reason.
  GetParam(section, ident, result, Variant(def), extra);
  return result.ToString();
}
int TnmqContextStorer::GetParamInt(const QString &section, const QString &ident, const QString &extra, int def) {
  Variant result;
  GetParam(section, ident, result, Variant(def), extra);
  return result.ToInt();
}
bool TnmqContextStorer::GetParamBool(const QString &section, const QString &ident, const QString &extra,
                                     bool def) {
  Variant result;
  GetParam(section, ident, result, Variant(def), extra);
  return result.ToBool();
}
void TnmqContextStorer::SetParamStr(const QString &section, const QString &ident, const QString &extra,
                                    const QString &value) {
  // Raises EnmqException when the parameter profile is closed, as do the integer and Boolean
  // setters below.
  SetParam(section, ident, Variant(value), extra);
}
void TnmqContextStorer::SetParamInt(const QString &section, const QString &ident, const QString &extra,
                                    int value) {
  SetParam(section, ident, Variant(value), extra);
}
void TnmqContextStorer::SetParamBool(const QString &section, const QString &ident, const QString &extra,
                                     bool value) {
  SetParam(section, ident, Variant(value), extra);
}

QString TnmqContextStorer::GetSettingStr(const QString &section, const QString &ident, const QString &extra,
                                         const QString &def) {
  Variant result;
  // Raises EnmqException when the settings profile is closed, instead of returning the default.
  GetSetting(section, ident, result, Variant(def), extra);
  return result.ToString();
}
int TnmqContextStorer::GetSettingInt(const QString &section, const QString &ident, const QString &extra,
                                     int def) {
  Variant result;
  GetSetting(section, ident, result, Variant(def), extra);
  return result.ToInt();
}
bool TnmqContextStorer::GetSettingBool(const QString &section, const QString &ident, const QString &extra,
                                       bool def) {
  Variant result;
  GetSetting(section, ident, result, Variant(def), extra);
  return result.ToBool();
}

QString TnmqContextStorer::GetGloParam(const QString &name, const QString &def) {
  // The global parameters live only in the TParamStorer, with no profile involved, so these calls
  // work before any user profile is opened.
  return GetGloParam(name, Variant(def)).ToString();
}
int TnmqContextStorer::GetGloParamInt(const QString &name, int def) {
  return GetGloParam(name, Variant(def)).ToInt();
}
bool TnmqContextStorer::GetGloParamBool(const QString &name, bool def) {
  return GetGloParam(name, Variant(def)).ToBool();
}
void TnmqContextStorer::SetGloParamStr(const QString &name, const QString &value) {
  SetGloParam(name, Variant(value));
}
void TnmqContextStorer::SetGloParamInt(const QString &name, int value) { SetGloParam(name, Variant(value)); }
void TnmqContextStorer::SetGloParamBool(const QString &name, bool value) { SetGloParam(name, Variant(value)); }
