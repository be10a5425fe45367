// The dataset export dialog's rules, settings and OK flow.
#include "replication/dialogs/export_ds_logic.h"

#include <QFileInfo>

#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_dialogs.h"
#include "foundation/file_errors.h"
#include "foundation/file_routines.h"
#include "foundation/folder_routines.h"
#include "foundation/ini_routines.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_routines.h"
#include "platform/input_query.h"
#include "replication/export/ds_text_export.h"
#include "replication/export/export_delivery.h"
#include "replication/export/transport_export.h"

namespace {

// Every setting this dialog reads or writes lives in this ini section.
const QString kSection = QStringLiteral("Export");
const QString kDoubleQuote = QStringLiteral("\"");
// Used both as the "no separator" field choice and as the "no quote" text choice; ok() turns it
// into an empty quote.
const QString kNoQuote = QStringLiteral("(kein)");

QString iniFile() { return gloParamStr(QStringLiteral("GloIniFile")); }

QString readSetting(const char *key, const QString &def) { return readIni(iniFile(), kSection, QLatin1String(key), def); }
// Only a case-insensitive "on" counts as true, so a stored "ON" reads as true while "1" or "yes"
// reads as false.
bool readOnOff(const char *key, bool def) {
  return readSetting(key, def ? QStringLiteral("on") : QStringLiteral("off")).compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0;
}
void writeSetting(const char *key, const QString &value) { writeIni(iniFile(), kSection, QLatin1String(key), value, false); }
QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// The extension a format gives the file; the spreadsheet writes .xlsx
// content, so its files are named for it.
QString formatExtension(int format) {
  // The index is the format number: 0 csv, 1 xlsx, 2 htm, 3 xml.
  static const char *const kExt[] = {"csv", "xlsx", "htm", "xml"};
  // The table mode (4) and "none" (-1) get an empty extension.
  return format >= 0 && format < 4 ? QLatin1String(kExt[format]) : QString();
}

// A function-local static holds the routine; it stays an empty std::function until
// setExportToTableProc fills it, which exportTable checks.
TExportToTableProc &tableExport() {
  static TExportToTableProc proc;
  return proc;
}

// Empty until installed; exportTable then treats every table as existing.
TExportTableExistsProc &tableExists() {
  static TExportTableExistsProc proc;
  return proc;
}

// Picks the singular wording for exactly one row; for 5 rows into T it reads "Es wurden 5
// Datensätze in die Tabelle T exportiert."
QString exportedRowsText(int rows, const QString &table) {
  return rows == 1 ? QStringLiteral("Es wurde 1 Datensatz in die Tabelle %1 exportiert.").arg(table)
                   : QStringLiteral("Es wurden %1 Datensätze in die Tabelle %2 exportiert.").arg(rows).arg(table);
}

}  // namespace

void setExportToTableProc(TExportToTableProc proc) { tableExport() = std::move(proc); }
const TExportToTableProc &exportToTableProc() { return tableExport(); }
void setExportTableExistsProc(TExportTableExistsProc proc) { tableExists() = std::move(proc); }
const TExportTableExistsProc &exportTableExistsProc() { return tableExists(); }

bool exportSourceValid(TnmqDatasource *datasource) {
  // The null datasource is tested first, so DataSet() is only called on a real datasource.
  const QString problem = !datasource ? QStringLiteral("Datasource ungültig")
                          : !datasource->DataSet() ? QStringLiteral("Dataset ungültig")
                                                   : QString();
  if (!problem.isEmpty()) showError(problem);
  return problem.isEmpty();
}

// ---- Lists ----------------------------------------------------------------

