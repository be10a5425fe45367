// The filter definition interpreter. Divisions: reading keys, geometry and
// kinds of fields, the sheets/groups/questions/fields walk, loading a
// definition, the plain builder and the dialog height.
#include "forms/filter_interpreter.h"

#include <QRegularExpression>
#include <vector>

#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/temp_datasource.h"
#include "forms/filter_connection.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_model.h"
#include "foundation/memory_ini_parser.h"
#include "foundation/string_routines.h"
#include "foundation/message_output.h"

namespace {

// This is used as ReadText's default, so that an absent description can be told apart from a blank
// one; an explicit value of this text also ends up empty.
const QString kNoEntry = QStringLiteral("<kein Eintrag>");

// --- Reading keys ------------------------------------------------------------------------------

// One section of the definition; a missing or blank key yields its default.
class Section {
 public:
  // Only a reference to the parser is kept, so a Section must not outlive the ini it reads.
  Section(const TMemoryIniParser &ini, const QString &name) : ini_(ini), name_(name) {}
  const QString &Name() const { return name_; }
  // A value of only spaces counts as absent.
  bool Has(const QString &key) const { return !ini_.ReadString(name_, key, QString()).trimmed().isEmpty(); }
  // With continuation keys.
  QString Text(const QString &key, const QString &def = QString()) const {
    QString value;
    ini_.ReadText(name_, key, value, QString());
    // A blank value gives def, but one holding a line break is kept; for example, "  " gives def,
    // while "\n" from blank continuation lines is returned.
    return value.trimmed().isEmpty() && !value.contains(QLatin1Char('\n')) ? def : value;
  }
  // Without continuation keys.
  QString Plain(const QString &key, const QString &def = QString()) const {
    const QString value = ini_.ReadString(name_, key, QString());
    // Only the empty string gives def; "  " is returned as it is.
    return value.isEmpty() ? def : value;
  }
  int Int(const QString &key, int def) const {
    const QString value = Plain(key).trimmed();
    bool ok = false;
    // Hex needs the "0x" prefix, so "0x1F" gives 31, "31" gives 31, and "" or "abc" fail and give
    // def.
    const int n = value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? value.mid(2).toInt(&ok, 16)
                                                                              : value.toInt(&ok);
    return ok ? n : def;
  }
  // Any nonzero integer is true; text such as "yes" does not parse and gives def.
  bool Bool(const QString &key, bool def) const { return Int(key, def ? 1 : 0) != 0; }
  double Float(const QString &key, double def) const {
    const QString value = Plain(key).trimmed();
    // A blank value gives def; otherwise strToFloatSafe does the conversion.
    return value.isEmpty() ? def : strToFloatSafe(value);
  }
  TColor Color(const QString &key, TColor def) const {
    TColor color = def;
    // If the name does not resolve, def is returned rather than whatever IdentToColor left in
    // color.
    return IdentToColor(Plain(key), color) ? color : def;
  }

