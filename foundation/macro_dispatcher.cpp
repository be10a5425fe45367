// The dispatcher: the setter pass, the token table with its value pass,
// the filter and look-up tokens, and get_sql with its nesting limit.
#include "foundation/macro_dispatcher.h"

#include "foundation/calendar_routines.h"
#include "foundation/context_values.h"
#include "foundation/date_routines.h"
#include "foundation/default_dialect.h"
#include "foundation/macro_language.h"
#include "foundation/macro_services.h"
#include "foundation/macro_values_only.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_search.h"
#include "foundation/sql_text_tests.h"
#include "foundation/standard_filters.h"
#include "foundation/string_routines.h"
#include "foundation/text_values.h"
#include "foundation/token_routines.h"
#include "foundation/user_params.h"

namespace {

// Line break placed inside the multi-line filter conditions built below.
const QString kCrLf = QStringLiteral("\r\n");
// Quoted date literals used as the nvl substitutes in anAbmeldungFilter. A null ab column counts
// as the high literal and a null an column as the low one.
const QString kNullDateLow = QStringLiteral("'31.12.1920'");
const QString kNullDateHigh = QStringLiteral("'01.01.9999'");
// Value given to each setter token in setterPass, so the setter's text is replaced by this mark
// and not by a computed value.
const QString kDash = QStringLiteral("--");
// A stored statement may hold get_sql again; deeper nesting stays unexpanded.
constexpr int kMaxGetSqlDepth = 5;
// Number of get_sql expansions now active in the process, shared by every dispatcher. Only
// GetSqlDepth changes it, and getSql compares it with kMaxGetSqlDepth.
int g_getSqlDepth = 0;

// Pairs a token name with the global parameter that mappedParam answers for it.
struct MappedParam {
  const char *token;
  const char *param;
};

// Must hold the same names as the mappedParam row of the token table, because a name in that row
// but missing here answers an empty value.
const MappedParam kMappedParams[] = {
    {"D0101_ID", "GloD0101_ID"},
    {"MAIN_ID", "GloMain_ID"},
    {"MAIN_SID", "GloMain_SID"},
    {"MAIN_TABLE", "GloMain_Table"},
    {"MAIN_ALIAS", "GloMain_Alias"},
    {"OWN", "GloOwner"},
    {"SSID", "GloSSID"},
    {"SGUID", "GloSGUID"},
    {"ORA_TBS_KAVOR_TMP", "GloORA_TBS_KAVOR_TMP"},
};

// Compares the whole name ignoring case, so "fom" matches FOM but "FOMX" does not.
bool isNamed(const TMacroToken &t, const char *name) {
  return t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The two setter names. Both passes and HasSideEffects use this test, because setters have no row
// in the token table.
bool isSetterName(const QString &name) {
  return name.compare(QLatin1String("set_glo_var"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("set_glo_param"), Qt::CaseInsensitive) == 0;
}

bool isSetter(const TMacroToken &t) { return isSetterName(t.name); }

// Strips one pair of enclosing single quotes: "'abc'" gives "abc". A lone "'" stays because its
// size is 1, and "'a" stays because it does not end with a quote.
QString withoutQuotePair(const QString &value) {
  if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
    return value.mid(1, value.size() - 2);
  return value;
}

// The alias as a column prefix: "t" gives "t.", and an empty alias gives no prefix, so the filter
// names the bare column.
QString dotted(const QString &alias) { return alias.isEmpty() ? QString() : alias + QLatin1Char('.'); }

// A column name read from a global parameter and trimmed. When it is blank the fallback is used,
// e.g. FB_FIELD blank gives "FB".
QString columnParam(const char *param, const char *fallback) {
  const QString column = gloParamStr(QLatin1String(param)).trimmed();
  return column.isEmpty() ? QLatin1String(fallback) : column;
}

// The arguments split at commas outside single-quoted text, each trimmed.
QStringList splitOutsideQuotes(const QString &args) {
  // Starts with one empty part so the loop can always append to last(). An empty args text
  // therefore answers a list holding one empty string.
  QStringList parts(QString{});
  bool quoted = false;
  for (const QChar c : args) {
    // A quote toggles the state and is still kept in the part. For example, "'a,b', c" splits into
    // "'a,b'" and "c".
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (c == QLatin1Char(',') && !quoted)
      parts.append(QString());
    else
      parts.last() += c;
  }
  for (QString &part : parts) part = part.trimmed();
  return parts;
}

// Scope guard for g_getSqlDepth. It raises the count for its lifetime and lowers it on every exit,
// including an exception thrown by the nested expansion. Copying is deleted so the count cannot be
// lowered twice.
class GetSqlDepth {
 public:
  GetSqlDepth() { ++g_getSqlDepth; }
  ~GetSqlDepth() { --g_getSqlDepth; }
  GetSqlDepth(const GetSqlDepth &) = delete;
  GetSqlDepth &operator=(const GetSqlDepth &) = delete;
};

}  // namespace

// Text before the first comma, trimmed. Without a comma it is the whole args text.
QString macroFirstArgument(const QString &args) { return args.section(QLatin1Char(','), 0, 0).trimmed(); }

QString macroRestAfterFirstComma(const QString &args) {
  // Everything after the first comma stays together, so "name, a, b" gives "a, b".
  const qsizetype comma = args.indexOf(QLatin1Char(','));
  return comma < 0 ? QString() : args.mid(comma + 1).trimmed();
}

QString macroTokenName(const QString &raw) {
  // For "##lookup (x)" the part before "(" is "##lookup". The loop drops both hashes, giving
  // "lookup", and the second trim removes spaces that followed the hashes, as in "# lookup".
  QString name = raw.section(QLatin1Char('('), 0, 0).trimmed();
  while (name.startsWith(QLatin1Char('#'))) name.remove(0, 1);
  return name.trimmed();
}

// text_ refers to the caller's string, which Run rewrites in place. The token list is parsed from
// it once, here, so TokenCount is usable before Run.
TMacroDispatcher::TMacroDispatcher(QString &text, const TMacroOptions &options)
    : text_(text), options_(options), params_(text, QStringLiteral("::")) {
  params_.Parse();
}

// Defined here rather than in the header because the unique_ptr member needs TMacroDataset to be a
// complete type when it deletes it.
TMacroDispatcher::~TMacroDispatcher() = default;

bool TMacroDispatcher::Run() {
  // Refused before any token is evaluated, so not even a setter has run.
  if (TMacroValuesOnly::Active()) {
    const QString fault = macroSideEffectFault(text_);
    if (!fault.isEmpty()) TMacroValuesOnly::Refuse(fault);
  }
  // The main alias is read from the text before any token is replaced. Filter tokens without an
  // alias argument fall back to it.
  getMainAlias(text_, mainAlias_);
  setterPass();
  valuePass();
  // When get_sql ended the run, nothing is replaced, so the caller's text keeps every token.
  if (ended_) return false;
  // Every empty value gets SqlParamKeepMark before replacing. This covers unknown names, skipped
  // rows and tokens refused for their options.
  for (int i = 0; i < params_.Count(); ++i)
    if (params_.Value(i).isEmpty()) params_.SetValueAt(i, SqlParamKeepMark);
  params_.Replace(&text_, QString(), text_);
  params_.Replace(&text_, QString(), text_);
  // True only if no "::" is left. A kept token, or a range token written by a filter, makes Run
  // answer false even though the rest was replaced.
  return !text_.contains(QStringLiteral("::"));
}

TMacroToken TMacroDispatcher::tokenAt(int index) const {
  // The raw text and the argument come from the parsed list. The name is derived from the raw text
  // by macroTokenName.
  const QString raw = params_.RawText(index);
  return {raw, macroTokenName(raw), params_.Argument(index)};
}

// Setters run first, whatever the options, so every get token of the same
// text reads what the text sets.
void TMacroDispatcher::setterPass() {
  for (int i = 0; i < params_.Count(); ++i) {
    const TMacroToken t = tokenAt(i);
    if (!isSetter(t)) continue;
    // For set_glo_var(name, 'a,b') the name is "name" and the value is "a,b". The rest after the
    // first comma is taken whole, then one quote pair is removed.
    const QString name = macroFirstArgument(t.args);
    const QString value = withoutQuotePair(macroRestAfterFirstComma(t.args));
    // Only set_glo_var writes a global variable. The other setter name, set_glo_param, writes a
    // global parameter.
    if (isNamed(t, "set_glo_var"))
      setGloVarStr(name, value);
    else
      setGloParamStr(name, value);
    // The setter's value is fixed here. valuePass skips setters, so this mark is what replaces the
    // setter token.
    params_.SetValueAt(i, kDash);
  }
}

void TMacroDispatcher::valuePass() {
  // Stops as soon as a handler sets ended_, so the tokens after a failing get_sql are not
  // evaluated.
  for (int i = 0; i < params_.Count() && !ended_; ++i) {
    const TMacroToken t = tokenAt(i);
    // Values are computed in list order, so a get token sees every setter of the text but nothing
    // a later token does.
    if (!isSetter(t)) params_.SetValueAt(i, evaluate(t));
  }
}

struct TMacroDispatcher::Row {
  const char *names;  // ";"-separated, compared ignoring case
  // Decides under which options evaluate tries or runs the row.
  When when;
  // Member-function pointer that evaluate calls on this dispatcher.
  QString (TMacroDispatcher::*handler)(const TMacroToken &);
};

// The first row whose names hold the token's name computes its value.
std::span<const TMacroDispatcher::Row> TMacroDispatcher::rows() {
  // Built once as a function-local static. Order matters because evaluate and HasSideEffects both
  // take the first row whose names hold the token's name.
  static const Row kRows[] = {
      {"GloMandant;GloMandantSID;GloUserSID;GloGroupSID;GloMD_D0101_ID;GloMP_D0101_ID;"
       "GloMD_D0101_SKZ;GloD010200_ID;GloD0102_ID;GloFBMenu;GloFBData;GloLand;GloLastTransRepliDate",
       When::Expand, &TMacroDispatcher::globalParam},
      {"TODAY", When::Expand, &TMacroDispatcher::today},
      {"YEAR", When::Expand, &TMacroDispatcher::year},
      {"FOM;LOM", When::Expand, &TMacroDispatcher::monthBound},
      {"D0101_ID;MAIN_ID;MAIN_SID;MAIN_TABLE;MAIN_ALIAS;OWN;SSID;SGUID;ORA_TBS_KAVOR_TMP", When::Expand,
       &TMacroDispatcher::mappedParam},
      {"FB", When::Always, &TMacroDispatcher::fbColumn},
      {"Fachb", When::Always, &TMacroDispatcher::fachbColumn},
      {"GLO_Zb_Filter", When::Always, &TMacroDispatcher::zbFilter},
      {"Deleted_Filter", When::Always, &TMacroDispatcher::deletedFilter},
      {"GLO_Md_Filter", When::Always, &TMacroDispatcher::mandantFilter},
      {"GLO_Md_Filter_List", When::Always, &TMacroDispatcher::mandantListFilter},
      {"Check_Abmeldung_Filter", When::Expand, &TMacroDispatcher::checkAbmeldungFilter},
      {"Abmeldung_Filter", When::Always, &TMacroDispatcher::abmeldungFilter},
      {"isAngemeldet_Filter", When::Always, &TMacroDispatcher::angemeldetFilter},
      {"isAbgemeldet_Filter", When::Always, &TMacroDispatcher::abgemeldetFilter},
      {"An_Abmeldung_Filter", When::Always, &TMacroDispatcher::anAbmeldungFilter},
      {"gueltig_von_bis_filter", When::Always, &TMacroDispatcher::gueltigVonBisFilter},
      {"datum_in_zeitraum", When::Always, &TMacroDispatcher::datumInZeitraum},
      {"a010106_fb", When::Always, &TMacroDispatcher::a010106Fb},
      {"get_glo_var", When::Always, &TMacroDispatcher::getGloVar},
      {"get_glo_param", When::Always, &TMacroDispatcher::getGloParam},
      {"field", When::Datasource, &TMacroDispatcher::field},
      {"exec_plugin", When::Execute, &TMacroDispatcher::execPlugin},
      {"exec_s30;exec_s17", When::Always, &TMacroDispatcher::noAction},
      {"shellopen", When::Execute, &TMacroDispatcher::shellOpen},
      {"filecopy", When::Execute, &TMacroDispatcher::fileCopy},
      {"filedelete", When::Execute, &TMacroDispatcher::fileDelete},
      {"readini", When::Execute, &TMacroDispatcher::readIniValue},
      {"writeini", When::Execute, &TMacroDispatcher::writeIniValue},
      {"wait", When::Execute, &TMacroDispatcher::wait},
      {"wait_for_file", When::Execute, &TMacroDispatcher::waitForFile},
      {"execAndWait", When::Execute, &TMacroDispatcher::execAndWait},
      {"matchd", When::Always, &TMacroDispatcher::matchd},
      {"lookup", When::Always, &TMacroDispatcher::lookup},
      {"lookup_sql", When::Always, &TMacroDispatcher::lookupSql},
      {"get_sql", When::Always, &TMacroDispatcher::getSql},
      {"upper", When::Always, &TMacroDispatcher::upper},
      {"GloUserActiveRole;GloUserRoles", When::Always, &TMacroDispatcher::globalParam},
      {"Check_GloUserRoles", When::Always, &TMacroDispatcher::checkUserRoles},
  };
  // The span covers the whole array, with its size taken from the array type.
  return kRows;
}

bool TMacroDispatcher::HasSideEffects(const QString &name) {
  // Setters count as side effects although no table row names them.
  if (isSetterName(name)) return true;
  for (const Row &row : rows())
    if (inTextList(name, QLatin1String(row.names))) return row.when == When::Execute;
  return false;
}

QString TMacroDispatcher::evaluate(const TMacroToken &t) {
  for (const Row &row : rows()) {
    // Expand and Datasource rows are skipped, not refused, when their option is off, so a later
    // row with the same name can still match.
    if (row.when == When::Expand && !options_.expandVariables) continue;
    if (row.when == When::Datasource && !options_.datasource) continue;
    if (!inTextList(t.name, QLatin1String(row.names))) continue;
    // A matched Execute row answers empty without running its handler when executeFunctions is
    // off.
    if (row.when == When::Execute && !options_.executeFunctions) return {};
    return (this->*row.handler)(t);
  }
  // An unknown name answers empty, which Run turns into the keep mark.
  return {};
}

// --- Arguments of the filter tokens -------------------------------------

QString TMacroDispatcher::argValue(const TMacroToken &t, const char *key, const QString &def) const {
  // The answer is getTextValue's return for key in the comma-separated arguments, with def as
  // default. The out-argument value is discarded.
  QString value;
  return getTextValue(t.args, QLatin1String(key), def, QStringLiteral(","), value);
}

// An alias argument wins over the main alias of the text. Both may be empty.
QString TMacroDispatcher::filterAlias(const TMacroToken &t) const { return argValue(t, "alias", mainAlias_); }

bool TMacroDispatcher::isMainAlias(const QString &alias) const {
  // An empty main alias matches nothing, so a text without one never reads FB_FIELD or
  // FACHB_FIELD.
  return !mainAlias_.isEmpty() && alias.compare(mainAlias_, Qt::CaseInsensitive) == 0;
}

// zr1 and zr2 choose their own range; any other zr counts as zr.
TMacroRange TMacroDispatcher::range(const TMacroToken &t) const {
  // zr is lowered, so ZR1 selects the same range as zr1.
  const QString zr = argValue(t, "zr", QStringLiteral("zr")).toLower();
  QString n;
  if (zr == QLatin1String("zr1")) n = QStringLiteral("1");
  if (zr == QLatin1String("zr2")) n = QStringLiteral("2");
  // zr2 gives ::ZRVON2::, ::ZRBIS2:: and ::ZRBIS2_EQ::, and the default gives ::ZRVON::, ::ZRBIS::
  // and ::ZRBIS_EQ::. These "::" tokens are written into the filter text as they are.
  return {"::ZRVON" + n + "::", "::ZRBIS" + n + "::", "::ZRBIS" + n + "_EQ::"};
}

QString TMacroDispatcher::fbQualified(const QString &alias) const {
  // Only the main alias reads its column name from FB_FIELD. Any other alias, e.g. d, gives d.FB.
  return alias + "." + (isMainAlias(alias) ? columnParam("FB_FIELD", "FB") : QStringLiteral("FB"));
}

// --- Parameters and dates -----------------------------------------------

QString TMacroDispatcher::globalParam(const TMacroToken &t) { return macroGloParam(t.name, QString()); }
QString TMacroDispatcher::today(const TMacroToken &) { return todayStr(); }
QString TMacroDispatcher::year(const TMacroToken &) { return yearText(); }

// FOM gives the first day of the month. The other name of this row, LOM, gives the last.
QString TMacroDispatcher::monthBound(const TMacroToken &t) {
  return dateToStr(isNamed(t, "FOM") ? firstDayOfMonth() : lastDayOfMonth());
}

QString TMacroDispatcher::mappedParam(const TMacroToken &t) {
  // Linear search of kMappedParams by name, ignoring case.
  for (const MappedParam &m : kMappedParams)
    if (isNamed(t, m.token)) return gloParamStr(QLatin1String(m.param));
  return {};
}

QString TMacroDispatcher::getGloVar(const TMacroToken &t) {
  // For get_glo_var(name, default) the default is the whole text after the first comma. It is
  // passed to gloVarStr and also returned when the read value is empty.
  const QString def = macroRestAfterFirstComma(t.args);
  const QString value = gloVarStr(macroFirstArgument(t.args), def);
  return value.isEmpty() ? def : value;
}

QString TMacroDispatcher::getGloParam(const TMacroToken &t) {
  const QString def = macroRestAfterFirstComma(t.args);
  // Same as getGloVar, but reads through macroGloParam.
  const QString value = macroGloParam(macroFirstArgument(t.args), def);
  return value.isEmpty() ? def : value;
}

// --- Columns and filter conditions --------------------------------------

QString TMacroDispatcher::fbColumn(const TMacroToken &t) {
  const QString alias = filterAlias(t);
  // Without any alias the bare FB is answered, and noalias is not read.
  if (alias.isEmpty()) return QStringLiteral("FB");
  const QString column = isMainAlias(alias) ? columnParam("FB_FIELD", "FB") : QStringLiteral("FB");
  // noalias=1 drops the prefix but keeps the main alias's column name, e.g. FB_FIELD set to X
  // gives X instead of m.X.
  return argValue(t, "noalias", {}) == QLatin1String("1") ? column : alias + "." + column;
}

QString TMacroDispatcher::fachbColumn(const TMacroToken &t) {
  const QString alias = filterAlias(t);
  if (alias.isEmpty()) return QStringLiteral("FACHB");
  // Same rule as fbColumn, with FACHB_FIELD and no noalias argument.
  return alias + "." + (isMainAlias(alias) ? columnParam("FACHB_FIELD", "FACHB") : QStringLiteral("FACHB"));
}

QString TMacroDispatcher::zbFilter(const TMacroToken &t) {
  const QString alias = filterAlias(t);
  QString condition;
  // Without an alias the token answers empty. Otherwise getZBFilter builds the condition from the
  // whole text; condition is only its out-argument.
  return alias.isEmpty() ? QString() : getZBFilter(text_, alias, condition);
}

QString TMacroDispatcher::deletedFilter(const TMacroToken &t) {
  // Alias t gives "(t.deleted > -2) ". Without an alias the bare column is used.
  return "(" + dotted(filterAlias(t)) + "deleted > -2) ";
}

QString TMacroDispatcher::mandantFilter(const TMacroToken &t) {
  const QString a = dotted(filterAlias(t));
  // The GloMandantSID value is inserted unquoted. Rows with mandant -1 match in addition to the
  // current one.
  return "(" + a + "mandant = -1 or " + a + "mandant = " + gloParamStr(QStringLiteral("GloMandantSID")) +
         ") ";
}

QString TMacroDispatcher::mandantListFilter(const TMacroToken &t) {
  const QString a = dotted(filterAlias(t));
  const QString list = gloParamStr(QStringLiteral("GloMD_Filter"));
  // A blank GloMD_Filter gives the mandant > -2 condition. Otherwise the parameter text follows
  // "in" directly, so it must carry its own parentheses.
  if (isEmpty(list)) return "(" + a + "mandant > -2) ";
  return "(" + a + "mandant in " + list + ") ";
}

QString TMacroDispatcher::registrationFilter(const TMacroToken &t, int mode) const {
  const QString alias = filterAlias(t);
  QString condition;
  if (alias.isEmpty()) return condition;
  // Shared by the four registration tokens. The mode goes to getAbmeldungFilter together with the
  // ab_field argument, whose default is empty.
  return getAbmeldungFilter(alias, mode, condition, argValue(t, "ab_field", {}));
}

QString TMacroDispatcher::checkAbmeldungFilter(const TMacroToken &t) {
  if (filterAlias(t).isEmpty()) return {};
  QString mode;
  // The mode is the user's stored setting, "0" by default, and strToIntSafe converts it.
  readUserParam(QStringLiteral("D0101"), QStringLiteral("Filter"),
                QStringLiteral("AbgemeldeteBetriebeAnzeigenStatus"), mode, QStringLiteral("0"));
  const QString condition = registrationFilter(t, strToIntSafe(mode));
  // An empty condition becomes (1=1), so with an alias this token never answers empty.
  return condition.isEmpty() ? QStringLiteral("(1=1)") : condition;
}

QString TMacroDispatcher::abmeldungFilter(const TMacroToken &t) {
  // The modus argument chooses the mode, "0" by default.
  return registrationFilter(t, strToIntSafe(argValue(t, "modus", QStringLiteral("0"))));
}

// Fixed modes 0 and 1 of the same filter.
QString TMacroDispatcher::angemeldetFilter(const TMacroToken &t) { return registrationFilter(t, 0); }
QString TMacroDispatcher::abgemeldetFilter(const TMacroToken &t) { return registrationFilter(t, 1); }

QString TMacroDispatcher::anAbmeldungFilter(const TMacroToken &t) {
  const QString a = filterAlias(t);
  if (a.isEmpty()) return {};
  // Aliases starting with d010101, in any case, default to the abgemeldet and angemeldet columns.
  // Other aliases default to abmeldung and anmeldung.
  const bool establishment = a.startsWith(QStringLiteral("d010101"), Qt::CaseInsensitive);
  const QString ab =
      argValue(t, "ab_field", establishment ? QStringLiteral("abgemeldet") : QStringLiteral("abmeldung"));
  const QString an =
      argValue(t, "an_field", establishment ? QStringLiteral("angemeldet") : QStringLiteral("anmeldung"));
  const TMacroRange r = range(t);
  // With the default zr, the ab column must be on or after ::ZRVON:: (null counts as the high
  // literal), or before the low literal. The an column must be before ::ZRBIS:: (null counts as
  // the low literal).
  return "  ( nvl( " + a + "." + ab + "," + kNullDateHigh + ") >= " + r.von + " or " + a + "." + ab + " < " +
         kNullDateLow + " )" + kCrLf + "  and ( nvl( " + a + "." + an + "," + kNullDateLow + ") < " + r.bis +
         " )";
}

QString TMacroDispatcher::gueltigVonBisFilter(const TMacroToken &t) {
  const QString a = filterAlias(t);
  const QString vf = argValue(t, "von_field", QStringLiteral("gueltig_von"));
  const QString bf = argValue(t, "bis_field", QStringLiteral("gueltig_bis"));
  // All three must be non-blank. They are checked after reading because a field argument can be
  // given empty.
  if (a.isEmpty() || isEmpty(vf) || isEmpty(bf)) return {};
  const TMacroRange r = range(t);
  QString condition;
  // aktiv defaults to 1. Any other value compares nvl-wrapped fields from nvlDateField, with true
  // for the von field and false for the bis field.
  if (argValue(t, "aktiv", QStringLiteral("1")) != QLatin1String("1")) {
    QString von, bis;
    condition = "(      " + nvlDateField(a, vf, true, von) + " <  " + r.bis + "  and  " +
                nvlDateField(a, bf, false, bis) + " >= " + r.von + " )";
  } else {
    // The aktiv branch also requires the bis field to be on or after the bisEq token, or the row's
    // aktiv column to be 1.
    condition = "(      " + a + "." + vf + " <  " + r.bis + kCrLf + "  and  " + a + "." + bf +
                " >= " + r.von + kCrLf + "  and (" + a + "." + bf + " >= " + r.bisEq + " or " + a +
                ".aktiv = 1  ) )";
  }
  // As the data layer adds a condition to a bare condition list.
  return condition + " and " + kCrLf + "  " + a + ".deleted = 0 ";
}

QString TMacroDispatcher::datumInZeitraum(const TMacroToken &t) {
  const QString a = filterAlias(t);
  const QString f = argValue(t, "field", QStringLiteral("datum"));
  if (a.isEmpty() || isEmpty(f)) return {};
  const TMacroRange r = range(t);
  // Half-open range: alias a with the default field gives ( a.datum >= ::ZRVON:: and a.datum <
  // ::ZRBIS:: ).
  return "( " + a + "." + f + " >= " + r.von + " and " + a + "." + f + " < " + r.bis + " )";
}

QString TMacroDispatcher::a010106Fb(const TMacroToken &t) {
  const QString a = filterAlias(t);
  if (a.isEmpty()) return {};
  const QString column = fbQualified(a);
  // The default connection's dialect chooses the form: an MS SQL scalar call, otherwise a select
  // from a table function.
  if (defaultConnectionIsMsSql()) return "dbo.GET_FB2Kurzb(" + column + ")";
  return "(SELECT * FROM TABLE(nmqUtils.Get_FB2Kurzb(" + column + ")))";
}

QString TMacroDispatcher::checkUserRoles(const TMacroToken &t) {
  const QString a = filterAlias(t);
  if (a.isEmpty()) return {};
  const QString role = gloParamStr(QStringLiteral("GloUserActiveRole"));
  // A row passes when a KVD_S5241 entry links it to the active role, or when it has no undeleted
  // entry at all. The role value is inserted unquoted.
  return "( " + kCrLf + "       EXISTS (SELECT NULL FROM KVD_S5241 WHERE REF_ID = " + a +
         ".id and s52_sid = " + role + " AND DELETED = 0) " + kCrLf + "       or " + kCrLf +
         "       NOT EXISTS( SELECT NULL FROM KVD_S5241 WHERE REF_ID = " + a + ".id AND DELETED = 0) " +
         kCrLf + "     )";
}

QString TMacroDispatcher::upper(const TMacroToken &t) {
  const QString arg = getToken(t.args, QStringLiteral(","), 1);
  // One argument is read. On MS SQL it is returned unwrapped; elsewhere it is wrapped in upper( ).
  return defaultConnectionIsMsSql() ? arg : "upper( " + arg + " )";
}

// --- Look-ups -------------------------------------------------------------

QString TMacroDispatcher::field(const TMacroToken &t) {
  const QString value =
      macroServices().asString(options_.datasource, getToken(t.args, QStringLiteral(","), 1));
  // The named field is read from the options' datasource through macroServices. An empty value
  // falls back to the next argument.
  return isEmpty(value) ? getToken(t.args, QStringLiteral(","), 2) : value;
}

QString TMacroDispatcher::matchd(const TMacroToken &t) {
  auto arg = [&](int n) { return getToken(t.args, QStringLiteral(","), n); };
  // Arguments 1 to 5 go to dbLookup with no dataset and ";" as separator. Argument 6 is the
  // default for an empty result.
  const QString value =
      macroServices().dbLookup(nullptr, arg(1), arg(2), arg(3), arg(4), arg(5), QStringLiteral(";"));
  return value.isEmpty() ? arg(6) : value;
}

QString TMacroDispatcher::lookup(const TMacroToken &t) {
  auto arg = [&](int n) { return getToken(t.args, QStringLiteral(","), n); };
  // Same argument layout as matchd, but answered by CacheLookup.
  const QString value =
      macroServices().CacheLookup(arg(1), arg(2), arg(3), arg(4), arg(5), QStringLiteral(";"));
  return value.isEmpty() ? arg(6) : value;
}

QString TMacroDispatcher::lookupSql(const TMacroToken &t) {
  // splitOutsideQuotes lets a quoted SQL text hold commas. value(2) answers an empty string when
  // there is no third part.
  const QStringList args = splitOutsideQuotes(t.args);
  const QString value = macroServices().LookupValue(args.value(0), args.value(1));
  return value.isEmpty() ? args.value(2) : value;
}

// --- get_sql -----------------------------------------------------------------

void TMacroDispatcher::endWithMessage(const QString &raw, const QString &reason) {
  // The message quotes the raw token. Setting ended_ stops valuePass and makes Run return before
  // replacing anything.
  showInfo("Fehler beim Evaluieren von ::" + raw + "::, " + reason);
  ended_ = true;
}

QString TMacroDispatcher::getSql(const TMacroToken &t) {
  // Once five get_sql expansions are active, the token is logged and answers empty, so Run keeps
  // it in the text.
  if (g_getSqlDepth >= kMaxGetSqlDepth) {
    LogInternalWarning("strReplaceGloVar : get_sql mehr als " + QString::number(kMaxGetSqlDepth) +
                       " Ebenen tief, ::" + t.raw + ":: bleibt stehen");
    return {};
  }
  // The remote dataset is created once per dispatcher and reused by every get_sql token of the
  // text. If creation fails, the token answers empty.
  if (!getSqlDataset_) getSqlDataset_ = macroServices().CreateRemoteDataset();
  if (!getSqlDataset_) return {};
  const QString statement = getSqlStatement(t);
  // getSqlStatement sets ended_ when the rows disagree or no statement is found.
  if (ended_ || statement.isEmpty()) return {};
  QString text = macroServices().ApplyDialectMarkers(statement);
  QString cleaned;
  // Comments are removed after the dialect markers are applied. Only the cleaned out-argument is
  // expanded.
  removeSqlCommentsEx(text, true, false, false, cleaned);
  // The depth is raised only now, after the statement was read, and lowered when getSql returns or
  // throws.
  GetSqlDepth nested;
  // The stored statement is a definition line: its tokens give values only.
  const bool insideValuesOnly = TMacroValuesOnly::Active();
  TMacroValuesOnly valuesOnly;
  QString result;
  try {
    // strReplaceGloVar may build another dispatcher and reach getSql again. That recursion is what
    // the depth counter limits.
    return strReplaceGloVar(cleaned, false, nullptr, false, true, false, result);
  } catch (const EMacroValuesOnly &e) {
    // Inside an enclosing values-only expansion the refusal is passed outward. Only the outermost
    // one ends the run with the message.
    if (insideValuesOnly) throw;
    endWithMessage(t.raw, e.Message());
    return {};
  }
}

// The stored statement of the token's kvd_s1710 row; ends the run with a
// message when the two rows belong to different definitions or the row is
// missing.
QString TMacroDispatcher::getSqlStatement(const TMacroToken &t) {
  // The first two arguments are the sids of a kvd_s1710 row and a kvd_s1711 row.
  const QString s1710 = getToken(t.args, QStringLiteral(","), 1);
  const QString s1711 = getToken(t.args, QStringLiteral(","), 2);
  TMacroServices &services = macroServices();
  const QString sid = QStringLiteral("sid");
  const QString s17 = QStringLiteral("s17_sid");
  const QString sep = QStringLiteral(";");
  // Each row's s17_sid is looked up. The statement is read only when both lookups answer the same
  // text.
  if (services.dbLookup(nullptr, QStringLiteral("kvd_s1710"), {}, s1710, sid, s17, sep) !=
      services.dbLookup(nullptr, QStringLiteral("kvd_s1711"), {}, s1711, sid, s17, sep)) {
    endWithMessage(t.raw, QStringLiteral("S1710 und S1711 haben unterschiedliche S17_SID."));
    return {};
  }
  // The s1710 sid is bound to :sid of the select.
  const int code =
      getSqlDataset_->data_request(QStringLiteral("select inhalt from kvd_s1710 where sid = :sid"), s1710,
                                   QStringLiteral("SQLParam get_sql"));
  // A non-zero code and an empty result end the run with the same message.
  if (code != 0 || getSqlDataset_->Eof()) {
    endWithMessage(t.raw, QStringLiteral("kein Eintrag gefunden."));
    return {};
  }
  // The inhalt column of the current row is the statement.
  return getSqlDataset_->asString(QStringLiteral("inhalt"));
}
