// The filter model and its four kinds of criterion. Divisions: shared
// helpers, case criterion, date criterion, string criterion, compare
// criterion, the model.
#include "forms/filter_model.h"

#include "forms/filter_sql_literals.h"
#include "foundation/date_routines.h"
#include "foundation/macro_language.h"
#include "foundation/sql_params.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"

namespace {

// Line break that GetWhereText puts around each condition and strips from the end of each
// condition before framing it.
const QString kCrLf = QStringLiteral("\r\n");
// Lower bound written when DateFrom is not a valid date, both in SQL and in the parameter lines,
// so a range with only an upper bound still gets two bounds.
const QString kOpenDate = QStringLiteral("31.12.1920");
// Upper bound written when DateTo is not a valid date, so a range with only a lower bound stays
// open upwards.
const QString kEndDate = QStringLiteral("01.01.9999");

// Works on a copy and ignores case, so a template may spell a placeholder as "::value::" or
// "::VALUE::"; every occurrence is replaced.
QString replaceNoCase(const QString &text, const QString &find, const QString &value) {
  return QString(text).replace(find, value, Qt::CaseInsensitive);
}

// validDate answers an int; any nonzero result counts as a valid date here.
bool isValidDate(TDateTime date) { return validDate(date) != 0; }

// "?" stands for one character, "#" and "*" for any number.
QString withWildcards(QString value) {
  // Applied character by character, so "A*B?#" becomes "A%B_%"; the result uses SQL LIKE
  // wildcards.
  return value.replace(QLatin1Char('?'), QLatin1Char('_')).replace(QLatin1Char('#'), QLatin1Char('%')).replace(
      QLatin1Char('*'), QLatin1Char('%'));
}

// The operators a compare criterion writes into SQL.
bool isCompareOperator(const QString &op) {
  // Exact, case-sensitive match against the six entries, so spellings such as "=>" or "!=" are not
  // recognised.
  static const QStringList known = {QStringLiteral("="),  QStringLiteral(">"), QStringLiteral(">="),
                                    QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral("<>")};
  return known.contains(op);
}

}  // namespace

// Example: "KUNDEN.name" with "." gives "name"; "a." gives an empty string; an empty separator
// returns the whole text.
QString strAfterLast(const QString &text, const QString &separator) {
  const int p = separator.isEmpty() ? -1 : text.lastIndexOf(separator);
  return p < 0 ? text : text.mid(p + separator.size());
}

// --- Shared ------------------------------------------------------------------------------------

TFilterCriteria::TFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename)
    : Fieldname(fieldname), Tablename(tablename), Name(name) {}

// A fresh TSqlLiterals is used because marks can only be resolved by the object that made them;
// the virtual overload fills it and Resolve turns the marks into quoted literals before returning.
QString TFilterCriteria::GetSqlText() {
  TSqlLiterals literals;
  return literals.Resolve(GetSqlText(literals));
}

// Default for criteria whose values come from the definition (the case criterion): literals are
// ignored and the lines carry the values as they stand.
void TFilterCriteria::AddSqlParamLines(TStringList *lines, TSqlLiterals &) { AddParamLines(lines); }

// Example: Tablename "t" and Fieldname "bez" give "t.bez"; with no Tablename, just "bez".
QString TFilterCriteria::column() const {
  return Tablename.isEmpty() ? Fieldname : Tablename + QLatin1Char('.') + Fieldname;
}

// Example: key "x.VALUE", value "5", prefix "P" gives "x.VALUE=5", "P.x.VALUE=5", "#x.VALUE=5",
// "#P.x.VALUE=5"; an empty value gives only the first two, so a "::#…::" reference stays unfilled.
void TFilterCriteria::addLines(TStringList *lines, const QString &key, const QString &value, const QString &prefix) {
  const QString prefixed = prefix + QLatin1Char('.') + key;
  lines->Add(key + QLatin1Char('=') + value);
  if (!prefix.isEmpty()) lines->Add(prefixed + QLatin1Char('=') + value);
  if (value.isEmpty()) return;
  lines->Add(QLatin1Char('#') + key + QLatin1Char('=') + value);
  if (!prefix.isEmpty()) lines->Add(QLatin1Char('#') + prefixed + QLatin1Char('=') + value);
}

// --- Case criterion ----------------------------------------------------------------------------

