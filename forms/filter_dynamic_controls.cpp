// Dynamic controls without widgets, their list and the property rules.
#include "forms/filter_dynamic_controls.h"

#include "data/db_utils.h"
#include "data/default_connection.h"
#include "foundation/macro_language.h"
#include "foundation/sql_params.h"
#include "foundation/token_routines.h"

namespace {

// Trailing line ends of this form are chopped from expanded texts, one pair at a time.
const QString kCrLf = QStringLiteral("\r\n");

// The text split at op, trimmed: the first and the second part.
QString partAfter(const QString &text, const QString &op) {
  // Only the text between the first op and the next one is returned, trimmed: partAfter("a>=5>=7",
  // ">=") gives "5", and a text without op gives an empty string.
  const int p = text.indexOf(op);
  if (p < 0) return {};
  const QString rest = text.mid(p + op.size());
  const int next = rest.indexOf(op);
  return (next < 0 ? rest : rest.left(next)).trimmed();
}

}  // namespace

QString expandStoredFilterText(const QString &text) {
  // Texts without "::" or "<:" are returned untouched, skipping both the expansion and the
  // line-end trimming.
  if (!text.contains(QStringLiteral("::")) && !text.contains(QStringLiteral("<:"))) return text;
  QString copy = text, result;
  strReplaceGloVar(copy, false, nullptr, false, true, false, result);
  while (result.endsWith(kCrLf)) result.chop(2);
  return result;
}

QString matchSpecLookup(TnmqCustomConnection *server, const QString &spec, const QString &key) {
  // "t;10;code;bez;name" gives table t, skz 10, key field code and result fields "bez;name";
  // everything from the fourth part on is rejoined, so several result fields pass through as one
  // ";"-list.
  const QStringList parts = spec.split(QLatin1Char(';'));
  if (parts.size() < 4 || key.trimmed().isEmpty()) return {};
  const QString table = parts[0].trimmed(), skz = parts[1].trimmed(), keyField = parts[2].trimmed();
  const QString results = parts.mid(3).join(QLatin1Char(';'));
  return dbLookup(server ? server : DefaultConnection(), table, skz, key, keyField, results, QStringLiteral(";"));
}

QString filterEditMask(const QString &editmask, const QString &editmaskMatchd, TnmqCustomConnection *server) {
  // With editmaskMatchd set, editmask is the lookup key, not the mask; a key that matches nothing
  // yields an empty mask, which then becomes ";1;.".
  QString mask = editmaskMatchd.isEmpty() ? editmask : matchSpecLookup(server, editmaskMatchd, editmask);
  if (!mask.contains(QLatin1Char(';'))) mask += QStringLiteral(";1;.");
  return expandStoredFilterText(mask);
}

// --- Rules -------------------------------------------------------------------------------------

namespace {

// A number written with a decimal point or comma; ok false for any other text.
double conditionNumber(const QString &text, bool &ok) {
  // Works on a copy: " 3,5 " gives 3.5, while "1.000,5" becomes "1.000.5" and is not a number.
  return QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
}

// Negative, 0 or positive as value is below, equal to or above operand:
// as numbers when both are numbers ("10" is above "9"), else as texts,
// ordinal for the order and ignoring letter case for equality.
int compareCondition(const QString &value, const QString &operand, bool ordered) {
  bool valueIsNumber = false, operandIsNumber = false;
  const double a = conditionNumber(value, valueIsNumber), b = conditionNumber(operand, operandIsNumber);
  // Both sides must parse: "10" against "9" compares as numbers (10 above 9), but "10" against "x"
  // falls back to text order.
  if (valueIsNumber && operandIsNumber) return a < b ? -1 : a > b ? 1 : 0;
  return ordered ? value.compare(operand) : value.compare(operand, Qt::CaseInsensitive);
}

}  // namespace