QStringList TExportDsLogic::formatItems() {
  // The spreadsheet entry names the kind of file the export writes.
  return {QStringLiteral("Text-Datei (*.csv)"), QStringLiteral("Excel-Datei (*.xlsx)"), QStringLiteral("HTML-Datei (*.htm)"),
          QStringLiteral("XML-Datei (*.xml)"), QStringLiteral("Export in Tabelle")};
}
QStringList TExportDsLogic::fieldSeparatorItems() {
  return {QStringLiteral("Semikolon"), QStringLiteral("Komma"), QStringLiteral("Punkt"), QStringLiteral("Doppelpunkt"),
          QStringLiteral("#"), QStringLiteral("|"), QStringLiteral("Tab"), QStringLiteral("Leerzeichen"), kNoQuote};
}
QStringList TExportDsLogic::recordSeparatorItems() { return {QStringLiteral("CrLf"), QStringLiteral("Cr"), QStringLiteral("Lf")}; }
QStringList TExportDsLogic::decimalSeparatorItems() { return {QStringLiteral(","), QStringLiteral(".")}; }
QStringList TExportDsLogic::textQuoteItems() { return {kNoQuote, QStringLiteral("'"), kDoubleQuote}; }
QStringList TExportDsLogic::textFormatItems() { return {QStringLiteral("Windows (ANSI)"), QStringLiteral("DOS (ASCII)")}; }
QStringList TExportDsLogic::importModeItems() {
  return {QStringLiteral("0;Anhängen;Alle Datensätze (zusätzlich) anhängen"),
          QStringLiteral("1;Ergänzen;Alle Datensätze die vorhanden sind ignorieren, restliche anhängen"),
          QStringLiteral("2;Ersetzen;Alle Datensätze die vorhanden sind löschen, alle Datensätze anhängen"),
          QStringLiteral("3;Aktualisieren;Alle Datensätze die vorhanden sind updaten, restliche anhängen")};
}

// ---- Preparation and settings ------------------------------------------

TExportDsLogic::TExportDsLogic(TnmqDatasource *datasource, TExportRowsView *rows)
    : datasource_(datasource), rows_(rows) {}

void TExportDsLogic::prepare(int initialFormat, const QString &initialFile, bool openFlag) {
  // The selection panel only makes sense with a grid or tree behind the dialog.
  selectionPanelVisible = rows_ != nullptr;
  if (rows_) {
    const bool tree = rows_->isTree();
    // A tree, or fewer than two selected rows, exports everything: with 1 selected row the choice
    // is esAll, with 3 it is esSelected.
    selection = tree || rows_->selectedCount() < 2 ? esAll : esSelected;
    if (tree) selectionEnabled[esCurrent] = selectionEnabled[esSelected] = false;
  }
  // The standard values come first so that restoreSettings has a base for any key the ini lacks.
  applyStandard();
  setFormat(initialFormat >= 0 ? initialFormat : format);
  setDetailsShown(false);
  // unixPath normalises the given name before it is split into file name and folder.
  QString name = getFileName(unixPath(initialFile));
  QString folder = getFilePath(unixPath(initialFile));
  // Without a given name, the file of the last successful export (written by finishSuccess) is
  // used.
  if (name.isEmpty()) {
    const QString last = unixPath(readSetting("LastFile", QString()));
    name = getFileName(last);
    folder = getFilePath(last);
  }
  if (name.isEmpty()) name = QStringLiteral("export.txt");
  // Reading the saved settings replaces format with the saved LastMode, or -1 when it is out of
  // range.
  restoreSettings();
  // A bare file name is placed in the global temporary folder.
  if (folder.isEmpty()) folder = includeBackslash(unixPath(gloParamStr("GloTempPath")));
  autoOpen = openFlag;
  fileName = folder + name;
  // The rules run again on the format as it now stands, with fileName set, so the name takes that
  // format's extension.
  setFormat(format);
}

void TExportDsLogic::applyStandard() {
  format = fmtText;
  fieldSeparator = QStringLiteral("Semikolon");
  recordSeparator = QStringLiteral("CrLf");
  decimalSeparator = QStringLiteral(".");
  textQuote = kDoubleQuote;
  caption = false;
  textFormat = textFormatItems().first();
  memoLength = QStringLiteral("100");
  append = false;
  protocol = false;
  // Import mode 3 is the "Aktualisieren" entry of importModeItems.
  importMode = QStringLiteral("3");
}