TCaseFilterCriteria::TCaseFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename,
                                         bool acceptEmpty, bool oneOf)
    : TFilterCriteria(name, fieldname, tablename), OneOf(oneOf), acceptEmpty_(acceptEmpty) {}

// Items own their entries; the returned index is the item's position and is the value SelectItem
// and ItemIndex refer to.
int TCaseFilterCriteria::AddItem(const QString &name, const QString &value, const QString &sql,
                                 const QString &description) {
  if (!acceptEmpty_ && value.isEmpty() && sql.isEmpty()) return -1;
  auto item = std::make_unique<TCaseInfoItem>();
  item->Name = name;
  item->Value = value;
  item->Sql = sql;
  item->Description = description;
  Items.push_back(std::move(item));
  return static_cast<int>(Items.size()) - 1;
}

// -1 means no item is chosen; GetSqlText then contributes nothing.
bool TCaseFilterCriteria::SelectItem(int index) {
  if (index < -1 || index >= static_cast<int>(Items.size())) return false;
  ItemIndex = index;
  return true;
}

// The alternatives and their values come from the definition, not from
// typed input, so they are written as they stand.
QString TCaseFilterCriteria::GetSqlText(TSqlLiterals &) {
  // No item chosen (ItemIndex -1 or out of range) means no condition.
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return {};
  const TCaseInfoItem &item = *Items[ItemIndex];
  // The item's own SQL wins over the field; both placeholders get the item's Value, e.g. "t.aktiv
  // = ::VALUE::" with Value "1" gives "t.aktiv = 1". An empty Value removes the placeholders.
  if (!item.Sql.isEmpty())
    return replaceNoCase(replaceNoCase(item.Sql, QStringLiteral("::PAR::"), item.Value), QStringLiteral("::VALUE::"),
                         item.Value);
  // Without item SQL, both a field and a value are needed; the value is written unquoted.
  if (Fieldname.isEmpty() || item.Value.isEmpty()) return {};
  return column() + QLatin1Char('=') + item.Value;
}

void TCaseFilterCriteria::AddParamLines(TStringList *lines) {
  if (!lines) return;
  // Same range test as GetSqlText; lines for an unchosen state differ by mode below.
  const bool chosen = ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size());
  // OneOf: keys come from the chosen item's Name, and an empty item value is offered as "1" so the
  // "#" forms are always filled. Nothing is written when no item is chosen.
  if (OneOf) {
    if (!chosen) return;
    const TCaseInfoItem &item = *Items[ItemIndex];
    const QString key = item.Name + QStringLiteral(".VALUE=");
    const QString value = item.Value.isEmpty() ? QStringLiteral("1") : item.Value;
    lines->Add(key + value);
    lines->Add(QLatin1Char('#') + key + value);
    lines->Add(Prefix + QLatin1Char('.') + key + value);
    lines->Add(QLatin1Char('#') + Prefix + QLatin1Char('.') + key + value);
    return;
  }
  // Two-state mode: Name.VALUE carries the chosen item's value, or NullValue when none is chosen.
  addLines(lines, Name + QStringLiteral(".VALUE"), chosen ? Items[ItemIndex]->Value : NullValue, Prefix);
  QString suffix, value;
  // Extra "#"-only lines: VALUE_N for no choice (with NullValue), VALUE_0 or VALUE_1 for the first
  // two items; index 2 and above leaves value empty and adds nothing. Example: index 1 with value
  // "J" gives "#Name.VALUE_1=J".
  if (ItemIndex == -1) {
    suffix = QStringLiteral(".VALUE_N"), value = NullValue;
  } else if (chosen && ItemIndex <= 1) {
    suffix = QStringLiteral(".VALUE_") + QString::number(ItemIndex), value = Items[ItemIndex]->Value;
  }
  // An empty value adds no "#" line, keeping the rule that "#" forms exist only for non-empty
  // values.
  if (value.isEmpty()) return;
  lines->Add(QLatin1Char('#') + Name + suffix + QLatin1Char('=') + value);
  if (!Prefix.isEmpty()) lines->Add(QLatin1Char('#') + Prefix + QLatin1Char('.') + Name + suffix + QLatin1Char('=') + value);
}

