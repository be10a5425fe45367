// Copying the values of the filter dialog's controls into the criteria.
#include "forms/filter_connection.h"

#include "forms/filter_dynamic_controls.h"
#include "forms/filter_model.h"
#include "foundation/date_parsing.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"

namespace {

// The separator handed to every SetValues call here, so each value list a string criterion
// receives is read as a ";"-separated list.
const QString kSemi = QStringLiteral(";");

// A date from a date value or a "dd.mm.yyyy" text; 0 for anything else.
TDateTime dateOf(const Variant &value) {
  // A date value is taken as its day number directly; any other non-text value or blank text
  // yields 0, which DateFrom and DateTo then hold as the unset bound.
  if (value.VarType() == varDate) return TDateTime(value.ToDouble());
  if (!value.IsText() || value.ToString().trimmed().isEmpty()) return 0;
  const TDateTime date = strToDateDE(value.ToString().trimmed());
  // A parse result of 0 or below is returned as 0, the same value a blank entry gives.
  return date > 0 ? date : TDateTime(0);
}

void copyCase(TCaseFilterCriteria &c, const TDynamicControl &control) {
  Variant value;
  control.GetProperty(QStringLiteral("value"), value);
  // An ordinal value is the item index itself and goes to SelectItem unchanged, negative values
  // included (a plain radio button reads -2 when unchecked).
  if (value.IsOrdinal()) {
    c.SelectItem(value.ToInt());
    return;
  }
  bool ok = false;
  // Text counts only when it is an integer after trimming: " 3 " selects item 3, while "abc" or an
  // empty text selects -1.
  const int index = value.ToString().trimmed().toInt(&ok);
  c.SelectItem(ok ? index : -1);
}

// Sub-criteria of a lookup edit with several keys, one per key.
void fillSubFilter(TStringFilterCriteria &c, const QString &value, const TMatchEditState &match) {
  // Sub-criteria of an earlier change are dropped first, so an empty value leaves no sub-filter at
  // all.
  c.SubFilter->Clear();
  TStringList keys;
  if (!value.isEmpty()) strToList(&keys, value, match.MultiSelResultSeparator, true, true);
  for (int i = 0; i < keys.Count(); ++i) {
    // Each sub-criterion copies the parent's name, field, table and prefix and takes the multi
    // template as its SQL, so it differs only in its key and values.
    auto *sub = new TStringFilterCriteria(c.Name, c.Fieldname, c.Tablename);
    sub->Sql = match.MultiTemplate;
    sub->Prefix = c.Prefix;
    sub->Value = keys[i];
    // Without a match spec the key itself is the value list; with one, the looked-up result fields
    // become the values, and a key that matches nothing gives an empty list.
    const QString fields = match.MatchSpec.isEmpty() ? keys[i] : matchSpecLookup(match.Server, match.MatchSpec, keys[i]);
    sub->SetValues(fields, kSemi);
    c.SubFilter->Add(sub);
  }
}

void copyString(TStringFilterCriteria &c, const TDynamicControl &control) {
  Variant value;
  control.GetProperty(QStringLiteral("value"), value);
  // Only a text value is copied; any other kind leaves Value, the values and DisplayText as they
  // were, though a "values" property below can still overwrite the first two.
  if (value.IsText()) {
    const QString text = value.ToString();
    const TMatchEditState *match = control.MatchState();
    if (match) {
      // For a lookup edit the criterion learns whether the text came from the lookup; the branches
      // below differ only in where Value and the value list come from.
      c.UseMatchSql = match->Matched;
      if (!match->MultiTemplate.isEmpty()) {
        fillSubFilter(c, text, *match);
      } else if (match->Matched) {
        // A matched text is a ";"-list: token 1 (getTokenSemi) becomes Value and the whole text
        // the value list.
        c.Value = getTokenSemi(text, 1);
        c.SetValues(text, kSemi);
      } else {
        // An unmatched lookup uses the text shown in the edit instead of the "value" property.
        c.Value = match->Text;
        c.SetValues(match->Text, kSemi);
      }
      c.DisplayText = match->Text;
    } else {
      c.Value = text;
      c.SetValues(text, kSemi);
      c.DisplayText = text;
    }
  }
  // Applied last, a non-empty "values" property overrides the Value and value list set above,
  // whatever the value kind was.
  const QString values = control.PropertyText(QStringLiteral("values"));
  if (!values.isEmpty()) {
    c.Value = getTokenSemi(values, 1);
    c.SetValues(values, kSemi);
  }
}

}  // namespace

int TFilterConnection::Link(TFilterCriteria *criterion, TDynamicControl *control) {
  // A null on either side adds nothing, so every stored link has both pointers set.
  if (!criterion || !control) return -1;
  auto link = std::make_unique<TFilterControlLink>();
  link->Criterion = criterion;
  link->Control = control;
  Links.push_back(std::move(link));
  return static_cast<int>(Links.size()) - 1;
}

TFilterControlLink *TFilterConnection::FindLink(const TDynamicControl *control) const {
  // A linear search in link order; if a control was linked twice, only its first link is ever
  // updated.
  for (const auto &link : Links)
    if (link->Control == control) return link.get();
  return nullptr;
}

void TFilterConnection::ControlChanged(TDynamicControl *sender) {
  TFilterControlLink *link = sender ? FindLink(sender) : nullptr;
  if (!link) return;
  TFilterCriteria *c = link->Criterion;
  // Visibility is copied for every criterion kind, before its values.
  c->Visible = sender->Visible();
  // The first kind that matches wins; a criterion of none of these kinds gets only its visibility.
  if (auto *caseCriterion = dynamic_cast<TCaseFilterCriteria *>(c)) {
    copyCase(*caseCriterion, *sender);
  } else if (auto *date = dynamic_cast<TDateFilterCriteria *>(c)) {
    Variant value;
    sender->GetProperty(QStringLiteral("datefrom"), value);
    // Each bound goes through dateOf, so an unset or unreadable bound becomes 0.
    date->DateFrom = dateOf(value);
    sender->GetProperty(QStringLiteral("dateto"), value);
    date->DateTo = dateOf(value);
  } else if (auto *text = dynamic_cast<TStringFilterCriteria *>(c)) {
    copyString(*text, *sender);
  } else if (auto *compare = dynamic_cast<TCompareFilterCriteria *>(c)) {
    Variant value, op;
    sender->GetProperty(QStringLiteral("value"), value);
    sender->GetProperty(QStringLiteral("compareoperator"), op);
    // Value and operator are copied only together, when both are text; otherwise the criterion
    // keeps its previous pair.
    if (value.IsText() && op.IsText()) {
      compare->Value = value.ToString();
      compare->Operator = op.ToString();
    }
  }
}
