// TnmqContext: each operation asks the controller for one interface and
// calls it; the global context object.
#include "foundation/context.h"

#include <memory>

#include "foundation/context_interfaces.h"
#include "foundation/context_storer.h"
#include "foundation/nmq_exceptions.h"
#include "platform/variant.h"

namespace {

// A function-local static owns the one global context, which is null until CreateNmqContext. If it
// is still set at program exit, it is destroyed with the static.
std::unique_ptr<TnmqContext> &globalContext() {
  static std::unique_ptr<TnmqContext> context;
  return context;
}

// "Main" and "Params" are the section and ident under which the GloVar methods store user
// parameters.
const QString kMain = QStringLiteral("Main");
const QString kParams = QStringLiteral("Params");

}  // namespace

// The interface is found by a dynamic_cast from the controller at every call, with nothing cached.
// The cast succeeds only when the controller's dynamic type derives from Interface. A null
// controller also yields null here.
template <class Interface>
Interface &TnmqContext::as() const {
  auto *result = dynamic_cast<Interface *>(controller_);
  // Every wrapper below therefore throws EIntfCastError "Interface not supported" before any read
  // or write when the controller lacks the interface.
  if (!result) throw EIntfCastError(QStringLiteral("Interface not supported"));
  return *result;
}

TnmqContext *nmqContext() { return globalContext().get(); }

// Any earlier context is destroyed by the assignment, so pointers obtained from nmqContext before
// this call must not be used afterwards.
TnmqContext *CreateNmqContext(TnmqContextStorer *storer) {
  globalContext() = std::make_unique<TnmqContext>(storer);
  return globalContext().get();
}

void FreeNmqContext() { globalContext().reset(); }

// Only identity is compared, so a controller that is not the current context's controller leaves
// the global context alone.
void releaseContextOf(const QObject *controller) {
  if (globalContext() && globalContext()->Controller() == controller) FreeNmqContext();
}

QString TnmqContext::GetConfigStr(const QString &section, const QString &ident, const QString &def) const {
  return as<InmqContextConfig>().GetConfigStr(section, ident, def);
}
bool TnmqContext::GetConfigBool(const QString &section, const QString &ident, bool def) const {
  return as<InmqContextConfig>().GetConfigBool(section, ident, def);
}

// The level and access enums cross the interface as their int codes. Note that SetFBMask takes the
// mask first.
quint32 TnmqContext::GetFBMask(TnmqFBLevel level, TnmqFBAccess access) const {
  return as<InmqContextRights>().GetFBMask(int(level), int(access));
}
QString TnmqContext::GetFBLetters(TnmqFBLevel level, TnmqFBAccess access) const {
  // The mask is turned into letters by FbMaskToLetters and cut to its first 32 characters.
  return FbMaskToLetters(GetFBMask(level, access)).left(32);
}
void TnmqContext::SetFBMask(TnmqFBLevel level, TnmqFBAccess access, quint32 mask) const {
  as<InmqContextRights>().SetFBMask(mask, int(level), int(access));
}

QString TnmqContext::GetGloParam(const QString &name, const QString &def) const {
  return as<InmqContextGlobals>().GetGloParam(name, def);
}
int TnmqContext::GetGloParamInt(const QString &name, int def) const {
  return as<InmqContextGlobals>().GetGloParamInt(name, def);
}
bool TnmqContext::GetGloParamBool(const QString &name, bool def) const {
  return as<InmqContextGlobals>().GetGloParamBool(name, def);
}
void TnmqContext::SetGloParamStr(const QString &name, const QString &value) const {
  as<InmqContextGlobals>().SetGloParamStr(name, value);
}
void TnmqContext::SetGloParamInt(const QString &name, int value) const {
  as<InmqContextGlobals>().SetGloParamInt(name, value);
}
void TnmqContext::SetGloParamBool(const QString &name, bool value) const {
  as<InmqContextGlobals>().SetGloParamBool(name, value);
}

// The variant's type code chooses which typed setter runs, so the stored type follows the variant
// and not the parameter name.
void TnmqContext::SetGloParam(const QString &name, const Variant &value) const {
  switch (value.VarType()) {
    case varBoolean:
      return SetGloParamBool(name, value.ToBool());
    // Every integer type listed here, the unsigned LongWord included, goes through ToInt64 and is
    // cut to qint32. A LongWord of 4294967295 is therefore stored as -1.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
      return SetGloParamInt(name, int(qint32(value.ToInt64())));
    // All four string kinds are stored as text through ToString.
    case varOleStr: case varStrArg: case varString: case varUString:
      return SetGloParamStr(name, value.ToString());
    // Any other type code throws before anything is written. The message holds the name,
    // "SetGloParam" and the numeric type code.
    default:
      throw EnmqException(QStringLiteral("%1: Ungültiger Parametertyp bei %2 Ermittlung (%3).")
                              .arg(name, QStringLiteral("SetGloParam"))
                              .arg(int(value.VarType())));
  }
}

// The Param methods pass section, ident and extra through unchanged. Their meaning and defaults
// belong to the controller.
QString TnmqContext::GetParamStr(const QString &section, const QString &ident, const QString &extra,
                                 const QString &def) const {
  return as<InmqContextParams>().GetParamStr(section, ident, extra, def);
}
int TnmqContext::GetParamInt(const QString &section, const QString &ident, const QString &extra, int def) const {
  return as<InmqContextParams>().GetParamInt(section, ident, extra, def);
}
bool TnmqContext::GetParamBool(const QString &section, const QString &ident, const QString &extra,
                               bool def) const {
  return as<InmqContextParams>().GetParamBool(section, ident, extra, def);
}
void TnmqContext::SetParamStr(const QString &section, const QString &ident, const QString &extra,
                              const QString &value) const {
  as<InmqContextParams>().SetParamStr(section, ident, extra, value);
}
void TnmqContext::SetParamInt(const QString &section, const QString &ident, const QString &extra,
                              int value) const {
  as<InmqContextParams>().SetParamInt(section, ident, extra, value);
}
void TnmqContext::SetParamBool(const QString &section, const QString &ident, const QString &extra,
                               bool value) const {
  as<InmqContextParams>().SetParamBool(section, ident, extra, value);
}

// GetGloVar("X", d) is exactly GetParamStr("Main", "Params", "X", d), and the other GloVar methods
// map the same way onto their Param counterparts.
QString TnmqContext::GetGloVar(const QString &name, const QString &def) const {
  return GetParamStr(kMain, kParams, name, def);
}
bool TnmqContext::GetGloVarBool(const QString &name, bool def) const {
  return GetParamBool(kMain, kParams, name, def);
}
void TnmqContext::SetGloVar(const QString &name, const QString &value) const {
  SetParamStr(kMain, kParams, name, value);
}
void TnmqContext::SetGloVarBool(const QString &name, bool value) const {
  SetParamBool(kMain, kParams, name, value);
}
void TnmqContext::SetGloVarInt(const QString &name, int value) const {
  SetParamInt(kMain, kParams, name, value);
}
