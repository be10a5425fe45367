// The fixed-token table and its replacement.
#include "foundation/macro_fixed_tokens.h"

#include "foundation/calendar_routines.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/clock.h"

namespace {

using ValueFn = QString (*)();

// For each entry exactly one source is used: the parameter when param is set, otherwise the value
// function. Every entry without a param has a function.
struct FixedToken {
  const char *name;   // between the colons
  const char *param;  // the global parameter it stands for, or null
  ValueFn value;      // otherwise its value
};

// The last count characters of the year text, so 2 gives the last two digits and 4 the whole
// four-digit year.
QString yearDigits(int count) { return yearText().right(count); }
// The parameter's value goes through escapeChars with true before it is inserted.
QString escapedParam(const char *name) { return escapeChars(gloParamStr(QLatin1String(name)), true); }

// In this order: a value that holds a later token is expanded by that step.
const FixedToken kFixedTokens[] = {
    {"GloMandant", "GloMandant", nullptr},
    {"GloMandantSID", "GloMandantSID", nullptr},
    {"GloUser", "GloUser", nullptr},
    {"GloUserSID", "GloUserSID", nullptr},
    {"GloGroupSID", "GloGroupSID", nullptr},
    {"GloMD_D0101_ID", "GloMD_D0101_ID", nullptr},
    {"GloMP_D0101_ID", "GloMP_D0101_ID", nullptr},
    {"GloMD_D0101_SKZ", "GloMD_D0101_SKZ", nullptr},
    {"GloD010200_ID", "GloD010200_ID", nullptr},
    {"GloD0102_ID", "GloD0102_ID", nullptr},
    {"GloS5200_SID", "GloS5200_SID", nullptr},
    {"GloS52_SID", "GloS52_SID", nullptr},
    {"GloFBMenu", nullptr, [] { return fbQueryLetters(flMenu); }},
    {"GloFBData", nullptr, [] { return fbQueryLetters(flData); }},
    {"GloLand", "GloLand", nullptr},
    {"TODAY", nullptr, [] { return todayStr(); }},
    {"TIME", nullptr, [] { return timeStr(); }},
    {"NOW", nullptr, [] { return nowStr(); }},
    {"TODAY_FILE", nullptr, [] { return todayFileStr(); }},
    {"TIME_FILE", nullptr, [] { return timeStrCompact(); }},
    {"NOW_FILE", nullptr, [] { return dateTimeFileStr(); }},
    {"YEAR", nullptr, [] { return yearText(); }},
    {"FOM", nullptr, [] { return dateToStr(firstDayOfMonth()); }},
    {"LOM", nullptr, [] { return dateToStr(lastDayOfMonth()); }},
    {"FOW", nullptr, [] { return dateToStr(firstDayOfWeekDate()); }},
    {"LOW", nullptr, [] { return dateToStr(lastDayOfWeekDate()); }},
    {"TT", nullptr, [] { return todayStr().left(2); }},
    {"DAY", nullptr, [] { return QString::number(dayOfWeekMon(Date())); }},
    {"DAY_NAME", nullptr, [] { return weekdayName(false, Date()); }},
    {"DAY_NAME_SHORT", nullptr, [] { return weekdayName(true, Date()); }},
    {"D0101_ID", "GloD0101_ID", nullptr},
    {"MAIN_ID", "GloMain_ID", nullptr},
    {"MAIN_SID", "GloMain_SID", nullptr},
    {"MAIN_IDENT", "GloMain_IDENT", nullptr},
    {"MAIN_TABLE", "GloMain_Table", nullptr},
    {"MAIN_ALIAS", "GloMain_Alias", nullptr},
    {"OWN", "GloOwner", nullptr},
    {"SSID", "GloSSID", nullptr},
    {"SGUID", "GloSGUID", nullptr},
    {"ORA_TBS_KAVOR_TMP", "GloORA_TBS_KAVOR_TMP", nullptr},
    {"Y", nullptr, [] { return yearDigits(1); }},
    {"YY", nullptr, [] { return yearDigits(2); }},
    {"YYYY", nullptr, [] { return yearDigits(4); }},
    {"J", nullptr, [] { return yearDigits(1); }},
    {"JJ", nullptr, [] { return yearDigits(2); }},
    {"JJJJ", nullptr, [] { return yearDigits(4); }},
    {"MM", nullptr, [] { return QStringLiteral("%1").arg(monthOfDate(), 2, 10, QLatin1Char('0')); }},
    {"GKZ2", "GloGKZ2", nullptr},
    {"GKZ5", "GloGKZ5", nullptr},
    {"GKZ45", "GloGKZ45", nullptr},
    {"GloHelpPath", "GloHelpPath", nullptr},
    {"GloUserPath", "GloUserPath", nullptr},
    {"GloProtPath", "GloProtPath", nullptr},
    {"GloFilePath", "GloFilePath", nullptr},
    {"GloTempPath", "GloTempPath", nullptr},
    {"GloRepPath", "GloRepPath", nullptr},
    {"GloImpPath", "GloImpPath", nullptr},
    {"GloPlugPath", "GloPlugPath", nullptr},
    {"GloAppPath", "GloAppPath", nullptr},
    {"GloHitPath", "GloHitPath", nullptr},
    {"GloHitOutputPath", "GloHitOutputPath", nullptr},
    {"GloHitTemplatePath", "GloHitTemplatePath", nullptr},
    {"GloUserRoles", "GloUserRoles", nullptr},
    {"KFZ", "GloKfz", nullptr},
    {"GKZ2_KZ", "GloGKZ2_KZ", nullptr},
    {"USER_KZ", nullptr, [] { return escapedParam("GloD010200_KZ"); }},
    {"USER_NR", nullptr, [] { return escapedParam("GloD010200_CODE"); }},
    {"STAAT", nullptr, [] { return escapedParam("GloStaat"); }},
    {"STAAT_BEZ", "GloStaat_Bez", nullptr},
    {"GloLastTransRepliDate", "GloLastTransRepliDate", nullptr},
    {"GloUserActiveRoleName", "GloUserActiveRoleName", nullptr},
};

// The one token that is matched with its letter case.
bool matchesCase(const FixedToken &token) { return qstrcmp(token.name, "STAAT") == 0; }

}  // namespace

void replaceFixedTokens(QString &text) {
  // A text without "::" holds no token and returns at once, before any value is read.
  if (!text.contains(QStringLiteral("::"))) return;
  for (const FixedToken &token : kFixedTokens) {
    // The surrounding colons keep ::Y:: from matching inside ::YY:: or ::YYYY::, and ::STAAT::
    // from matching inside ::STAAT_BEZ::.
    const QString marked = QStringLiteral("::") + QLatin1String(token.name) + QStringLiteral("::");
    // Every name except STAAT is matched ignoring case, so ::glomandant:: is replaced like
    // ::GloMandant::, while ::staat:: is left for later steps.
    const bool ignoreCase = !matchesCase(token);
    if (!text.contains(marked, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)) continue;
    // Values are read only for tokens that occur: some read the clock or rights.
    const QString value = token.param ? gloParamStr(QLatin1String(token.param)) : token.value();
    // The value is inserted as read. A value holding a later token of the table is expanded when
    // that token's step runs, while one holding an earlier token stays as it is.
    text = strReplace(text, marked, value, ignoreCase, true);
  }
}