 private:
  const TMemoryIniParser &ini_;
  QString name_;
};

QString numberText(double value) {
  // The value gets 15 significant digits with a decimal comma: 2.5 gives "2,5" and 10 gives "10".
  return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// --- The walk over one definition --------------------------------------------------------------

// One radio set of kind-7 fields: its criterion, group and buttons so far.
struct RadioSet {
  // The criterion is shared by every kind-7 field of the group; count is the next radioIndex to
  // hand out.
  TCaseFilterCriteria *criterion;
  int group;
  int count;
};

// One Build walks one definition into the model, the connection and the form. radioSets_ lives
// only as long as the Build, so radio sets never span definitions.
class Build {
 public:
  Build(TFilterModel &model, TFilterConnection &connection, TDynamicFormBuilder &form, TnmqCustomConnection *server,
        const TMemoryIniParser &ini, const QString &name)
      : model_(model), connection_(connection), form_(form), server_(server), ini_(ini), d_(name) {}

  bool Run();

 private:
  // width sizes the question buttons; box is the parent of the group's fields.
  struct Group {
    int number;
    QString caption;
    int width;
    TDynamicControl *box;
  };

  TDynamicControl *add(TDynamicControlSpec spec);
  void link(TFilterCriteria *criterion, TDynamicControl *control);
  void buildGroup(int g, const TDynamicControl *sheetsBase, int sheetsBefore, int &nextTop);
  void buildQuestions(const Group &group, const Section &s);
  void buildField(const Group &group, const Section &s, int &line);
  TFilterCriteria *makeCriterion(const Group &group, const Section &s, int typ, TDynamicControlSpec &spec,
                                 bool &shared);
  QString startValue(const Section &s, int typ) const;
  void addRules(TDynamicControl *control, const Section &s);
  TDynamicControl *sheet(int index) const;

  TFilterModel &model_;
  TFilterConnection &connection_;
  TDynamicFormBuilder &form_;
  TnmqCustomConnection *server_;
  const TMemoryIniParser &ini_;
  QString d_;
  std::vector<RadioSet> radioSets_;
};

TDynamicControl *Build::add(TDynamicControlSpec spec) {
  // The control is appended right away, because sheet() and the property rules find controls
  // through the list.
  TDynamicControl *control = form_.CreateControl(spec);
  form_.Controls().Add(control);
  return control;
}

void Build::link(TFilterCriteria *criterion, TDynamicControl *control) {
  connection_.Link(criterion, control);
  TFilterConnection *connection = &connection_;
  // The lambda captures a pointer to the connection, so the connection must outlive the control's
  // changes.
  control->OnChange = [connection](TDynamicControl *sender) { connection->ControlChanged(sender); };
}

// This returns the index-th tab sheet in list order, counting sheets that earlier definitions left
// in the list. It returns nullptr when there are fewer sheets or index is negative.
TDynamicControl *Build::sheet(int index) const {
  int n = 0;
  const TDynamicControlList &list = form_.Controls();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i)->ClassName() == dynamicClassName(dkTabSheet) && n++ == index) return list.Items(i);
  return nullptr;
}

bool Build::Run() {
  const Section sheets(ini_, QStringLiteral("sheets"));
  const int count = sheets.Int(QStringLiteral("count"), 0);
  // Nothing is added when there is no sheet.
  if (count <= 0) return false;
  int before = 0;
  while (sheet(before)) ++before;
  for (int s = 1; s <= count; ++s) {
    TDynamicControlSpec spec;
    spec.kind = dkTabSheet;
    spec.name = d_ + QStringLiteral(".sheet") + QString::number(s);
    spec.caption = sheets.Text(QStringLiteral("sheet") + QString::number(s));
    add(spec);
  }
  const int groups = Section(ini_, QStringLiteral("groups")).Int(QStringLiteral("count"), 0);
  int nextTop = 0;
  // nextTop lets a group without a top key sit directly below the previous group.
  for (int g = 1; g <= groups; ++g) buildGroup(g, nullptr, before, nextTop);
  return true;
}

void Build::buildGroup(int g, const TDynamicControl *, int sheetsBefore, int &nextTop) {
  const Section s(ini_, QStringLiteral("group") + QString::number(g));
  const int fields = s.Int(QStringLiteral("fields"), 0);
  int top = s.Int(QStringLiteral("top"), -1);
  // -1 is the marker for "not given", so an explicit top=-1 is also chained.
  if (top == -1) top = nextTop;
  TDynamicControlSpec spec;
  spec.kind = dkGroupBox;
  spec.name = s.Plain(QStringLiteral("name"), s.Name());
  spec.caption = s.Text(QStringLiteral("caption"));
  // The default owner 0 gives index before-1: no parent when no sheets came before, otherwise the
  // last earlier sheet.
  spec.parent = sheet(s.Int(QStringLiteral("owner"), 0) - 1 + sheetsBefore);
  spec.bounds = QRect(s.Int(QStringLiteral("left"), 292), top, s.Int(QStringLiteral("width"), 290),
                      s.Int(QStringLiteral("height"), fields * 24 + 24));
  nextTop = top + spec.bounds.height();
  Group group{g, spec.caption, spec.bounds.width(), add(spec)};
  group.box->SetVisible(s.Bool(QStringLiteral("visible"), true));
  const QString kind = s.Plain(QStringLiteral("kind")).trimmed();
  if ((kind.compare(QLatin1String("questions"), Qt::CaseInsensitive) == 0 ||
       kind.compare(QLatin1String("question"), Qt::CaseInsensitive) == 0) &&
      s.Int(QStringLiteral("questions"), 0) > 0)
    buildQuestions(group, s);
  // Field rows start at y 16; buildField moves line on.
  int line = 16;
  for (int k = 1; k <= fields; ++k) {
    const QString name = QString::number(g) + QStringLiteral("field") + QString::number(k);
    // Sections are named like "2field3". A missing section is skipped without moving line.
    if (ini_.SectionExists(name)) buildField(group, Section(ini_, name), line);
  }
}

