// The help texts of mode 6 of the text editor: the requests on kvd_S04, the
// save of the shown topic, file loading and the transport export.
//
// Divisions: seam; loading; saving; files; transport.
#include "forms/help_texts.h"

#include <QFileInfo>

#include "controls/db_tree_list.h"
#include "controls/file_match_edit.h"
#include "data/apply_updates.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/sql_surgery.h"
#include "forms/memo_edit_form.h"
#include "forms/std_form.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"
#include "platform/rtf_codec.h"

// --- Seam -------------------------------------------------------------------------------

namespace {

THelpTextServices &services() {
  static THelpTextServices installed;
  return installed;
}

// kTable is set as the table name before each help-text request and is compared case-insensitively
// in isHelpTextDatasource. kFileContent names the blob field that is loaded, checked and cleared
// below.
const QString kTable = QStringLiteral("KVD_S04");
const QString kFileContent = QStringLiteral("filecontent");

}  // namespace

// Only members that are set in given are moved over. A caller can therefore install just loadBlob
// and keep a transportDefinition installed earlier, while an empty member never clears one.
void setHelpTextServices(THelpTextServices given) {
  THelpTextServices &target = services();
  if (given.transportDefinition) target.transportDefinition = std::move(given.transportDefinition);
  if (given.transportDialog) target.transportDialog = std::move(given.transportDialog);
  if (given.loadBlob) target.loadBlob = std::move(given.loadBlob);
}

const THelpTextServices &helpTextServices() { return services(); }

// --- Loading -------------------------------------------------------------------------------

const char *const helpTextGeneralCondition = "nvl( for_formular, '_') = '_'";
// The values list built in loadHelpTextdata follows the order in which these conditions are added:
// the form key comes first when the form condition is used, and the client SID always comes last.
const char *const helpTextFormCondition = "nvl( for_formular, '') = :FOR_FORMULAR";
const char *const helpTextClientCondition = "(mandant = -1 or mandant = :MANDANT)";

// The image column carries its name, as the trees read folders from it.
QString helpTextStatement() {
  // The statement ends at FROM with no WHERE clause. requestHelpTexts appends each condition
  // through sqlAddWhere.
  return QStringLiteral(
      "select ID, SID, BEZ, For_formular, For_Block, For_Field, Inhalt,\r\n"
      "tv_own, tv_lvl, tv_pos, tv_hc, nvl( tv_img, 1) as TV_IMG, \r\n"
      "MANDANT, INS_USER, UPD_USER, DEL_USER, DELETED, \r\n"
      "filecontent, filename, filetype \r\n"
      "from KVD_S04 \r\n");
}

namespace {

// Returns true only when the request returned 0 and produced at least one row. A failed request
// and an empty result both give false, so callers cannot tell them apart.
bool requestHelpTexts(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QStringList &conditions,
                      const QStringList &values) {
  QString sql = helpTextStatement();
  for (const QString &condition : conditions) sql = sqlAddWhere(sql, condition, false);
  return data_request_bound(connection, datasource, sql, QString(), values, true) == 0 &&
         datasource->RecordCount() > 0;
}

}  // namespace

// Worked cases: with an empty formKey, main gets the conditions {general, client} and the values
// {client SID}, and general is not touched. With formKey "X", general is filled first, and main
// gets {form, client} with the values {"X", client SID}.
bool loadHelpTextdata(TnmqCustomConnection *connection, TnmqDatasource *main, TnmqDatasource *general,
                      const QString &formKey, bool &generalLoaded) {
  // This is reset before the try, so an exception thrown before the general request leaves it
  // false.
  generalLoaded = false;
  const QString generalCondition = QString::fromLatin1(helpTextGeneralCondition);
  bool rows = false;
  TnmqStandardFieldParams *params = main->nmqStandardFieldParams();
  try {
    main->SetTableName(kTable);
    QStringList conditions{generalCondition}, values;
    if (!formKey.isEmpty()) {
      general->SetTableName(kTable);
      // The result of the general request is ignored, so generalLoaded becomes true even when no
      // general rows came back.
      requestHelpTexts(connection, general, {generalCondition}, {});
      generalLoaded = true;
      conditions = {QString::fromLatin1(helpTextFormCondition)};
      values << formKey;
    }
    params->MDFilterActive = false;
    conditions << QString::fromLatin1(helpTextClientCondition);
    values << gloParamStr(QStringLiteral("GloMandantSID"));
    rows = requestHelpTexts(connection, main, conditions, values);
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("loadHelpTextdata()"));
    rows = false;
  }
  params->MDFilterActive = true;
  return rows;
}

// --- Saving ----------------------------------------------------------------------------------

QString savedEntryDescription(const QString &description, const QString &text, const QString &current) {
  // Example: with description "  " and text "Intro…", the description is blank, so the result of
  // memoFirstLine is tried next. If that is blank too, the row's current BEZ stays as it is.
  if (!description.trimmed().isEmpty()) return description;
  const QString first = memoFirstLine(text);
  if (!first.trimmed().isEmpty()) return first;
  return current;
}

