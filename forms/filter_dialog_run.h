// The steps of one run of the filter dialog that need no window: the
// status text, building the named definitions one after the other, the
// result and favourites check boxes as read from and written to the
// caller's values (ANDOR, FAVORITEN), the check of required fields, and
// the results written on confirmation (FILTER_WHERE, DESCRIPTION,
// PROPERTY_STORE_XML, parameter and description lines). The dialog's
// window calls them around its modal showing.
#pragma once

#include <QList>
#include <QString>

class TDynamicControl;
class TDynamicControlList;
class TFilterModel;
class TIniFilterInterpreter;
class TStringList;
class TnmqCustomConnection;

// "Filterdefintion: [", the definitions with every ".cfg" removed (any
// letter case), "]".
QString filterStatusText(const QString &definitions);

// Loads and interprets each ","-separated entry of definitions, named by
// its first "."-token (every entry after the first appended); the entries
// found are added whole to found. Entries not found are skipped silently.
void BuildFilterDefinitions(TIniFilterInterpreter &interpreter, TnmqCustomConnection *server,
                            const QString &definitions, TStringList &found);

// One definition's item of the dialog's help menu: its caption and the
// index of its entry in the definitions found.
struct TFilterHelpItem {
  QString caption;
  int tag = 0;
};

// For each entry of definitions whose name (first "."-token, trimmed and
// upper-cased) is not blank: the column bez of its kvd_s5010 row of kind
// 10 (the name bound, never statement text; empty when there is none),
// with the entry's index as tag. server null means the default connection.
QList<TFilterHelpItem> filterHelpItems(TnmqCustomConnection *server, const TStringList &definitions);

// The help document of entry index: GloHelpPath, "Filter/", the entry's
// name and ".pdf"; an index outside the entries names the general
// "Bedienungshinweise_fuer_Filter".
QString filterHelpFile(const TStringList &definitions, int index);

// The four check boxes of the dialog's bottom panel.
struct TFilterChoices {
  bool resultBoxesVisible = false;  // "Filterergebnis &hinzufügen", "... weiter &einschränken"
  bool andQuery = false;            // "Filterergebnis weiter &einschränken"
  bool keepResult = false;          // "Filterergebnis &hinzufügen"
  bool favouritesVisible = true;    // "Filter auf &Favoriten", "&Nicht in Favoriten"
  bool favourites = false;
  bool notFavourites = false;
};

// ANDOR: missing, -1 or no number hides the result boxes; 1 checks
// "einschränken", 2 "hinzufügen". FAVORITEN: "-1" hides the favourites,
// "1" and "2" check one of them.
TFilterChoices filterChoicesFromValues(const TStringList &values);

// The first visible control that is empty and has an empty message, or
// null; the dialog shows its message and stays open.
TDynamicControl *firstMissingEntry(const TDynamicControlList &controls);

// On confirmation: whereText, the parameter and description lines (when
// given), and in values FILTER_WHERE, DESCRIPTION (only with description
// lines), PROPERTY_STORE_XML (line breaks as blanks), ANDOR ("0", "1",
// "2") and FAVORITEN ("0", "1", "2"). An empty value removes its entry.
void StoreFilterResults(TFilterModel &model, TDynamicControlList &controls, const TFilterChoices &choices,
                        TStringList &values, TStringList *paramLines, TStringList *descriptionLines,
                        QString &whereText);