void Build::buildQuestions(const Group &group, const Section &s) {
  // All questions of the group share this one criterion, named like "group2", with one item per
  // button.
  auto *criterion = new TCaseFilterCriteria(QStringLiteral("group") + QString::number(group.number), QString(),
                                            QString(), true, true);
  criterion->Prefix = d_;
  criterion->Caption = group.caption;
  model_.Add(criterion);
  const int questions = s.Int(QStringLiteral("questions"), 0);
  const int checked = s.Int(QStringLiteral("default"), 0);
  // j runs from 0 through questions, so questions=2 reads 2question0 to 2question2 and makes three
  // buttons.
  for (int j = 0; j <= questions; ++j) {
    const Section q(ini_, QString::number(group.number) + QStringLiteral("question") + QString::number(j));
    const int index = criterion->AddItem(q.Plain(QStringLiteral("name"), q.Name()), q.Text(QStringLiteral("value"), QStringLiteral("1")),
                                         q.Text(QStringLiteral("sql")), filterFieldDescription(ini_, q.Name(), QString()));
    TDynamicControlSpec spec;
    spec.kind = dkRadioButton;
    spec.name = d_ + QLatin1Char('.') + q.Name();
    spec.parent = group.box;
    spec.caption = q.Text(QStringLiteral("caption"));
    // The item index from AddItem ties the button to its item in the criterion.
    spec.radioIndex = index;
    // Buttons are stacked 24 pixels apart from y 16 (j=2 gives y 64) and are inset 8 pixels on
    // each side of the group.
    spec.bounds = QRect(8, 16 + 24 * j, group.width - 16, 18);
    TDynamicControl *radio = add(spec);
    link(criterion, radio);
    // Only the button whose j equals "default" starts checked; the default 0 checks the first.
    if (j == checked) radio->SetProperty(QStringLiteral("value"), Variant(QStringLiteral("1")));
    radio->SetVisible(q.Bool(QStringLiteral("visible"), true));
  }
}

// --- Fields ------------------------------------------------------------------------------------