// LastFile is missing here because finishSuccess writes it only after a successful export.
void TExportDsLogic::saveSettings() const {
  writeSetting("LastMode", QString::number(format));
  writeSetting("TrennFeld", fieldSeparator);
  writeSetting("TrennSatz", recordSeparator);
  writeSetting("TrennDeci", decimalSeparator);
  writeSetting("TrennText", textQuote);
  writeSetting("Caption", onOff(caption));
  writeSetting("FileAppend", onOff(append));
  writeSetting("FileProt", onOff(protocol));
  writeSetting("Clipboard", onOff(clipboard));
  writeSetting("Textformat", textFormat);
  writeSetting("Memolen", memoLength);
  writeSetting("TransImportMode", importMode);
}

void TExportDsLogic::restoreSettings() {
  fieldSeparator = readSetting("TrennFeld", QStringLiteral("Semikolon"));
  recordSeparator = readSetting("TrennSatz", QStringLiteral("CrLf"));
  decimalSeparator = readSetting("TrennDeci", QStringLiteral("."));
  textQuote = readSetting("TrennText", kDoubleQuote);
  caption = readOnOff("Caption", true);
  append = readOnOff("FileAppend", false);
  protocol = readOnOff("FileProt", false);
  clipboard = readOnOff("Clipboard", false);
  textFormat = readSetting("Textformat", textFormatItems().first());
  memoLength = readSetting("Memolen", QStringLiteral("100"));
  importMode = readSetting("TransImportMode", QStringLiteral("3"));
  // readIniInt falls back to 0, the text format, when the key is missing.
  const int saved = readIniInt(iniFile(), kSection, QStringLiteral("LastMode"), 0);
  // A saved value of 7, for example, gives -1, and setFormat then leaves every control as it is.
  format = saved >= 0 && saved < formatCount ? saved : -1;
}

// ---- Control rules ---------------------------------------------------------

void TExportDsLogic::setFormat(int index) {
  // With no valid format, the control flags and the file name keep their previous values.
  format = index >= 0 && index < formatCount ? index : -1;
  if (format < 0) return;
  const bool text = isText(), table = isTable();
  // The table mode keeps the details open for its append box.
  if (!text && !table && detailsShown) setDetailsShown(false);
  textControlsEnabled = text;
  fileControlsEnabled = !table;
  detailsEnabled = text || table;
  // Clipboard export only exists for text, so the flag is reset when leaving that format.
  if (!text) clipboard = false;
  appendEnabled = text || table;
  protocolEnabled = text;
  // A text file and a table take every row.
  for (bool &enabled : selectionEnabled) enabled = !text && !table;
  if (text || table) selection = esAll;
  // The table mode keeps the name untouched; for the others, the extension that removeFileExt
  // strips is replaced by formatExtension's, so format 2 turns a .csv name into .htm.
  if (!fileName.isEmpty() && !table) fileName = removeFileExt(fileName) + QLatin1Char('.') + formatExtension(format);
}

void TExportDsLogic::setAppend(bool on) {
  append = on;
  // Turning append on clears caption; turning it off leaves caption as it was.
  if (on) caption = false;
}
void TExportDsLogic::setAutoOpen(bool on) {
  autoOpen = on;
  // Opening the file is exclusive with zipping and mailing it.
  if (on) autoZip = autoEMail = false;
}
void TExportDsLogic::setAutoZip(bool on) {
  autoZip = on;
  if (on) autoOpen = false;
}
void TExportDsLogic::setAutoEMail(bool on) {
  autoEMail = on;
  if (on) {
    // Mail implies zip, because finishSuccess delivers zipped files whenever autoEMail is set.
    autoZip = true;
    autoOpen = false;
  }
}
void TExportDsLogic::setDetailsShown(bool shown) { detailsShown = shown; }
QString TExportDsLogic::detailsCaption() const {
  return detailsShown ? QStringLiteral("<< Details") : QStringLiteral(">> Details");
}

