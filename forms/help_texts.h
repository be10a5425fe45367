// Help texts ("Vademekum"): the help topics of a form in table kvd_S04,
// browsed (and, by administrators, edited) in mode 6 of the text editor.
// This file holds what mode 6 does with the rows: loading the form's topics
// and the general ones, saving the shown topic, loading a file into it,
// and the transport export of the topics. The text editor calls these with
// its datasources and trees.
//
// The transport routines and the blob loader belong to the replication
// engine, which builds on the forms; the engine puts them into the seam
// below at start-up (installHelpTextServices, replication/ui). Until then
// the export finds no definition and a file cannot be loaded as content.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqDBTreeList;
class TfrmnmqStdForm;

// ---- Seam to the replication engine ---------------------------------------------

struct THelpTextServices {
  // The transport-replication definition of a table; empty when none.
  std::function<QString(const QString &table)> transportDefinition;
  // Runs the transport-replication dialog over the tree's entries of the
  // datasource; section is the calling form's section of the settings,
  // baseFileName the stem of the proposed file. True on OK.
  std::function<bool(QWidget *form, TnmqCustomConnection *connection, TnmqDBTreeList *tree,
                     TnmqDatasource *datasource, const QString &section, const QString &baseFileName,
                     const QString &definition)>
      transportDialog;
  // Loads the file into the blob field of the current row (also setting
  // the row's filename and filetype). False when it could not.
  std::function<bool(TnmqDatasource *datasource, const QString &blobField, const QString &fileName)> loadBlob;
};

// Replaces the services; an empty member keeps the one installed before.
void setHelpTextServices(THelpTextServices services);
const THelpTextServices &helpTextServices();

// ---- Loading -------------------------------------------------------------------------

// The select list of every help-text request, up to and including its FROM;
// the tree's image column TV_IMG is 1 where tv_img is empty.
QString helpTextStatement();
// The conditions of the requests: the general topics (empty form key), the
// form's topics with the form key bound as :FOR_FORMULAR, and the client's
// rows with GloMandantSID bound as :MANDANT.
extern const char *const helpTextGeneralCondition;
extern const char *const helpTextFormCondition;
extern const char *const helpTextClientCondition;

// Loads the help texts of formKey into main and answers whether rows came.
// With an empty key main receives the general topics; otherwise general
// receives them first (generalLoaded is then set) and main the form's own
// topics. The main request runs with main's client filter off and the
// client condition instead; the filter is on again afterwards in every
// case. An exception is reported with the place "loadHelpTextdata()" and
// counts as no rows, as does a failed request (reported by the data layer).
bool loadHelpTextdata(TnmqCustomConnection *connection, TnmqDatasource *main, TnmqDatasource *general,
                      const QString &formKey, bool &generalLoaded);

// ---- Saving --------------------------------------------------------------------------

// The description a saved entry takes: the description when its trimmed
// text is not empty, else the text's first line when its trimmed text is
// not empty, else current.
QString savedEntryDescription(const QString &description, const QString &text, const QString &current);

// Saves the current row of datasource as the shown help text: BEZ by
// savedEntryDescription, For_Formular, For_Block and For_Field from the
// keys, "-1" in INS_USER, UPD_USER and DEL_USER where they are empty; the
// changes are applied, then Inhalt receives text as RTF and is applied
// too. True when both saves succeeded (the data layer reports failures).
bool saveHelptextdata(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &description,
                      const QString &text, const QString &formKey, const QString &blockName,
                      const QString &fieldName);

// ---- Files ---------------------------------------------------------------------------

// "htm" or "html" in any letter case.
bool isHelpTextHtmlFile(const QString &fileName);
// The open dialog of a help text ("Text- oder HTML-Datei laden", text and
// HTML files) that starts at the last file chosen on form; empty when
// cancelled.
QString chooseHelpTextFile(QObject *form);
// Whether datasource holds help texts: active on KVD_S04 with filecontent.
bool isHelpTextDatasource(TnmqDatasource *datasource);
// Stores an HTML file in the current row: filecontent the file's bytes,
// filetype its extension in lower case, filename its path. False when the
// file could not be loaded.
bool storeHelpTextHtmlFile(TnmqDatasource *datasource, const QString &fileName);
// After the editor took another file: filecontent cleared, filetype and
// filename emptied.
void clearHelpTextFile(TnmqDatasource *datasource);

// ---- Transport -------------------------------------------------------------------------

// The information when kvd_s04 has no transport definition.
extern const char *const helpTextNoDefinitionText;
// The export of "Hilfethemen exportieren" after the pending changes were
// settled: the definition of "kvd_s04"; none gives the information above;
// otherwise, while tree is visible, the transport dialog with the title
// "Hilfethemen" and the form's base name. True when the dialog ran and
// closed with OK.
bool exportHelpTexts(TfrmnmqStdForm *form, TnmqCustomConnection *connection, TnmqDBTreeList *tree,
                     TnmqDatasource *datasource);
// "Hilfethemen importieren": not available in this version.
void importHelpTexts();