TFilterCriteria *Build::makeCriterion(const Group &group, const Section &s, int typ, TDynamicControlSpec &spec,
                                      bool &shared) {
  const bool check = typ == 1;
  // Check boxes read these keys without continuation lines; all other kinds use Text.
  const QString name = check ? s.Plain(QStringLiteral("name"), s.Name()) : s.Text(QStringLiteral("name"), s.Name());
  const QString field = check ? s.Plain(QStringLiteral("Fieldname")) : s.Text(QStringLiteral("Fieldname"));
  const QString table = check ? s.Plain(QStringLiteral("Tablename")) : s.Text(QStringLiteral("Tablename"));
  const QString sql = s.Text(QStringLiteral("sql"));
  // spec.caption is already set here, because fieldSpec runs before this.
  const QString description = filterFieldDescription(ini_, s.Name(), spec.caption);
  switch (typ) {
    case 1: {
      auto *c = new TCaseFilterCriteria(name, field, table, true, false);
      c->NullValue = s.Text(QStringLiteral("value_N"));
      c->AddItem(name, s.Text(QStringLiteral("value_0"), QStringLiteral("0")), s.Text(QStringLiteral("SQL_0")), description);
      c->AddItem(name, s.Text(QStringLiteral("value_1"), QStringLiteral("1")), s.Text(QStringLiteral("SQL_1")), description);
      // A visible check box starts unset (-1) when three-state, else at 0; an invisible one keeps
      // the constructor's index.
      if (s.Bool(QStringLiteral("visible"), true)) c->ItemIndex = c->InitialState = spec.threeState ? -1 : 0;
      return c;
    }
    case 2: case 4: case 6: {
      auto *c = new TStringFilterCriteria(name, field, table);
      c->Sql = sql;
      if (spec.kind == dkMatchEdit) c->SqlMatch = s.Text(QStringLiteral("SQL_Match"));
      // A spin edit's criterion starts at minvalue, written with a decimal comma.
      if (typ == 6) c->Value = numberText(spec.minValue);
      return c;
    }
    case 3: {
      auto *c = new TCompareFilterCriteria(name, field, table);
      c->Sql = sql;
      return c;
    }
    case 5: {
      auto *c = new TDateFilterCriteria(name, field, table);
      c->Sql = sql;
      c->SingleDate = spec.singleDateMode;
      return c;
    }
    case 7: {
      RadioSet *set = nullptr;
      for (RadioSet &r : radioSets_)
        if (r.group == group.number) set = &r;
      // shared tells buildField that the criterion is already in the model, so it is added only
      // once.
      shared = set != nullptr;
      if (!set) {
        auto *c = new TCaseFilterCriteria(QStringLiteral("group") + QString::number(group.number), QString(), QString(),
                                          true, true);
        radioSets_.push_back({c, group.number, 0});
        set = &radioSets_.back();
      }
      // Buttons of one group get the radioIndex values 0, 1, 2 ... in field order.
      spec.radioIndex = set->count++;
      set->criterion->AddItem(name, s.Text(QStringLiteral("value"), QStringLiteral("1")), sql, description);
      return set->criterion;
    }
    // fieldSpec has already rejected these kinds, so buildField returns before reaching here.
    default: return nullptr;
  }
}

// The control of a field: its kind, geometry and the settings of its kind.
bool fieldSpec(const Section &s, int typ, int line, const QString &d, TnmqCustomConnection *server,
               TDynamicControlSpec &spec) {
  const bool hasLeft = s.Has(QStringLiteral("left"));
  const int left = s.Int(QStringLiteral("left"), 0);
  const QString label = typ == 1 ? s.Plain(QStringLiteral("label")) : s.Text(QStringLiteral("label"));
  // These are the default widths: 274 for check box, compare, date and radio; 280 for the panel;
  // 188 for text, mask, lookup and spin edits.
  const int wide = (typ == 1 || typ == 3 || typ == 5 || typ == 7) ? 274 : typ == 8 ? 280 : 188;
  const int width = s.Int(QStringLiteral("width"), wide);
  const int high = (typ == 3 || typ == 5 || typ == 7) ? 24 : 21;
  spec.name = d + QLatin1Char('.') + (typ == 1 ? s.Plain(QStringLiteral("name"), s.Name()) : s.Text(QStringLiteral("name"), s.Name()));
  spec.caption = label;
  spec.minValue = s.Float(QStringLiteral("minvalue"), 0);
  spec.maxValue = s.Float(QStringLiteral("maxvalue"), 0);
  switch (typ) {
    case 1: spec.kind = dkCheckBox; spec.threeState = s.Bool(QStringLiteral("grayed"), true); break;
    case 3: spec.kind = dkCompareFrame; break;
    case 5: spec.kind = dkDateFrame; spec.singleDateMode = s.Bool(QStringLiteral("singledatemode"), false); break;
    case 6: spec.kind = dkSpinEdit; break;
    case 7: spec.kind = dkRadioButton; spec.caption = s.Text(QStringLiteral("caption")); break;
    case 8:
      spec.kind = dkPanel;
      spec.color = s.Color(QStringLiteral("color"), clBtnFace);
      spec.fontColor = s.Color(QStringLiteral("fontcolor"), clWindowText);
      // A panel takes x 8 unless left is given, and it returns before the common height and
      // position below.
      spec.bounds = QRect(hasLeft ? left : 8, line, width, s.Int(QStringLiteral("height"), 21));
      return true;
    case 2: case 4:
      if (s.Has(QStringLiteral("match"))) {
        spec.kind = dkMatchEdit;
        spec.match = s.Text(QStringLiteral("match"));
        spec.matchMulti = s.Text(QStringLiteral("match_multi"));
        spec.forceDialog = s.Bool(QStringLiteral("match_ForceDialog"), true);
        spec.disableEditor = s.Bool(QStringLiteral("match_disableeditor"), false);
        spec.matchSpec = s.Text(QStringLiteral("matchd"));
        // A multi-select template always turns off accepting text without a match.
        spec.acceptNoMatch = spec.matchMulti.isEmpty() && s.Bool(QStringLiteral("match_acceptNoMatch"), true);
        spec.matchFilter = s.Text(QStringLiteral("match_filter"));
        // A lookup edit is 92 pixels wider than its width key, so the default 188 gives 280.
        spec.bounds = QRect(left + 8, line, width + 92, s.Int(QStringLiteral("height"), 24));
        return true;
      }
      if (s.Has(QStringLiteral("editmask")) || s.Has(QStringLiteral("editmask_matchd"))) {
        spec.kind = dkMaskEdit;
        spec.editMask = filterEditMask(s.Text(QStringLiteral("editmask")), s.Text(QStringLiteral("editmask_matchd")), server);
      } else {
        spec.kind = dkEdit;
        // Only the first character of passwordchar is used.
        spec.passwordChar = s.Plain(QStringLiteral("passwordchar")).left(1);
      }
      break;
    default: return false;
  }
  const int height = s.Int(QStringLiteral("height"), high);
  if (spec.kind == dkEdit || spec.kind == dkMaskEdit || spec.kind == dkSpinEdit) {
    // Edits leave 96 pixels for their label: left=10 with a label gives x 106, and no left key
    // with a label gives 96.
    const int x = label.isEmpty() ? (hasLeft ? left : 96) : left + 96;
    spec.bounds = QRect(x, line, width, height);
  } else {
    spec.bounds = QRect(left + 8, line, width, height);
  }
  return true;
}

