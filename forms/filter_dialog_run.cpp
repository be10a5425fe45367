// The window-free steps of a run of the filter dialog.
#include "forms/filter_dialog_run.h"

#include "forms/filter_dynamic_controls.h"
#include "forms/filter_interpreter.h"
#include "forms/filter_model.h"
#include "data/db_utils.h"
#include "data/default_connection.h"
#include "forms/property_storer_xml.h"
#include "foundation/context_values.h"
#include "foundation/string_routines.h"
#include "platform/string_list.h"

namespace {

// Everything before the first ".", trimmed: " kunden.cfg" gives "kunden", and an entry without "."
// is used whole.
QString definitionName(const QString &entry) { return entry.section(QLatin1Char('.'), 0, 0).trimmed(); }

}  // namespace

QString filterStatusText(const QString &definitions) {
  // The removal works on a copy, leaving the caller's string unchanged.
  return QStringLiteral("Filterdefintion: [") + QString(definitions).remove(QStringLiteral(".cfg"), Qt::CaseInsensitive) +
         QLatin1Char(']');
}

void BuildFilterDefinitions(TIniFilterInterpreter &interpreter, TnmqCustomConnection *server,
                            const QString &definitions, TStringList &found) {
  // first turns false only after a definition actually loaded, so when leading entries are
  // missing, the first one found is still interpreted as a new definition rather than appended.
  bool first = true;
  for (const QString &entry : definitions.split(QLatin1Char(','))) {
    const QString name = definitionName(entry);
    QString text;
    // A failed load skips both interpreting and recording the entry.
    if (!LoadFilterDefinition(server, name, text)) continue;
    interpreter.Interpret(text, name, !first);
    first = false;
    // The entry is kept as written, suffix included; the help items and help file later index into
    // this list.
    found.Add(entry);
  }
}

QList<TFilterHelpItem> filterHelpItems(TnmqCustomConnection *server, const TStringList &definitions) {
  QList<TFilterHelpItem> items;
  for (int i = 0; i < definitions.Count(); ++i) {
    // Names are upper-cased before the lookup; blank names produce no item, so the tags can skip
    // indices.
    const QString name = definitionName(definitions.Strings(i)).toUpper();
    if (name.isEmpty()) continue;
    items.append({dbLookup(server ? server : DefaultConnection(), QStringLiteral("kvd_s5010"), QStringLiteral("10"),
                           name, QStringLiteral("code"), QStringLiteral("bez"), QStringLiteral(";")),
                  i});
  }
  return items;
}

QString filterHelpFile(const TStringList &definitions, int index) {
  // An index out of range, such as -1 or Count(), falls back to the general document.
  const QString name = index >= 0 && index < definitions.Count() ? definitionName(definitions.Strings(index))
                                                                 : QStringLiteral("Bedienungshinweise_fuer_Filter");
  return gloParamStr(QStringLiteral("GloHelpPath")) + QStringLiteral("Filter/") + name + QStringLiteral(".pdf");
}

TFilterChoices filterChoicesFromValues(const TStringList &values) {
  TFilterChoices c;
  bool ok = false;
  // The trimmed ANDOR must parse as an integer: "2" shows the boxes and checks keepResult only,
  // while "abc" or a missing value hides them with both unchecked.
  const int andOr = values.Values(QStringLiteral("ANDOR")).trimmed().toInt(&ok);
  c.resultBoxesVisible = ok && andOr != -1;
  c.andQuery = c.resultBoxesVisible && andOr == 1;
  c.keepResult = c.resultBoxesVisible && andOr == 2;
  const QString favourites = values.Values(QStringLiteral("FAVORITEN"));
  // Unlike ANDOR, FAVORITEN is compared as exact text, so " 1" or "01" checks neither box and only
  // exactly "-1" hides them; a missing value keeps them visible.
  c.favouritesVisible = favourites != QLatin1String("-1");
  c.favourites = favourites == QLatin1String("1");
  c.notFavourites = favourites == QLatin1String("2");
  return c;
}

TDynamicControl *firstMissingEntry(const TDynamicControlList &controls) {
  for (int i = 0; i < controls.Count(); ++i) {
    TDynamicControl *c = controls.Items(i);
    // Controls are checked in list order, and a control without an empty message never stops the
    // dialog, however empty it is.
    if (c->IsEmpty() && !c->EmptyMessage.isEmpty() && c->Visible()) return c;
  }
  return nullptr;
}

void StoreFilterResults(TFilterModel &model, TDynamicControlList &controls, const TFilterChoices &choices,
                        TStringList &values, TStringList *paramLines, TStringList *descriptionLines,
                        QString &whereText) {
  whereText = model.GetWhereText();
  if (paramLines) model.CollectParams(paramLines);
  if (descriptionLines) {
    model.GetDescription(descriptionLines);
    values.SetValues(QStringLiteral("DESCRIPTION"), descriptionLines->Text());
  }
  QString xml;
  // The whole state of the controls is written as XML and flattened to one line so it fits a
  // single name=value entry.
  TPropertyStorerXML(&controls).Store(xml);
  values.SetValues(QStringLiteral("PROPERTY_STORE_XML"), replaceLineBreaks(xml, QLatin1Char(' ')));
  values.SetValues(QStringLiteral("FILTER_WHERE"), whereText);
  // keepResult takes precedence over andQuery; with both false, for example while the boxes are
  // hidden, ANDOR becomes "0", which on the next run reads back as visible boxes with nothing
  // checked.
  values.SetValues(QStringLiteral("ANDOR"), choices.keepResult ? QStringLiteral("2")
                                            : choices.andQuery ? QStringLiteral("1")
                                                               : QStringLiteral("0"));
  // Likewise notFavourites wins over favourites, and a hidden favourites pair is stored as "0", so
  // it shows again on the next run.
  values.SetValues(QStringLiteral("FAVORITEN"), choices.notFavourites ? QStringLiteral("2")
                                                : choices.favourites  ? QStringLiteral("1")
                                                                      : QStringLiteral("0"));
}