bool TExportDsLogic::chooseFile() {
  static const char *const kExt[] = {"csv;txt", "xlsx", "htm;html", "xml"};
  static const char *const kDesc[] = {"CSV-Dateien", "Excel-Dateien", "HTML-Dateien", "XML-Dateien"};
  // The table mode and "no format" use the text filters so that the arrays are never indexed with
  // 4 or -1.
  const int f = format < 0 || isTable() ? fmtText : format;
  const QString chosen = selectFileToSave(nullptr, QStringLiteral("Export in Datei"), getFilePath(fileName),
                                          getFileName(fileName), QLatin1String(kDesc[f]), QLatin1String(kExt[f]));
  if (chosen.isEmpty()) return false;
  fileName = chosen;
  return true;
}

// ---- OK ------------------------------------------------------------------------

// Asks before replacing an existing file and deletes it. False when the
// user keeps it or it cannot be deleted (shown).
bool TExportDsLogic::replaceTarget(const QString &file) {
  // A missing file needs neither a question nor a delete.
  if (!QFileInfo::exists(file)) return true;
  if (!confirmOverwrite(file)) return false;
  if (deleteFileQuiet(file)) return true;
  showError(QStringLiteral("Die Datei ") + file + QStringLiteral(" kann nicht überschrieben werden. ") +
            QStringLiteral("Schließen Sie bitte die Datei in anderen Anwendungen oder wählen Sie einen anderen Dateinamen aus."));
  return false;
}

bool TExportDsLogic::exportText(const QString &quote) {
  // The target "clipboard" stands for the clipboard; otherwise a blank name falls back to
  // export.txt in the working folder.
  QString target = clipboard ? QStringLiteral("clipboard") : fileName.trimmed();
  if (target.isEmpty()) target = QStringLiteral("export.txt");
  QString requested = target;
  // copyToTempPath may redirect target to a temporary working copy, while requested keeps the name
  // the user asked for; append is passed so the working copy can start from the existing file.
  if (!clipboard && !copyToTempPath(target, requested, append)) return false;
  const TTempPathCopy workingCopy(target, requested);
  // Without append, an existing target is confirmed again here.
  if (!clipboard && !append && QFileInfo::exists(target) && !confirmOverwrite(target)) return false;
  // Controls are disabled around the export and enabled again whatever its result.
  datasource_->disableControls();
  const bool ok =
      fixedLength
          ? exportDsFixed(datasource_, target, QString(), decimalSeparator, fieldSeparator, recordSeparator, textFormat,
                          memoLength.toInt(), caption, append, protocol)
          : exportDsDelimited(datasource_, target, QString(), decimalSeparator, fieldSeparator, recordSeparator,
                              textFormat, quote, caption, append, protocol);
  datasource_->enableControls();
  // Only a file goes through the move, delivery and report; a clipboard export is done once the
  // exporter returns.
  if (ok && !clipboard) finishSuccess(target, requested);
  return ok;
}

bool TExportDsLogic::exportRows(QString &target, QString &requested) {
  // Indexed by format, which ok() only passes here for 1 to 3; the spreadsheet is asked for "xls"
  // content even though the file is named .xlsx.
  static const char *const kFormat[] = {"", "xls", "htm", "xml"};
  target = fileName.trimmed();
  // A name without extension gets the upper-case one, so "C:/out/list" with HTML becomes
  // "C:/out/list.HTM".
  if (getFileExt(target).isEmpty()) target += QLatin1Char('.') + formatExtension(format).toUpper();
  requested = target;
  // Without a grid or tree there are no rows to write.
  if (!rows_) {
    showNotAvailable();
    return false;
  }
  if (!copyToTempPath(target, requested, false)) return false;
  // The selected rows are written only when the selection is not esAll; the current-row choice is
  // not passed on here.
  return rows_->exportRows(target, QLatin1String(kFormat[format]), selection == esAll);
}