QString Build::startValue(const Section &s, int typ) const {
  const QString def = typ == 6 ? s.Plain(QStringLiteral("default")) : s.Text(QStringLiteral("default"));
  // Each later source below replaces the value: the expanded default, then the default_matchd
  // lookup, then the default_select query.
  QString value = expandStoredFilterText(def);
  const QString matchd = s.Text(QStringLiteral("default_matchd"));
  if (!matchd.isEmpty()) value = matchSpecLookup(server_, matchd, value);
  const QString select = s.Text(QStringLiteral("default_select"));
  const QString field = s.Text(QStringLiteral("default_selectfield"));
  if (!select.isEmpty() && !field.isEmpty()) value = LookupValueStr(server_ ? server_ : DefaultConnection(), expandStoredFilterText(select), field);
  return value;
}

void Build::addRules(TDynamicControl *control, const Section &s) {
  // Split text into lines at any kind of line break, trimmed, with blank lines dropped.
  const auto lines = [&s](const char *key) {
    QString text = s.Text(QString::fromLatin1(key));
    QStringList result;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
      if (!line.trimmed().isEmpty()) result.append(line.trimmed());
    return result;
  };
  const QStringList rules = lines("set_property");
  const QStringList conditions = lines("set_property_condition");
  // Conditions pair with rules by position only when there are at least as many conditions as
  // rules; otherwise every rule gets none.
  const bool withConditions = conditions.size() >= rules.size();
  for (int i = 0; i < rules.size(); ++i)
    control->AddRule(d_ + QLatin1Char('.') + rules[i], &form_.Controls(), server_,
                     withConditions ? conditions[i] : QString());
  if (control->ClassName() != dynamicClassName(dkCheckBox)) return;
  // These check-box rules apply in the unchecked, checked and unset states.
  const char *const keys[] = {"set_property_0", "set_property_1", "set_property_n"};
  const char *const states[] = {"=0", "=1", "=-1"};
  for (int k = 0; k < 3; ++k)
    for (const QString &rule : lines(keys[k]))
      control->AddRule(d_ + QLatin1Char('.') + rule, &form_.Controls(), server_, QString::fromLatin1(states[k]));
}