bool TPropertyModifier::ConditionHolds() const {
  // An empty condition lets every rule fire.
  if (Condition.isEmpty()) return true;
  // Two-character operators first, so that "<=5" is not read as "<" "=5".
  static const char *const kOps[] = {"!=", "<>", ">=", "<=", ">", "<", "="};
  QString op = QStringLiteral("=");
  // The first operator of the list found anywhere in the condition is used, and the text before it
  // is never read: the left side is always the Owner's value. A condition with no operator keeps
  // "=" with an empty operand, so it holds only while the value is empty.
  for (const char *candidate : kOps)
    if (Condition.contains(QLatin1String(candidate))) {
      op = QLatin1String(candidate);
      break;
    }
  QString operand = partAfter(Condition, op);
  // An operand that names a control is replaced by that control's property text; one that names
  // none stays literal text.
  if (Form) Form->ResolveReference(operand, operand);
  const QString value = Owner ? Owner->PropertyText(QStringLiteral("value")) : QString();
  // Value "ABC" against "=abc" holds, since equality ignores case, but against ">abc" it fails,
  // since "ABC" orders below "abc".
  const bool ordered = op != QLatin1String("=") && op != QLatin1String("!=") && op != QLatin1String("<>");
  const int order = compareCondition(value, operand, ordered);
  if (op == QLatin1String("!=") || op == QLatin1String("<>")) return order != 0;
  if (op == QLatin1String(">=")) return order >= 0;
  if (op == QLatin1String("<=")) return order <= 0;
  if (op == QLatin1String(">")) return order > 0;
  if (op == QLatin1String("<")) return order < 0;
  return order == 0;
}

void TPropertyModifier::Evaluate() {
  // Without a form, or when the condition fails, the rule stops before its target is resolved.
  if (!Form || !ConditionHolds()) return;
  QString property;
  // Token 1 of RuleText at "=" names the target; token 2 below is the value.
  TDynamicControl *target = Form->ResolveTarget(getToken(RuleText, QStringLiteral("="), 1), property);
  if (!target) return;
  QString value = getToken(RuleText, QStringLiteral("="), 2);
  // A referenced property may hold typed text: it was expanded once as it
  // was read and is not expanded again.
  if (!Form->ResolveReference(value, value)) value = expandStoredFilterText(value);
  // A value that parses as exactly one "::" parameter is replaced by a token of the Owner's
  // "values": the name's second "."-part when it has one, and its characters 3 to 5 as the token
  // number, so "FLD002" picks token 2.
  TSqlParams params(value, QStringLiteral("::"));
  if (params.Parse() == 1) {
    QString name = params.Name(0);
    if (name.contains(QLatin1Char('.'))) name = name.section(QLatin1Char('.'), 1, 1);
    const int field = name.mid(3, 3).toInt();
    const QString values = Owner ? Owner->PropertyText(QStringLiteral("values")) : QString();
    value = getTokenSemi(values, field);
  }
  // The target's OnChange is called directly, even while the target's EventsEnabled is off.
  target->SetProperty(property, Variant(value));
  if (target->OnChange) target->OnChange(target);
}

// --- Controls ----------------------------------------------------------------------------------

TDynamicControl::TDynamicControl(const QString &name) : Name(name) {}

TDynamicControl::~TDynamicControl() = default;

void TDynamicControl::SetProperty(const QString &name, const Variant &value) {
  // Names are matched lower-cased, so "Visible" and "VISIBLE" set the same property.
  const QString n = name.toLower();
  // Geometry starts from the current bounds, so setting "top" keeps the size and "width" keeps the
  // position.
  QRect r = Bounds();
  if (n == QLatin1String("visible")) SetVisible(value.ToBool());
  else if (n == QLatin1String("enabled")) SetEnabled(value.ToBool());
  else if (n == QLatin1String("hint")) SetHint(value.ToString());
  else if (n == QLatin1String("top")) r.moveTop(value.ToInt()), SetBounds(r);
  else if (n == QLatin1String("left")) r.moveLeft(value.ToInt()), SetBounds(r);
  else if (n == QLatin1String("height")) r.setHeight(value.ToInt()), SetBounds(r);
  else if (n == QLatin1String("width")) r.setWidth(value.ToInt()), SetBounds(r);
  else if (n == QLatin1String("label") || n == QLatin1String("caption")) SetLabelText(value.ToString());
}

