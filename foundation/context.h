// TnmqContext: the one global object through which every module reads and
// writes global parameters, configuration keys, user parameters and rights.
// It reaches its controller (the context storer) only through the context
// interfaces, asked for anew at every call.
#pragma once

#include <QString>
#include <QtGlobal>

#include "foundation/fb_rights.h"
#include "platform/exceptions.h"

class QObject;
class TnmqContextStorer;
class Variant;

// The controller does not offer the interface asked for.
NMQ_DECLARE_EXCEPTION(EIntfCastError, Exception)

class TnmqContext {
 public:
  explicit TnmqContext(QObject *controller) : controller_(controller) {}
  QObject *Controller() const { return controller_; }

  QString GetConfigStr(const QString &section, const QString &ident, const QString &def) const;
  bool GetConfigBool(const QString &section, const QString &ident, bool def) const;

  quint32 GetFBMask(TnmqFBLevel level, TnmqFBAccess access) const;
  // The effective mask as letters, at most 32.
  QString GetFBLetters(TnmqFBLevel level, TnmqFBAccess access) const;
  void SetFBMask(TnmqFBLevel level, TnmqFBAccess access, quint32 mask) const;

  QString GetGloParam(const QString &name, const QString &def) const;
  int GetGloParamInt(const QString &name, int def) const;
  bool GetGloParamBool(const QString &name, bool def) const;
  void SetGloParamStr(const QString &name, const QString &value) const;
  void SetGloParamInt(const QString &name, int value) const;
  void SetGloParamBool(const QString &name, bool value) const;
  // Booleans, integers up to 32 bits and texts; any other type raises
  // EnmqException "<name>: Ungültiger Parametertyp bei SetGloParam
  // Ermittlung (<type code>)." and leaves the parameter as it was.
  void SetGloParam(const QString &name, const Variant &value) const;

  QString GetParamStr(const QString &section, const QString &ident, const QString &extra,
                      const QString &def) const;
  int GetParamInt(const QString &section, const QString &ident, const QString &extra, int def) const;
  bool GetParamBool(const QString &section, const QString &ident, const QString &extra, bool def) const;
  void SetParamStr(const QString &section, const QString &ident, const QString &extra,
                   const QString &value) const;
  void SetParamInt(const QString &section, const QString &ident, const QString &extra, int value) const;
  void SetParamBool(const QString &section, const QString &ident, const QString &extra, bool value) const;

  // User parameters under section "Main", ident "Params", extra = name.
  QString GetGloVar(const QString &name, const QString &def) const;
  bool GetGloVarBool(const QString &name, bool def) const;
  void SetGloVar(const QString &name, const QString &value) const;
  void SetGloVarBool(const QString &name, bool value) const;
  void SetGloVarInt(const QString &name, int value) const;

 private:
  template <class Interface>
  Interface &as() const;

  QObject *controller_;
};

// The global context; null until CreateNmqContext and after its storer is
// destroyed (the storer releases the context created on it).
TnmqContext *nmqContext();
// Creates the global context on the storer (replacing an earlier one).
TnmqContext *CreateNmqContext(TnmqContextStorer *storer);
void FreeNmqContext();
// Frees the global context when its controller is the given object.
void releaseContextOf(const QObject *controller);