QString TCaseFilterCriteria::GetDescription() {
  if (!Visible) return {};
  // OneOf: the caption with the chosen item's own description.
  if (OneOf) {
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return {};
    return Caption + QLatin1Char(';') + Items[ItemIndex]->Description;
  }
  // Two-state mode: index 1 shows Description; index 0 shows it negated only when InitialState is
  // -1; any other state shows nothing.
  if (Description.isEmpty()) return {};
  if (ItemIndex == 1) return Caption + QLatin1Char(';') + Description;
  if (ItemIndex == 0 && InitialState == -1) return Caption + QStringLiteral(";NICHT ") + Description;
  return {};
}

// --- Date criterion ----------------------------------------------------------------------------

QString TDateFilterCriteria::fromText() const { return isValidDate(DateFrom) ? dateToStr(DateFrom) : kOpenDate; }

// Adds one whole day to DateTo before formatting, so the "<" bound in SQL still takes in the whole
// of DateTo's day.
QString TDateFilterCriteria::toText() const {
  return isValidDate(DateTo) ? dateToStr(TDateTime(double(DateTo) + 1)) : kEndDate;
}

QString TDateFilterCriteria::GetSqlText(TSqlLiterals &) {
  // No valid bound means no condition; one missing bound is filled by kOpenDate or kEndDate.
  if (!isValidDate(DateFrom) && !isValidDate(DateTo)) return {};
  const QString from = fromText(), to = toText();
  // The dates go into the template as plain text, not as marked literals.
  if (!Sql.isEmpty())
    return replaceNoCase(replaceNoCase(Sql, QStringLiteral("::DATEFROM::"), from), QStringLiteral("::DATETO::"), to);
  if (Fieldname.isEmpty()) return {};
  const QString a = column();
  // SingleDate compares only with the lower bound; DateTo is ignored.
  if (SingleDate) return QStringLiteral(" ( ") + a + QStringLiteral(" = '") + from + QStringLiteral("' ) ");
  // Half-open range: from inclusive, the day after DateTo exclusive.
  return QStringLiteral(" ( ") + a + QStringLiteral(" >= '") + from + QStringLiteral("' ) AND ( ") + a +
         QStringLiteral(" < '") + to + QStringLiteral("' ) ");
}

// Keys are shortName() plus "_VON.VALUE" and "_BIS.VALUE". When only one bound is valid the other
// gets its open value, so both "#" forms fill together; with neither valid both stay empty.
void TDateFilterCriteria::AddParamLines(TStringList *lines) {
  if (!lines) return;
  QString from = isValidDate(DateFrom) ? fromText() : QString();
  QString to = isValidDate(DateTo) ? toText() : QString();
  if (from.isEmpty() && !to.isEmpty()) from = kOpenDate;
  if (to.isEmpty() && !from.isEmpty()) to = kEndDate;
  addLines(lines, shortName() + QStringLiteral("_VON.VALUE"), from, Prefix);
  addLines(lines, shortName() + QStringLiteral("_BIS.VALUE"), to, Prefix);
}

// Shown when DateFrom is valid, or DateTo is valid and Description is set. Unlike toText, the
// upper bound shown here is DateTo itself, not the day after.
QString TDateFilterCriteria::GetDescription() {
  if (!Visible) return {};
  if (!isValidDate(DateFrom) && !(isValidDate(DateTo) && !Description.isEmpty())) return {};
  const QString head = Caption + QLatin1Char(';') + Description + QLatin1Char(';');
  if (SingleDate) return head + fromText();
  const QString to = isValidDate(DateTo) ? dateToStr(DateTo) : kEndDate;
  return head + QStringLiteral("VON ") + fromText() + QStringLiteral(" BIS ") + to;
}

// --- String criterion --------------------------------------------------------------------------

TStringFilterCriteria::TStringFilterCriteria(const QString &name, const QString &fieldname, const QString &tablename)
    : TFilterCriteria(name, fieldname, tablename),
      SubFilter(std::make_unique<TFilterModel>(QStringLiteral("subfilter"))),
      Values(std::make_unique<TStringList>()) {
  // The sub-filter's conditions are alternatives, joined with OR in its where text.
  SubFilter->AndJoin = false;
}

TStringFilterCriteria::~TStringFilterCriteria() = default;

// Clears first, so an empty text leaves Values empty.
void TStringFilterCriteria::SetValues(const QString &text, const QString &separator) {
  Values->Clear();
  if (!text.isEmpty()) strToListOutside(*Values, text, separator, false);
}

// Public form with no literals: the lines carry the converted value as it stands.
void TStringFilterCriteria::AddParamLine(const QString &value, TStringList *lines, const QString &criterionName,
                                         const QString &lineName, const QString &prefix) {
  addLine(value, lines, criterionName, lineName, prefix, nullptr);
}