void TDynamicControl::GetProperty(const QString &name, Variant &value) const {
  // The value is reset first, so an unknown name, or a label on a kind without one, reads as empty
  // rather than keeping the caller's old value.
  value = Variant();
  const QString n = name.toLower();
  const QRect r = Bounds();
  QString text;
  if (n == QLatin1String("visible")) value = Variant(Visible());
  else if (n == QLatin1String("enabled")) value = Variant(GetEnabled());
  else if (n == QLatin1String("hint")) value = Variant(Hint());
  else if (n == QLatin1String("top")) value = Variant(r.top());
  else if (n == QLatin1String("left")) value = Variant(r.left());
  else if (n == QLatin1String("height")) value = Variant(r.height());
  else if (n == QLatin1String("width")) value = Variant(r.width());
  else if ((n == QLatin1String("label") || n == QLatin1String("caption")) && LabelText(text)) value = Variant(text);
}

QString TDynamicControl::PropertyText(const QString &name) const {
  Variant value;
  GetProperty(name, value);
  // Empty and null variants both become an empty string, the same as an empty text.
  return value.IsEmpty() || value.IsNull() ? QString() : value.ToString();
}

void TDynamicControl::AddRule(const QString &ruleText, TDynamicControlList *form, TnmqCustomConnection *server,
                              const QString &condition) {
  // The rule is owned by this control and points back to it as Owner, so its condition always
  // reads this control's value.
  auto rule = std::make_unique<TPropertyModifier>();
  rule->RuleText = ruleText;
  rule->Form = form;
  rule->Server = server;
  rule->Owner = this;
  rule->Condition = condition;
  Rules.push_back(std::move(rule));
}

void TDynamicControl::ApplyRules() {
  if (!RulesEnabled) return;
  // Rules run in the order added; setting a reported property on a plain target reports a change
  // there and so runs that target's rules in turn.
  for (auto &rule : Rules) rule->Evaluate();
}

void TDynamicControl::ReportChange(bool withRules) {
  // With events off neither OnChange nor the rules run, even when withRules is set.
  if (!EventsEnabled) return;
  if (OnChange) OnChange(this);
  if (withRules) ApplyRules();
}

// --- List --------------------------------------------------------------------------------------

int TDynamicControlList::Add(TDynamicControl *control) {
  // The list takes ownership of each non-null control; a null one is neither owned nor counted.
  if (!control) return -1;
  items_.emplace_back(control);
  return Count() - 1;
}

TDynamicControl *TDynamicControlList::FindByName(const QString &name, bool shortName) const {
  for (const auto &control : items_) {
    // With shortName, a Name without "." yields an empty short name and never matches a non-empty
    // name.
    const QString own = shortName ? control->Name.section(QLatin1Char('.'), 1, 1) : control->Name;
    if (own.compare(name, Qt::CaseInsensitive) == 0) return control.get();
  }
  return nullptr;
}

TDynamicControl *TDynamicControlList::ResolveTarget(const QString &target, QString &property) const {
  // "Def.Ctl.value" searches the full name "Def.Ctl", while "Ctl.value" searches by short name;
  // one part or more than three gives null and leaves property unchanged.
  const QStringList parts = target.trimmed().split(QLatin1Char('.'));
  if (parts.size() == 3) {
    property = parts[2];
    return FindByName(parts[0] + QLatin1Char('.') + parts[1], false);
  }
  if (parts.size() == 2) {
    property = parts[1];
    return FindByName(parts[0], true);
  }
  return nullptr;
}

bool TDynamicControlList::ResolveReference(const QString &reference, QString &value) const {
  QString property;
  const TDynamicControl *control = ResolveTarget(reference, property);
  if (!control) return false;
  // The text is expanded here, once per read.
  value = expandStoredFilterText(control->PropertyText(property));
  return true;
}

// --- Plain control -----------------------------------------------------------------------------

TPlainDynamicControl::TPlainDynamicControl(const QString &className, const QString &name)
    : TDynamicControl(name), className_(className) {}

bool TPlainDynamicControl::IsEmpty() const {
  const QString value = PropertyText(QStringLiteral("value"));
  // A check box is empty only while undetermined (-1) and a date frame only when both bounds are
  // blank (";"); an unchecked box, 0, is not empty.
  if (className_ == QLatin1String("TDynamicCheckBox")) return value == QLatin1String("-1");
  if (className_ == QLatin1String("TDynamicDateEditFrame")) return value == QLatin1String(";");
  return value.isEmpty();
}

