// The six interfaces through which the application context (and code handed
// them, such as plug-in libraries) reaches the context storer: calling an
// object, configuration, rights, user parameters, user settings, global
// parameters. Levels and accesses cross them as their numeric codes.
#pragma once

#include <QString>
#include <QtGlobal>

class InmqContextCall {
 public:
  virtual ~InmqContextCall() = default;
  // The call record travels as its ini text and comes back re-encoded.
  virtual QString CallObjekt(const QString &ident, const QString &callParams) = 0;
};

class InmqContextConfig {
 public:
  virtual ~InmqContextConfig() = default;
  virtual QString GetConfigStr(const QString &section, const QString &ident, const QString &def) = 0;
  virtual bool GetConfigBool(const QString &section, const QString &ident, bool def) = 0;
  virtual int GetConfigInt(const QString &section, const QString &ident, int def) = 0;
};

class InmqContextRights {
 public:
  virtual ~InmqContextRights() = default;
  virtual void SetFBMask(quint32 mask, int levelCode, int accessCode) = 0;
  virtual quint32 GetFBMask(int levelCode, int accessCode) = 0;
};

class InmqContextParams {
 public:
  virtual ~InmqContextParams() = default;
  virtual QString GetParamStr(const QString &section, const QString &ident, const QString &extra,
                              const QString &def) = 0;
  virtual int GetParamInt(const QString &section, const QString &ident, const QString &extra, int def) = 0;
  virtual bool GetParamBool(const QString &section, const QString &ident, const QString &extra, bool def) = 0;
  virtual void SetParamStr(const QString &section, const QString &ident, const QString &extra,
                           const QString &value) = 0;
  virtual void SetParamInt(const QString &section, const QString &ident, const QString &extra, int value) = 0;
  virtual void SetParamBool(const QString &section, const QString &ident, const QString &extra, bool value) = 0;
};

class InmqContextSettings {
 public:
  virtual ~InmqContextSettings() = default;
  virtual QString GetSettingStr(const QString &section, const QString &ident, const QString &extra,
                                const QString &def) = 0;
  virtual int GetSettingInt(const QString &section, const QString &ident, const QString &extra, int def) = 0;
  virtual bool GetSettingBool(const QString &section, const QString &ident, const QString &extra, bool def) = 0;
};

class InmqContextGlobals {
 public:
  virtual ~InmqContextGlobals() = default;
  virtual QString GetGloParam(const QString &name, const QString &def) = 0;
  virtual int GetGloParamInt(const QString &name, int def) = 0;
  virtual bool GetGloParamBool(const QString &name, bool def) = 0;
  virtual void SetGloParamStr(const QString &name, const QString &value) = 0;
  virtual void SetGloParamInt(const QString &name, int value) = 0;
  virtual void SetGloParamBool(const QString &name, bool value) = 0;
};