// Wildcards and upper case are applied before marking, so the literal holds the converted text.
// With sql set, the value is marked to be inserted raw. Empty values stay unmarked so "#" forms
// see them as empty.
void TStringFilterCriteria::addLine(const QString &value, TStringList *lines, const QString &criterionName,
                                    const QString &lineName, const QString &prefix, TSqlLiterals *literals,
                                    bool sql) {
  if (!lines) return;
  QString v = withWildcards(value);
  if (!CaseSensitive) v = v.toUpper();
  if (literals && !v.isEmpty()) v = sql ? literals->MarkSql(v) : literals->Mark(v);
  // Example: criterion "KUNDEN.name" with line "par1" gives key "name.par1"; an empty line name
  // gives "name".
  const QString reduced = strAfterLast(criterionName, QStringLiteral("."));
  QString key = reduced;
  if (!reduced.isEmpty() && !lineName.isEmpty())
    key = reduced + QLatin1Char('.') + lineName;
  else if (reduced.isEmpty())
    key = lineName;
  addLines(lines, key, v, prefix);
}

// Example for name "x" with Values "ab","cd": "x=…", "x.value=…", "x.par1=AB", "x.par2=CD", and
// "x.par=AB%" for a prefix match on the first value.
void TStringFilterCriteria::addAllLines(TStringList *lines, TSqlLiterals *literals) {
  if (!lines) return;
  addLine(Value, lines, Name, QString(), Prefix, literals);
  addLine(Value, lines, Name, QStringLiteral("value"), Prefix, literals);
  for (int i = 0; i < Values->Count(); ++i)
    addLine(Values->Strings(i), lines, Name, QStringLiteral("par") + QString::number(i + 1), Prefix, literals);
  if (Values->Count() > 0) addLine(Values->Strings(0) + QLatin1Char('%'), lines, Name, QStringLiteral("par"), Prefix, literals);
  // The sub-filter's where text becomes one line, inserted as raw SQL. With no values, "par1" is
  // set to "1" so templates guarded by "::#…par1::" still apply.
  if (SubFilter->Count() == 0) return;
  const QString multi = replaceLineBreaks(SubFilter->GetWhereText(), QLatin1Char(' '));
  if (multi.isEmpty()) return;
  addLine(multi, lines, Name, QStringLiteral("match_multi"), Prefix, literals, true);
  if (Values->Count() == 0) addLine(QStringLiteral("1"), lines, Name, QStringLiteral("par1"), Prefix, literals);
}

void TStringFilterCriteria::AddParamLines(TStringList *lines) { addAllLines(lines, nullptr); }

void TStringFilterCriteria::AddSqlParamLines(TStringList *lines, TSqlLiterals &literals) {
  addAllLines(lines, &literals);
}

QString TStringFilterCriteria::GetSqlText(TSqlLiterals &literals) {
  const QString &templ = UseMatchSql ? SqlMatch : Sql;
  if (!templ.isEmpty()) {
    TSqlParams params(templ, QStringLiteral("::"));
    // A template without placeholders, or nothing entered and no sub-filter, contributes nothing.
    if (params.Parse() <= 0 || (Values->Count() == 0 && SubFilter->Count() == 0)) return {};
    // Adds lines without the criterion name as well, so the template can use "::par1::", "::par::"
    // and "::value::" alongside "::name.par1::".
    TStringList local;
    addAllLines(&local, &literals);
    if (Values->Count() > 0)
      addLine(Values->Strings(0) + QLatin1Char('%'), &local, QString(), QStringLiteral("par"), QString(), &literals);
    addLine(Value, &local, QString(), QStringLiteral("value"), QString(), &literals);
    for (int i = 0; i < Values->Count(); ++i)
      addLine(Values->Strings(i), &local, QString(), QStringLiteral("par") + QString::number(i + 1), QString(),
              &literals);
    QString result;
    // Fills the template's placeholders from the local lines only; other criteria's lines are
    // filled later by the model.
    ReplaceSqlParams(templ, &local, result);
    return result;
  }
  if (Fieldname.isEmpty()) return {};
  return plainTerms(literals);
}

