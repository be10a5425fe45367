// A user's setting from the parameter profile or the program ini.
#include "foundation/user_params.h"

#include "foundation/context_values.h"
#include "foundation/ini_routines.h"
#include "foundation/small_text_routines.h"

namespace {
// A user counts as logged in only with a context and a GloUserSID that isNoValue does not take as
// no value.
bool userLoggedIn(TnmqContext *context) {
  return context && !isNoValue(context->GetGloParam(QStringLiteral("GloUserSID"), QString()));
}
}  // namespace

// Both paths fill value and answer it; without a user, section is unused, the ini section being
// ident and the key extra.
QString readUserParam(const QString &section, const QString &ident, const QString &extra, QString &value,
                      const QString &def) {
  TnmqContext *context = nmqContext();
  if (userLoggedIn(context))
    value = context->GetParamStr(section, ident, extra, def);
  else
    value = readIni(gloParamStr(QStringLiteral("GloIniFile")), ident, extra, def);
  return value;
}

// Makes the same choice as readUserParam, so a value written is read back from the same place.
void writeUserParam(const QString &section, const QString &ident, const QString &extra, const QString &value) {
  TnmqContext *context = nmqContext();
  if (userLoggedIn(context))
    context->SetParamStr(section, ident, extra, value);
  else
    writeIni(gloParamStr(QStringLiteral("GloIniFile")), ident, extra, value, true);
}