void Build::buildField(const Group &group, const Section &s, int &line) {
  const int typ = s.Int(QStringLiteral("typ"), 2);
  // An explicit top moves the running line, and later fields continue from there.
  if (s.Has(QStringLiteral("top"))) line = s.Int(QStringLiteral("top"), line);
  TDynamicControlSpec spec;
  spec.parent = group.box;
  const bool known = fieldSpec(s, typ, line, d_, server_, spec);
  const int linefeed = s.Int(QStringLiteral("linefeed"), 24);
  if (!known) {
    // A field of unknown kind still takes up its line.
    line += linefeed;
    return;
  }
  bool shared = false;
  TFilterCriteria *criterion = makeCriterion(group, s, typ, spec, shared);
  TDynamicControl *labelControl = nullptr;
  if (!spec.caption.isEmpty() && (spec.kind == dkEdit || spec.kind == dkMaskEdit || spec.kind == dkSpinEdit)) {
    TDynamicControlSpec label;
    label.kind = dkLabel;
    label.name = d_ + QStringLiteral(".lbl_") + s.Name();
    label.parent = group.box;
    label.caption = spec.caption;
    const int x = s.Int(QStringLiteral("left"), 0) + 8;
    // The label runs from left+8 up to the control; with left 0 and the edit at 96, it is 88 wide.
    label.bounds = QRect(x, line + 4, spec.bounds.left() - x, 13);
    labelControl = add(label);
  }
  TDynamicControl *control = add(spec);
  if (labelControl) control->SetLabelText(spec.caption);
  const bool visible = s.Bool(QStringLiteral("visible"), true);
  if (criterion) {
    if (!shared) model_.Add(criterion);
    // These settings are applied for every field, so a shared radio criterion keeps those of the
    // last radio field in its group.
    criterion->Prefix = d_;
    criterion->Description = filterFieldDescription(ini_, s.Name(), spec.caption);
    criterion->Caption = group.caption;
    // SET_UPPER defaults to true, which makes comparison case-insensitive.
    criterion->CaseSensitive = !s.Bool(QStringLiteral("SET_UPPER"), true);
    criterion->UseLike = s.Bool(QStringLiteral("USE_LIKE"), true);
    criterion->Visible = visible;
    link(criterion, control);
  }
  control->SetVisible(visible);
  if (labelControl) labelControl->SetVisible(visible);
  const QString hint = s.Text(QStringLiteral("hint"));
  if (!hint.isEmpty()) control->SetHint(hint);
  control->EmptyMessage = s.Text(QStringLiteral("empty_Mess"));
  control->SetEnabled(s.Bool(QStringLiteral("enabled"), true));
  const QString value = startValue(s, typ);
  if (!value.isEmpty()) control->SetProperty(QStringLiteral("value"), Variant(value));
  const QString op = s.Plain(QStringLiteral("operator"));
  if (!op.isEmpty()) {
    control->SetProperty(QStringLiteral("compareoperator"), Variant(op));
    // After the operator is set, the connection is told of the change right away.
    connection_.ControlChanged(control);
  }
  addRules(control, s);
  line += linefeed;
  // A panel also pushes the next line down by its height beyond 24; a panel 60 high adds 24+36.
  if (typ == 8) line += spec.bounds.height() - 24;
}

}  // namespace

// --- Public routines ---------------------------------------------------------------------------

QString dynamicClassName(TDynamicKind kind) {
  static const char *const kNames[] = {
      "TDynamicTabSheet",  "TDynamicGroupBox", "TDynamicLabel",    "TDynamicPanel",
      "TDynamicRadioButton", "TDynamicCheckBox", "TDynamicEdit",   "TDynamicMaskEdit",
      "TDynamicSpinEdit",  "TDynamicDateEditFrame", "TDynamicCompareEditFrame", "TDynamicMatchEdit"};
  // The names follow the order of TDynamicKind and must be kept in step with it.
  return QString::fromLatin1(kNames[kind]);
}