bool saveHelptextdata(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &description,
                      const QString &text, const QString &formKey, const QString &blockName,
                      const QString &fieldName) {
  // The current BEZ is read before the write so that it can serve as the last fallback.
  datasource->asString(QStringLiteral("BEZ"),
                       savedEntryDescription(description, text, datasource->asString(QStringLiteral("BEZ"))));
  datasource->asString(QStringLiteral("For_Formular"), formKey);
  datasource->asString(QStringLiteral("For_Block"), blockName);
  datasource->asString(QStringLiteral("For_Field"), fieldName);
  // Only empty user fields receive "-1"; values already there are kept.
  for (const char *user : {"INS_USER", "UPD_USER", "DEL_USER"}) {
    const QString name = QString::fromLatin1(user);
    if (datasource->asString(name).isEmpty()) datasource->asString(name, QStringLiteral("-1"));
  }
  // The field changes are applied first. Inhalt is written as RTF bytes, posted and applied only
  // if that succeeds. A failure in the second apply leaves the first changes saved.
  if (apply_updates_ds(connection, datasource, false) != 0) return false;
  datasource->edit();
  datasource->DataSet()->FieldByName(QStringLiteral("Inhalt"))->SetAsBytes(plainTextToRtf(text));
  datasource->post();
  return apply_updates_ds(connection, datasource, false) == 0;
}

// --- Files -------------------------------------------------------------------------------------

bool isHelpTextHtmlFile(const QString &fileName) {
  // Only the text after the last dot counts: "a.HTML" gives true, "page.htm.bak" gives false.
  const QString extension = QFileInfo(fileName).suffix().toLower();
  return extension == QLatin1String("htm") || extension == QLatin1String("html");
}

QString chooseHelpTextFile(QObject *form) {
  QString chosen;
  // The masks stand for the extensions, so that "htm?" offers both
  // ".htm" and ".html".
  fileMatchOpenDialog()(form, QStringLiteral("Text- oder HTML-Datei laden"), QString(), chosen, false, nullptr,
                        QString(), QStringLiteral("Text-Dateien,HTML-Dateien"), QStringLiteral("*.txt,*.htm?"),
                        QString());
  return chosen;
}

// The checks short-circuit in order, so DataSet() is never dereferenced when the datasource is
// null or has no dataset.
bool isHelpTextDatasource(TnmqDatasource *datasource) {
  return datasource && datasource->DataSet() && datasource->DataSet()->Active() &&
         datasource->TableName().compare(kTable, Qt::CaseInsensitive) == 0 && datasource->FindField(kFileContent);
}

// When no loader is installed, this returns false without touching the row. On success, filetype
// is set to the lower-cased suffix ("Topic.HTML" gives "html") and filename to the path as given.
bool storeHelpTextHtmlFile(TnmqDatasource *datasource, const QString &fileName) {
  const THelpTextServices &installed = services();
  if (!installed.loadBlob || !installed.loadBlob(datasource, kFileContent, fileName)) return false;
  datasource->asString(QStringLiteral("filetype"), QFileInfo(fileName).suffix().toLower());
  datasource->asString(QStringLiteral("filename"), fileName);
  return true;
}

// The row is put into edit state first. Nothing here posts or applies, so the cleared values stay
// pending in the row.
void clearHelpTextFile(TnmqDatasource *datasource) {
  datasource->edit();
  datasource->BlobClear(kFileContent);
  datasource->asString(QStringLiteral("filetype"), QString());
  datasource->asString(QStringLiteral("filename"), QString());
}

// --- Transport -----------------------------------------------------------------------------------

const char *const helpTextNoDefinitionText =
    "Für das Objekt wurde keine Transport-Replikation-Definition hinterlegt.\r\n"
    "Wenden Sie sich bitte an den Systemverwalter.";

// The order decides which failure is reported. A missing service or an empty definition shows the
// information and returns false. After that, a null or hidden tree, or a missing dialog service,
// returns false without any message. The form's base name is passed as the settings section.
bool exportHelpTexts(TfrmnmqStdForm *form, TnmqCustomConnection *connection, TnmqDBTreeList *tree,
                     TnmqDatasource *datasource) {
  const THelpTextServices &installed = services();
  const QString definition =
      installed.transportDefinition ? installed.transportDefinition(QStringLiteral("kvd_s04")) : QString();
  if (definition.isEmpty()) {
    showInfo(QString::fromUtf8(helpTextNoDefinitionText));
    return false;
  }
  if (!tree || !tree->isVisible() || !installed.transportDialog) return false;
  return installed.transportDialog(form, connection, tree, datasource, form->FormBaseName(),
                                   QStringLiteral("Hilfethemen"), definition);
}

// This only shows the not-available notice.
void importHelpTexts() { showNotAvailable(); }