// One term per non-blank value; the values go in as literals.
QString TStringFilterCriteria::plainTerms(TSqlLiterals &literals) const {
  // When case is ignored, the column is wrapped for upper-casing and each value is upper-cased
  // below, so the two sides compare in the same case.
  const QString a = CaseSensitive ? column() : QStringLiteral("::upper(") + column() + QStringLiteral(")::");
  QStringList terms;
  for (int i = 0; i < Values->Count(); ++i) {
    QString v = Values->Strings(i);
    // Blank values make no term but still count for the bracketing below.
    if (v.trimmed().isEmpty()) continue;
    if (!CaseSensitive) v = v.toUpper();
    // A trailing "%" makes each value a prefix match: "ab" matches every text starting with "AB".
    if (UseLike) {
      terms.append(a + QStringLiteral(" LIKE '") + literals.Mark(withWildcards(v)) + QStringLiteral("%'"));
    } else {
      terms.append(a + QStringLiteral(" = ") + literals.Mark(v));
    }
  }
  const QString joined = terms.join(QStringLiteral(" OR "));
  // Brackets only when Values holds more than one entry, e.g. "( a LIKE 'X%' OR a LIKE 'Y%' )", so
  // the OR cannot bind with the model's AND.
  return !terms.isEmpty() && Values->Count() > 1 ? QStringLiteral("( ") + joined + QStringLiteral(" )") : joined;
}

QString TStringFilterCriteria::GetDescription() {
  // All three parts are needed; DisplayText is shown as the value.
  if (!Visible || DisplayText.trimmed().isEmpty() || Description.isEmpty()) return {};
  return Caption + QLatin1Char(';') + Description + QLatin1Char(';') + DisplayText;
}

// --- Compare criterion -------------------------------------------------------------------------

// The number is written with "." whatever the decimal separator it was
// entered with, an empty one as 0 (as the number edit shows it); an unknown
// operator contributes nothing.
QString TCompareFilterCriteria::GetSqlText(TSqlLiterals &literals) {
  // An empty Operator means nothing was entered, even when custom Sql is set; custom Sql is
  // returned without any replacement.
  if (Operator.isEmpty()) return {};
  if (!Sql.isEmpty()) return Sql;
  if (Fieldname.isEmpty() || !isCompareOperator(Operator)) return {};
  // Blank is written as 0 and "1,5" becomes "1.5". A text that does not parse goes in marked as
  // entered, which Resolve then quotes because it is not a number.
  const QString number = sqlNumberText(Value.trimmed().isEmpty() ? QStringLiteral("0") : Value);
  return QStringLiteral("( ") + column() + QLatin1Char(' ') + Operator + QLatin1Char(' ') +
         literals.Mark(number.isEmpty() ? Value : number) + QStringLiteral(" )");
}

// The operator lines appear only for a non-empty op. Their "#" forms depend on the member Value,
// not on the value passed in.
void TCompareFilterCriteria::addAll(TStringList *lines, const QString &value, const QString &op) {
  if (!lines) return;
  addLines(lines, shortName() + QStringLiteral(".VALUE"), value, Prefix);
  if (op.isEmpty()) return;
  const QString key = shortName() + QStringLiteral(".OPERATOR");
  lines->Add(key + QLatin1Char('=') + op);
  if (!Prefix.isEmpty()) lines->Add(Prefix + QLatin1Char('.') + key + QLatin1Char('=') + op);
  if (Value.isEmpty()) return;
  lines->Add(QLatin1Char('#') + key + QLatin1Char('=') + op);
  if (!Prefix.isEmpty()) lines->Add(QLatin1Char('#') + Prefix + QLatin1Char('.') + key + QLatin1Char('=') + op);
}

// Raw value and operator, for callers reading parameter lines.
void TCompareFilterCriteria::AddParamLines(TStringList *lines) { addAll(lines, Value, Operator); }

// For SQL the number is written with "." and an operator outside the six
// goes in as a literal, never as SQL text.
void TCompareFilterCriteria::AddSqlParamLines(TStringList *lines, TSqlLiterals &literals) {
  // Unlike GetSqlText, an empty Value is not turned into 0; Mark leaves it empty, so the "#" forms
  // stay unfilled.
  const QString number = sqlNumberText(Value);
  const QString op = isCompareOperator(Operator) ? Operator : literals.Mark(Operator);
  addAll(lines, literals.Mark(number.isEmpty() ? Value : number), op);
}

