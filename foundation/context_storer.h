// TnmqContextStorer: the application context component on the main form.
// It holds the global parameters, the program's configuration ini in
// memory, the three user profiles, the rights matrix and the object-call
// hook, and offers them through the six context interfaces.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "foundation/call_params.h"
#include "foundation/context_interfaces.h"
#include "platform/variant.h"

class InmqContextProfile;
class TMemIniFile;
class TnmqFB;
class TParamStorer;

using TnmqCallObjekt = std::function<void(const QString &ident, TnmqCallParams &callParams)>;

class TnmqContextStorer : public QObject,
                          public InmqContextCall,
                          public InmqContextConfig,
                          public InmqContextRights,
                          public InmqContextParams,
                          public InmqContextSettings,
                          public InmqContextGlobals {
 public:
  explicit TnmqContextStorer(QObject *owner = nullptr);
  ~TnmqContextStorer() override;

  QObject *Connection() const { return connection_; }
  // Also hands the connection to the three profiles.
  void SetConnection(QObject *connection);
  const QString &IniFileName() const { return iniFileName_; }
  // Resolves the program ini (programIniFile) and loads it. A missing file
  // shows "Die Konfigurationsdatei <file> wurde nicht gefunden." and raises
  // EnmqStartUp. A blank name is only stored.
  void SetIniFileName(const QString &value);
  const QString &IniFile() const { return iniFile_; }
  void SetIniFile(const QString &value) { iniFile_ = value; }

  TnmqCallObjekt OnCallObjekt;

  TParamStorer &ParamStorer() { return *params_; }
  TnmqFB &FB() { return *fb_; }

  // The storer's own operations.
  virtual void CallObjekt(const QString &ident, TnmqCallParams &callParams);
  // Text, integer or Boolean read of the in-memory ini by the default's
  // type; other types raise "Ungültiges Parameterformat bei GetConfig.".
  virtual Variant GetConfig(const QString &section, const QString &ident, const Variant &def);
  virtual quint32 GetFB(int level, int access);
  virtual Variant GetGloParam(const QString &name, const Variant &def);
  // Raises EnmqException while the settings profile is closed.
  virtual void GetSetting(const QString &section, const QString &ident, Variant &result,
                          const Variant &def, const QString &extra);
  // The default while the parameter profile is closed.
  virtual void GetParam(const QString &section, const QString &ident, Variant &result,
                        const Variant &def, const QString &extra);
  virtual void SetFB(quint32 mask, int level, int access);
  virtual void SetGloParam(const QString &name, const Variant &value);
  // Raises EnmqException while the parameter profile is closed.
  virtual void SetParam(const QString &section, const QString &ident, const Variant &value,
                        const QString &extra);
  // Reloads the ini, grants every administrator mask, and reopens the
  // parameter, settings and master settings (user 338001) profiles.
  virtual void OpenUserProfiles(int settingsUserSID, int paramUserSID);
  void CloseProfiles(bool discard);

  // Typed moves between a variant and an open profile (nothing when closed).
  void ReadProfile(InmqContextProfile &profile, const QString &section, const QString &ident,
                   const QString &extra, Variant &result, const Variant &def);
  void WriteProfile(InmqContextProfile &profile, const QString &section, const QString &ident,
                    const QString &extra, const Variant &value);

  // InmqContextCall
  QString CallObjekt(const QString &ident, const QString &callParams) override;
  // InmqContextConfig
  QString GetConfigStr(const QString &section, const QString &ident, const QString &def) override;
  bool GetConfigBool(const QString &section, const QString &ident, bool def) override;
  int GetConfigInt(const QString &section, const QString &ident, int def) override;
  // InmqContextRights
  void SetFBMask(quint32 mask, int levelCode, int accessCode) override;
  quint32 GetFBMask(int levelCode, int accessCode) override;
  // InmqContextParams
  QString GetParamStr(const QString &section, const QString &ident, const QString &extra,
                      const QString &def) override;
  int GetParamInt(const QString &section, const QString &ident, const QString &extra, int def) override;
  bool GetParamBool(const QString &section, const QString &ident, const QString &extra, bool def) override;
  void SetParamStr(const QString &section, const QString &ident, const QString &extra,
                   const QString &value) override;
  void SetParamInt(const QString &section, const QString &ident, const QString &extra, int value) override;
  void SetParamBool(const QString &section, const QString &ident, const QString &extra, bool value) override;
  // InmqContextSettings
  QString GetSettingStr(const QString &section, const QString &ident, const QString &extra,
                        const QString &def) override;
  int GetSettingInt(const QString &section, const QString &ident, const QString &extra, int def) override;
  bool GetSettingBool(const QString &section, const QString &ident, const QString &extra, bool def) override;
  // InmqContextGlobals
  QString GetGloParam(const QString &name, const QString &def) override;
  int GetGloParamInt(const QString &name, int def) override;
  bool GetGloParamBool(const QString &name, bool def) override;
  void SetGloParamStr(const QString &name, const QString &value) override;
  void SetGloParamInt(const QString &name, int value) override;
  void SetGloParamBool(const QString &name, bool value) override;

 private:
  void grantAdministrator();
  void requireOpen(const InmqContextProfile &profile, const char *operation) const;

  QObject *connection_ = nullptr;
  QString iniFileName_;
  QString iniFile_;
  std::unique_ptr<TParamStorer> params_;
  std::unique_ptr<InmqContextProfile> masterSettings_;
  std::unique_ptr<InmqContextProfile> settings_;
  std::unique_ptr<InmqContextProfile> paramProfile_;
  std::unique_ptr<TMemIniFile> ini_;
  std::unique_ptr<TnmqFB> fb_;
};