QString filterFieldDescription(const TMemoryIniParser &ini, const QString &section, const QString &label) {
  QString text;
  ini.ReadText(section, QStringLiteral("description"), text, kNoEntry);
  if (text.trimmed().isEmpty() && !text.isEmpty()) return QStringLiteral(".");
  if (text == kNoEntry) text.clear();
  for (const QString &other : {label, ini.ReadString(section, QStringLiteral("caption"), QString()),
                               ini.ReadString(section, QStringLiteral("name"), QString())})
    if (text.isEmpty()) text = other;
  return text;
}

int FitHeight(const TDynamicControlList &controls) {
  int bottom = 0, right = 0;
  for (int i = 0; i < controls.Count(); ++i) {
    const TDynamicControl *c = controls.Items(i);
    if (c->ClassName() != dynamicClassName(dkGroupBox)) continue;
    bottom = std::max(bottom, c->Bounds().top() + c->Bounds().height());
    right = std::max(right, c->Bounds().left() + c->Bounds().width());
  }
  // right serves only to reject group boxes with no extent; for example, a bottom of 300 gives
  // 300+181 = 481.
  if (bottom <= 0 || right <= 0) return -1;
  return bottom + 41 + 56 + 20 + 64;
}

bool LoadFilterDefinition(TnmqCustomConnection *server, const QString &name, QString &text) {
  text.clear();
  // The name is bound as one parameter; the parameter list is ";"-separated,
  // so a name holding ";" can name no definition. Definitions are the same
  // for every user: the standard filters of rights and areas stay off.
  if (name.trimmed().isEmpty() || name.contains(QLatin1Char(';'))) return false;
  // The wait cursor stays on for the query only.
  hourGlassOn();
  TempDatasource ds(server ? server : DefaultConnection());
  ds->nmqStandardFieldParams()->HasFieldSID = true;
  if (data_request_params_exists(ds.get(), QStringLiteral("SELECT * FROM KVD_S5010 WHERE SKZ = 10 AND UPPER(CODE) = :CODE"),
                                 QStringLiteral("Filter-Dialog"), name.toUpper()))
    text = ds->asString(QStringLiteral("layout"));
  hourGlassOff();
  return !text.isEmpty();
}

bool TIniFilterInterpreter::Interpret(const QString &definitionText, const QString &definitionName, bool append) {
  if (!model_ || !connection_ || !form_) return false;
  // In append mode the earlier controls remain, and Run counts their sheets.
  if (!append) form_->Controls().Clear();
  const TMemoryIniParser ini(definitionText);
  // Build lives only for this call; the model, connection and form keep what it created.
  return Build(*model_, *connection_, *form_, server_, ini, definitionName).Run();
}

// --- Plain builder -----------------------------------------------------------------------------

TPlainFilterBuilder::TPlainFilterBuilder() : controls_(new TDynamicControlList) {}

// The builder owns its list and deletes it.
TPlainFilterBuilder::~TPlainFilterBuilder() { delete controls_; }

TDynamicControl *TPlainFilterBuilder::CreateControl(const TDynamicControlSpec &spec) {
  auto *control = new TPlainDynamicControl(dynamicClassName(spec.kind), spec.name);
  control->SetBounds(spec.bounds);
  control->RadioIndex = spec.radioIndex;
  control->Parent = spec.parent;
  // Edits get their label from a separate label control made by buildField, so the caption is not
  // put on the edit itself here.
  if (spec.kind != dkEdit && spec.kind != dkMaskEdit && spec.kind != dkSpinEdit) control->SetLabelText(spec.caption);
  // A check box starts at -1 when three-state, else 0, matching the initial state of its
  // criterion.
  if (spec.kind == dkCheckBox) control->SetProperty(QStringLiteral("value"), Variant(spec.threeState ? -1 : 0));
  if (spec.kind == dkMatchEdit) {
    TMatchEditState &match = control->Match();
    match.MultiTemplate = spec.matchMulti;
    match.MatchSpec = spec.matchSpec;
  }
  return control;
}
