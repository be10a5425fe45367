// The property table of the connection settings.
#include "data/connection_app_params.h"

#include <variant>

#include "foundation/connect_ini.h"

namespace {

using Member = std::variant<bool TnmqConnectIni::*, int TnmqConnectIni::*, QString TnmqConnectIni::*>;

// Ties a property name to a pointer to the TnmqConnectIni member it reads and writes. The variant
// alternative held gives the kind: index 0 is bool, 1 is int and 2 is QString.
struct Property {
  const char *name;
  Member member;
};

using C = TnmqConnectIni;

// find searches this table front to back and returns the first entry whose name matches. The
// member type of each entry decides what appParamKind reports for it.
const Property kProperties[] = {
    {"ConnectBeep", &C::ConnectBeep},
    {"ProtMaxLines", &C::ProtMaxLines},
    {"Splashtime", &C::Splashtime},
    {"ProtLfdnrLen", &C::ProtLfdnrLen},
    {"AutoLogin", &C::AutoLogin},
    {"UdlFile", &C::UdlFile},
    {"IniFile", &C::IniFile},
    {"ProtUse", &C::ProtUse},
    {"ProtPath", &C::ProtPath},
    {"ProtFile", &C::ProtFile},
    {"Prot2File", &C::Prot2File},
    {"WriteIni", &C::WriteIni},
    {"WriteCloseIni", &C::WriteCloseIni},
    {"RecordUpdateUser", &C::RecordUpdateUser},
    {"RecordUpdateDate", &C::RecordUpdateDate},
    {"SetProviderflags", &C::SetProviderflags},
    {"KeyFields2Provider", &C::KeyFields2Provider},
    {"DefOrder2Provider", &C::DefOrder2Provider},
    {"RetainOrder2Provider", &C::RetainOrder2Provider},
    {"ConvertMode", &C::ConvertMode},
    {"ReadBuffer", &C::ReadBuffer},
    {"ReadOnly", &C::ReadOnly},
    {"History", &C::History},
    {"DebugUpdateChanges", &C::DebugUpdateChanges},
    {"IniUser", &C::IniUser},
    {"IniPassw", &C::IniPassw},
    {"IniAlias", &C::IniAlias},
    {"Server", &C::Server},
    {"Database", &C::Database},
    {"NT_Auth", &C::NT_Auth},
    {"Username", &C::Username},
    {"ShowDatarequestSql", &C::ShowDatarequestSql},
    {"ShowBeforeExecuteSql", &C::ShowBeforeExecuteSql},
    {"ShowBeforeOpenSql", &C::ShowBeforeOpenSql},
    {"ShowAfterOpenSql", &C::ShowAfterOpenSql},
    {"DebugProviderFlags", &C::DebugProviderFlags},
    {"DebugRequestProvider", &C::DebugRequestProvider},
    {"ShowHistorie", &C::ShowHistorie},
    {"Ora_IntegerPrecision", &C::Ora_IntegerPrecision},
    {"Ora_MaxStringFieldSize", &C::Ora_MaxStringFieldSize},
    {"Ora_UseOCI7", &C::Ora_UseOCI7},
    {"CommandTimeout", &C::CommandTimeout},
    {"CursorLocationUseServer", &C::CursorLocationUseServer},
    {"CheckMDAC", &C::CheckMDAC},
};

// Blanks around the name are dropped and case is ignored, so " autologin " finds "AutoLogin".
// Answers null when no entry matches.
const Property *find(const QString &name) {
  const QString wanted = name.trimmed();
  for (const Property &p : kProperties)
    if (wanted.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

}  // namespace

TAppParamKind appParamKind(const QString &name) {
  const Property *p = find(name);
  if (!p) return TAppParamKind::None;
  // The index follows the order of the alternatives in Member. Reordering that variant changes the
  // kind reported for every property.
  switch (p->member.index()) {
    case 0: return TAppParamKind::Boolean;
    case 1: return TAppParamKind::Integer;
    default: return TAppParamKind::Text;
  }
}

Variant readAppParam(const TnmqConnectIni &settings, const QString &name) {
  const Property *p = find(name);
  // Comparing the stored member pointer with &C::IniPassw keeps the password out: it answers the
  // same empty text as an unknown name.
  if (!p || p->member == Member(&C::IniPassw)) return Variant(QString());
  // The generic lambda is instantiated for each alternative, so whichever bool, int or QString
  // member is held is read and wrapped as it is.
  return std::visit([&settings](auto member) { return Variant(settings.*member); }, p->member);
}

bool writeAppParamInt(TnmqConnectIni &settings, const QString &name, int value) {
  const Property *p = find(name);
  if (!p) return false;
  // A Boolean property only keeps zero or nonzero, e.g. 5 stores true and 0 stores false.
  if (auto b = std::get_if<bool C::*>(&p->member)) {
    settings.**b = value != 0;
    return true;
  }
  if (auto i = std::get_if<int C::*>(&p->member)) {
    settings.**i = value;
    return true;
  }
  // Text properties reach this point and are refused, leaving the settings unchanged.
  return false;
}
