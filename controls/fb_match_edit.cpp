// The department lookup edit: its preset definition, the "%" shortcut,
// the department condition built per run and the marked departments
// collected into the value.
#include "controls/fb_match_edit.h"

#include "controls/edit_control.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "foundation/context.h"
#include "foundation/standard_filters.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

// Each letter becomes "X;", so "A; B" gives "A;B;". This is the form put into the match control's
// CurrentValue for the dialog's marks.
QString fbCurrentValue(const QString &value) {
  QString letters;
  for (const QChar c : value)
    if (c != QLatin1Char(';') && c != QLatin1Char(' ')) letters += c + QStringLiteral(";");
  return letters;
}

// Characters that are not letters add no entry. For example, "AB" gives " (CODE = 'A') \r\n OR
// (CODE = 'B') \r\n".
QString fbCondition(const QString &letters) {
  QStringList entries;
  for (const QChar letter : letters)
    // The letters come from the user's rights, one alphabet letter each.
    if (letter.isLetter()) entries << QStringLiteral(" (CODE = '") + letter + QStringLiteral("') \r\n");
  // Without letters the condition is always false, so the dialog lists no department.
  return entries.isEmpty() ? QStringLiteral("(1=0)") : entries.join(QStringLiteral(" OR "));
}

// For example, own filter "X=1" and letters "A" give "X=1 AND \r\n( (CODE = 'A') \r\n)". A blank
// own filter gets no " AND ", but its blanks stay in front.
QString fbFilter(const QString &ownFilter, const QString &letters) {
  QString filter = ownFilter;
  if (!filter.trimmed().isEmpty()) filter += QStringLiteral(" AND \r\n");
  return filter + QStringLiteral("(") + fbCondition(letters) + QStringLiteral(")");
}

// The definition is set in code, not read from the data dictionary. Results and marks are joined
// with ";". The built-in department, area and client filters are off, because PrepareMatch appends
// its own department condition.
TnmqFBMatchEdit::TnmqFBMatchEdit(QWidget *parent) : TnmqMatchEdit(parent) {
  setToolTip(QStringLiteral("Auswahl der gültigen Fachbereiche. \r\nEingabe von % steht für alle Fachbereiche "
                            "bzw. fachbereichsübergreifend"));
  EditControl()->TrimAfterExit = true;
  MatchDefinition = mtDef_Control;
  MatchDefFromDD = false;
  SetMatchStyle(mtstyl_MatchDialog);
  SetnmqHideButton(false);
  TMatchControl *mc = MatchControl();
  mc->SetAAMatchDefDDCode(QString());
  mc->RefTableName = QStringLiteral("KVD_A0101");
  mc->RefKeyField = QStringLiteral("SID");
  mc->RefSKZ = 6;
  mc->FieldList = QStringLiteral("bez;kurzb");
  mc->SearchField = QStringLiteral("BEZ");
  mc->ResultFields = QStringLiteral("code;deleted");
  mc->DisplayFields.clear();
  mc->AcceptNoMatch = false;
  mc->TreeListable = false;
  mc->TreeListActive = false;
  mc->ParentField = QStringLiteral("TV_OWN");
  mc->SetMultiSelable(true);
  mc->MultiSelActive = true;
  mc->MultiSelFieldName = QStringLiteral("deleted");
  mc->NumSearchable = false;
  mc->NumSearchFieldName = QStringLiteral("CODE");
  mc->ResultHandledByCaller = false;
  mc->ForceDialog = false;
  mc->MultiSelResultSeparator = QStringLiteral(";");
  mc->MultiDisplaySeparator = QStringLiteral(" ");
  mc->ColumnWidthList = QStringLiteral("200;50");
  mc->ColumnWidthStyle = cws_Automatic;
  mc->ColumnLabelList = QStringLiteral("Bezeichnung;Kennung");
  mc->Title = QStringLiteral("Fachbereiche");
  mc->SetFilterFB = false;
  mc->SetFilterZB = false;
  mc->SetFilterMD = false;
}

void TnmqFBMatchEdit::writeBound(const QString &value) {
  auto *ds = qobject_cast<TnmqDatasource *>(DataSource());
  // Writes only when the source is a TnmqDatasource and a field name is set. Otherwise the value
  // lives in the edit alone.
  if (ds && !Datafield().trimmed().isEmpty()) ds->asString(Datafield(), value);
}

QString TnmqFBMatchEdit::GetDisplayText() {
  const QString value = Value();
  // "%" needs no name lookup and shows the fixed all-departments text.
  if (value == QLatin1String("%")) return QStringLiteral("(Alle Fachbereiche)");
  TMatchControl *mc = GetActMatchControl();
  // The connection for the name lookups comes from the value field and must be set before the
  // loop.
  mc->ConnectionFromField(GetValueField());
  QStringList names;
  for (const QChar letter : value) {
    if (letter == QLatin1Char(';') || letter == QLatin1Char(' ')) continue;
    QString name;
    // Each letter is looked up on its own. The names are joined with "-", so "A;B" shows A's name,
    // a dash, then B's name.
    fbLettersToNames(mc->Connection(), QString(letter), name);
    names << name;
  }
  return names.join(QLatin1Char('-'));
}

void TnmqFBMatchEdit::RefreshText() { setText(GetDisplayText()); }

void TnmqFBMatchEdit::SetSearchValues() { GetActMatchControl()->CurrentValue = fbCurrentValue(Value()); }

void TnmqFBMatchEdit::PrepareMatch() {
  TMatchControl *mc = GetActMatchControl();
  // A typed "%" is taken as all departments at once: it is stored, written to the bound field and
  // shown, and the lookup does not continue.
  if (TextTyped() && text() == QLatin1String("%")) {
    SetValue(QStringLiteral("%"));
    writeBound(QStringLiteral("%"));
    setText(GetDisplayText());
    setContinueMatch(false);
    return;
  }
  mc->CurrentValue = fbCurrentValue(Value());
  // The condition is built anew for each run on the filter its owner set.
  if (mc->Filter != builtFilter_) ownFilter_ = mc->Filter;
  QString letters;
  // Without a context there are no letters, so the condition "(1=0)" offers nothing.
  if (TnmqContext *context = nmqContext()) letters = context->GetFBLetters(flMenu, faRead);
  builtFilter_ = fbFilter(ownFilter_, letters);
  mc->Filter = builtFilter_;
}

void TnmqFBMatchEdit::AfterMultiSelect() {
  TMatchControl *mc = GetActMatchControl();
  // A text blanked by the user in an edit that may be blank, outside a forced lookup, clears the
  // value without reading the result set.
  if (text().trimmed().isEmpty() && EditControl()->CanBeBlank && !forceFlag()) {
    // Cleared without a lookup: the previous run's marks must not return.
    mc->ResultValue.clear();
    SetValue(QString());
    writeBound(QString());
    setText(QString());
    return;
  }
  TnmqDatasource *ds = mc->GetResultDataSource();
  // Set before the result set is checked, so it stays set even when there is no result set.
  mc->ResultHandledByCaller = true;
  if (!ds || !ds->DataSet()) return;
  QString codes;
  TDataSet *data = ds->DataSet();
  {
    // The guard lasts only for the walk over all rows. The codes of marked rows are joined with no
    // separator, so marked A and C give "AC".
    const TControlsDisabled still(data);
    for (data->First(); !data->Eof(); data->Next())
      if (TField *code = data->FindField(QStringLiteral("code")); code && mc->CurrentRowMarked(data))
        codes += code->AsString();
  }
  mc->ResultValue = codes;
  SetValue(codes);
  writeBound(codes);
  setText(GetDisplayText());
}