bool dynamicValueNumber(const Variant &value, int &number) {
  // A Boolean is handled before the ordinal test, mapping true to 1 and false to 0.
  if (value.VarType() == varBoolean) {
    number = value.ToBool() ? 1 : 0;
    return true;
  }
  if (value.IsOrdinal()) {
    number = value.ToInt();
    return true;
  }
  bool ok = false;
  // Text must be an integer after trimming; "2.5" or "" fails and leaves number at 0.
  number = value.ToString().trimmed().toInt(&ok);
  return ok;
}

void TPlainDynamicControl::SetProperty(const QString &name, const Variant &value) {
  static const QStringList base = {QStringLiteral("visible"), QStringLiteral("enabled"), QStringLiteral("hint"),
                                   QStringLiteral("top"),     QStringLiteral("left"),    QStringLiteral("height"),
                                   QStringLiteral("width"),   QStringLiteral("label"),   QStringLiteral("caption")};
  static const QStringList reported = {QStringLiteral("value"), QStringLiteral("compareoperator"),
                                       QStringLiteral("datefrom"), QStringLiteral("dateto")};
  const QString n = name.toLower();
  // Base properties go straight to the base class and never report a change.
  if (base.contains(n)) return TDynamicControl::SetProperty(name, value);
  int number = 0;
  const bool numeric = dynamicValueNumber(value, number);
  const bool dateFrame = className_ == QLatin1String("TDynamicDateEditFrame");
  // The value is split at ";" into the two bounds, and "value" itself is not stored: " x ; y "
  // gives "x" and "y", and a text without ";" sets datefrom and clears dateto.
  if (n == QLatin1String("value") && dateFrame) {
    const QString text = value.ToString();
    properties_[QStringLiteral("datefrom")] = Variant(text.section(QLatin1Char(';'), 0, 0).trimmed());
    properties_[QStringLiteral("dateto")] = Variant(text.section(QLatin1Char(';'), 1, 1).trimmed());
  } else if (n == QLatin1String("value") && className_ == QLatin1String("TDynamicCheckBox"))
    properties_[n] = Variant(!numeric ? 0 : number >= 1 ? 1 : number < 0 ? -1 : 0);
  else if (n == QLatin1String("value") && className_ == QLatin1String("TDynamicRadioButton"))
    properties_[n] = Variant(numeric && number >= 0);
  else
    properties_[n] = value;
  // The change is reported, with rules, after the new value is stored, so handlers and rules read
  // the new value.
  if (reported.contains(n)) ReportChange();
}

void TPlainDynamicControl::GetProperty(const QString &name, Variant &value) const {
  TDynamicControl::GetProperty(name, value);
  // A value the base already produced is kept, so base properties are never looked up in the map.
  if (!value.IsEmpty()) return;
  const QString n = name.toLower();
  if (n == QLatin1String("value") && className_ == QLatin1String("TDynamicRadioButton"))
    value = Variant(properties_.value(n).ToBool() ? RadioIndex : -2);
  else if (n == QLatin1String("value") && className_ == QLatin1String("TDynamicDateEditFrame"))
    value = Variant(properties_.value(QStringLiteral("datefrom")).ToString() + QLatin1Char(';') +
                    properties_.value(QStringLiteral("dateto")).ToString());
  else if (n == QLatin1String("value") && className_ == QLatin1String("TDynamicCheckBox"))
    value = properties_.contains(n) ? properties_.value(n) : Variant(0);
  else
    value = properties_.value(n);
}

bool TPlainDynamicControl::LabelText(QString &text) const {
  text = label_;
  return hasLabel_;
}

void TPlainDynamicControl::SetLabelText(const QString &text) {
  label_ = text;
  hasLabel_ = true;
}

TMatchEditState &TPlainDynamicControl::Match() {
  hasMatch_ = true;
  return match_;
}

void TPlainDynamicControl::RestoreMatch(bool matched, const QString &text) {
  // Only a control made a lookup edit through Match() is changed.
  if (!hasMatch_) return;
  // A matched restore sets only Matched and keeps Text; an unmatched one replaces only Text and
  // leaves Matched as it was.
  if (matched)
    match_.Matched = true;
  else
    match_.Text = text;
}