QString TCompareFilterCriteria::GetDescription() {
  // Requires an operator, so an untouched compare field is not described.
  if (!Visible || Operator.isEmpty() || Description.isEmpty()) return {};
  return Caption + QLatin1Char(';') + Description + QLatin1Char(';') + Operator + QLatin1Char(' ') + Value;
}

// --- Model -------------------------------------------------------------------------------------

TFilterModel::TFilterModel(const QString &name) : Name(name) {}

// Destroying the model destroys every criterion it owns.
TFilterModel::~TFilterModel() = default;

// Takes ownership of the pointer; callers must not delete it. The index is the criterion's
// position in Criteria.
int TFilterModel::Add(TFilterCriteria *criterion) {
  if (!criterion) return -1;
  Criteria.emplace_back(criterion);
  return Count() - 1;
}

void TFilterModel::Clear() { Criteria.clear(); }

// Each criterion returns early on a null list, so a null list adds nothing.
void TFilterModel::CollectParams(TStringList *lines) {
  for (auto &criterion : Criteria) criterion->AddParamLines(lines);
}

// The parameter lines of every criterion go into one list with one shared TSqlLiterals, so any
// condition may use any criterion's parameters and every mark stays resolvable.
QString TFilterModel::GetWhereText() {
  TSqlLiterals literals;
  TStringList lines;
  for (auto &criterion : Criteria) criterion->AddSqlParamLines(&lines, literals);
  QString where;
  for (auto &criterion : Criteria) {
    QString text;
    // Order matters: placeholders first, then lines still holding "::#" (unfilled optional parts)
    // are dropped, then macros expand, and marks are resolved last so neither step sees typed
    // values.
    ReplaceSqlParams(criterion->GetSqlText(literals), &lines, text);
    deleteLinesContaining(text, QStringLiteral("::#"), QString());
    replaceGloVars(text, text);
    text = literals.Resolve(text);
    while (text.endsWith(kCrLf)) text.chop(2);
    if (text.trimmed().isEmpty()) continue;
    // The first contributing condition gets no joiner, so skipped criteria leave no dangling AND
    // or OR.
    if (!where.isEmpty()) where += AndJoin ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    where += QLatin1Char('(') + kCrLf + text + kCrLf + QLatin1Char(')');
  }
  // Example with conditions A and B and AndJoin: "(" CRLF "(" CRLF A CRLF ") AND (" CRLF B CRLF
  // ")" CRLF ")".
  return where.isEmpty() ? where : QLatin1Char('(') + kCrLf + where + kCrLf + QLatin1Char(')');
}

// Same filling as GetWhereText, but on one caller template and without dropping "::#" lines.
QString TFilterModel::ExpandFilterTemplate(const QString &filterTemplate) {
  TSqlLiterals literals;
  TStringList lines;
  for (auto &criterion : Criteria) criterion->AddSqlParamLines(&lines, literals);
  QString text;
  ReplaceSqlParams(filterTemplate, &lines, text);
  replaceGloVars(text, text);
  return literals.Resolve(text);
}

bool TFilterModel::GetDescription(TStringList *lines) {
  if (!lines) return false;
  QStringList entries;
  for (auto &criterion : Criteria) {
    const QString entry = criterion->GetDescription();
    if (!entry.isEmpty()) entries.append(entry);
  }
  QStringList seen;
  for (int i = 0; i < entries.size(); ++i) {
    // Each caption is handled once, case-insensitively: at its first entry, that entry and every
    // later entry with the same caption are written together.
    const QString caption = entries[i].section(QLatin1Char(';'), 0, 0);
    if (seen.contains(caption, Qt::CaseInsensitive)) continue;
    seen.append(caption);
    bool first = true;
    for (int j = i; j < entries.size(); ++j) {
      const QStringList tokens = entries[j].split(QLatin1Char(';'));
      if (tokens[0].compare(caption, Qt::CaseInsensitive) != 0) continue;
      // An entry whose second part is "." adds no line.
      if (tokens.value(1) == QLatin1String(".")) continue;
      // Only the group's first line shows the caption; later lines get as many spaces, so the " :
      // " columns line up.
      const QString head = first ? caption : QString(caption.size(), QLatin1Char(' '));
      first = false;
      QString line = head.isEmpty() ? QString() : head + QStringLiteral(" : ");
      line += tokens.value(1);
      // The value part is added only when the entry has exactly three parts.
      if (tokens.size() == 3) line += QStringLiteral(" : ") + tokens[2];
      lines->Add(line);
    }
  }
  return true;
}