// Brings the file home from the temporary folder and delivers it.
void TExportDsLogic::finishSuccess(QString target, const QString &requested) {
  // The folder of the requested name is created before the working copy is moved there.
  ensureDirectory(getFilePath(requested));
  // If the move fails, the success is not reported and LastFile keeps its old value.
  if (!moveFromTempPath(target, requested)) return;
  if (autoZip || autoEMail) deliverExportFile(target, false, true, autoEMail, false);
  // When the file is about to open, no info box is shown first.
  if (!autoOpen) showInfo(QStringLiteral("Die Datei ") + target + QStringLiteral(" wurde erstellt."));
  // prepare reads this back as the default file next time.
  writeSetting("LastFile", target);
  if (autoOpen) shellOpen(target);
}

bool TExportDsLogic::exportTable() {
  // The mode reports "not available" until the program installs its table routine.
  if (!exportToTableProc()) {
    showNotAvailable();
    return false;
  }
  QString table = QStringLiteral("kvd_export");
  // Cancelling the name prompt ends the export with false and no message.
  if (!InputQuery(QStringLiteral("Export in Tabelle"), QStringLiteral("Tabellenname: "), table)) return false;
  table = table.trimmed();
  bool keepTable = true;
  // Without a checker, the table counts as existing, so the question below is asked.
  const bool there = !exportTableExistsProc() || exportTableExistsProc()(table, datasource_);
  // When appending, the rows are added and nothing is asked.
  if (!append && there) {
    const int answer = askYesNoCancel(QStringLiteral("Wollen Sie alle vorhandenen Datensätze in der Tabelle ") + table +
                                      QStringLiteral(" löschen?"));
    // 99 cancels the whole export; an answer of 0 clears keepTable, and any other answer keeps it.
    if (answer == 99) return false;
    keepTable = answer != 0;
  }
  bool done = false;
  {
    // The inner block limits the wait object to the export call, so it ends before the info box
    // appears.
    const THourGlass wait;
    // No key fields are given and the first field is not used as a key.
    done = exportToTableProc()(table, QString(), datasource_, false, keepTable);
  }
  // The count comes from the datasource's RecordCount, not from the table routine.
  if (done) showInfo(exportedRowsText(datasource_->RecordCount(), table));
  return done;
}

bool TExportDsLogic::ok() {
  // GloError is cleared first so that only an error set during this export is shown at the end.
  if (nmqContext()) nmqContext()->SetGloParamStr(QStringLiteral("GloError"), QString());
  // The table export asks and reports on its own.
  if (isTable()) {
    const bool success = exportTable();
    // The table mode is stored as the last mode even when it failed or was cancelled.
    writeSetting("LastMode", QString::number(format));
    return success;
  }
  const QString quote = textQuote == kNoQuote ? QString() : textQuote;
  fileName = fileName.trimmed();
  // A clipboard export touches no file, and appending keeps the file it
  // appends to.
  const bool keepFile = isText() && (clipboard || append);
  // Without a format there is no file to replace; a declined or failed replacement stops here and
  // keeps the dialog open.
  if (format >= 0 && !keepFile && !replaceTarget(fileName)) return false;
  hourGlassOn();
  // Clearing the grid selection before an "all rows" export keeps the row view from treating it as
  // a selection.
  if (selection == esAll && rows_) rows_->clearSelection();
  bool success = false;
  if (isText()) {
    success = exportText(quote);
  } else if (format > 0) {
    QString target, requested;
    success = exportRows(target, requested);
    if (success) finishSuccess(target, requested);
  } else {
    // Only format -1 reaches this branch; success stays false, but no error box follows because
    // format is negative.
    LogInternalWarning(QStringLiteral("TfrmExportDs.btnOkClick : Modus nicht unterstuetzt"));
  }
  hourGlassOff();
  writeSetting("LastMode", QString::number(format));
  if (!success && format >= 0) {
    const QString error = gloParamStr("GloError");
    // Without a message from the exporters, the last I/O error text is shown as an error; a
    // message they left is shown as info.
    if (error.isEmpty()) showError(ioErrorText());
    else showInfo(error);
  }
  return success;
}
