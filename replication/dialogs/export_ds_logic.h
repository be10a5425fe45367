// The logic of the dataset export dialog: its choices (format, separators,
// text format, selection, append, protocol, zip, mail, open), the rules that
// tie the controls together, the settings in section "Export" of the
// application ini, and the OK flow that exports the rows behind a grid or
// tree list (or a bare datasource) as text, spreadsheet, HTML or XML. The
// form only mirrors this state; every box and file dialog goes through the
// message output and the UI service.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TnmqDatasource;

// The export of a datasource's rows into a table of its database ("Export
// in Tabelle"): table name, key fields, source, first field as key, keep
// the table; True when every row was copied. The program installs the
// routine at start-up; until then the mode shows the "not available" box.
using TExportToTableProc = std::function<bool(const QString &table, const QString &keyFields, TnmqDatasource *source,
                                              bool firstFieldAsKey, bool keepTable)>;
void setExportToTableProc(TExportToTableProc proc);
const TExportToTableProc &exportToTableProc();
// Whether the table is there on the datasource's database (the table mode
// asks whether to empty only a table that is). Until the program installs
// it, every table counts as there.
using TExportTableExistsProc = std::function<bool(const QString &table, TnmqDatasource *source)>;
void setExportTableExistsProc(TExportTableExistsProc proc);
const TExportTableExistsProc &exportTableExistsProc();

// The rows a grid or tree list shows, as the export dialog needs them
// (replication/ui/item_view_export_rows.h serves them from an item view).
class TExportRowsView {
 public:
  virtual ~TExportRowsView() = default;
  virtual bool isTree() const = 0;
  virtual int selectedCount() const = 0;
  virtual void clearSelection() = 0;
  // Writes the shown columns of all or of the selected rows in the format
  // "xls" (spreadsheet content), "htm" or "xml"; False when the file could
  // not be written.
  virtual bool exportRows(const QString &fileName, const QString &format, bool allRows) = 0;
};

enum TExportSelection { esCurrent, esSelected, esAll };

// "Datasource ungültig" without a datasource, "Dataset ungültig" without
// its dataset (both shown); True when the dialog can work.
bool exportSourceValid(TnmqDatasource *datasource);

class TExportDsLogic {
 public:
  // Format indices of lst1; fmtTable copies the rows into a table of the
  // datasource's database.
  enum { fmtText = 0, fmtExcel = 1, fmtHtml = 2, fmtXml = 3, fmtTable = 4, formatCount = 5 };

  static QStringList formatItems();
  static QStringList fieldSeparatorItems();
  static QStringList recordSeparatorItems();
  static QStringList decimalSeparatorItems();
  static QStringList textQuoteItems();
  static QStringList textFormatItems();
  static QStringList importModeItems();

  // rows may be null (a bare datasource).
  TExportDsLogic(TnmqDatasource *datasource, TExportRowsView *rows);

  // The preparation of the dialog: selection panel, standard settings, the
  // initial format (when 0 or more), the file from the initial name, the
  // saved LastFile or "export.txt", the saved settings, GloTempPath for a
  // name without folder, and the open flag.
  void prepare(int initialFormat, const QString &initialFile, bool openFlag);
  // The standard settings (btnStandard); the format rules are the
  // caller's next step (setFormat).
  void applyStandard();
  // Stores every setting but LastFile (btnSave).
  void saveSettings() const;
  // Reads the saved settings, the format included (an index outside the
  // list selects none); the format rules are the caller's next step.
  void restoreSettings();

  // The format rules; the file keeps its name and takes the format's
  // extension (the table mode leaves it). An index outside the list
  // selects nothing.
  void setFormat(int index);
  void setAppend(bool on);
  void setAutoOpen(bool on);
  void setAutoZip(bool on);
  void setAutoEMail(bool on);
  void setDetailsShown(bool shown);
  QString detailsCaption() const;
  // The save dialog "Export in Datei"; a choice goes into fileName.
  bool chooseFile();

  // The OK button: True when the export succeeded (the dialog closes).
  bool ok();

  // ---- The state the form shows ----
  int format = fmtText;  // -1: none selected
  QString fieldSeparator, recordSeparator, decimalSeparator, textQuote, textFormat, memoLength, importMode;
  bool caption = false, fixedLength = false, append = false, protocol = false, clipboard = false;
  bool autoOpen = false, autoZip = false, autoEMail = false;
  TExportSelection selection = esAll;
  bool selectionPanelVisible = false;
  bool selectionEnabled[3] = {true, true, true};
  bool textControlsEnabled = true;  // separators, text format, clipboard
  bool fileControlsEnabled = true;  // the file, its button, "öffnen", ZIP, EMail
  bool detailsEnabled = true;       // the details button
  bool appendEnabled = true, protocolEnabled = true;
  bool detailsShown = false;
  QString fileName;

 private:
  bool isText() const { return format == fmtText; }
  bool isTable() const { return format == fmtTable; }
  // "Export in Tabelle": asks the table name and, for a table that is
  // there, whether to empty it; a success is confirmed.
  bool exportTable();
  bool replaceTarget(const QString &file);
  bool exportText(const QString &quote);
  bool exportRows(QString &target, QString &requested);
  void finishSuccess(QString target, const QString &requested);

  TnmqDatasource *datasource_;
  TExportRowsView *rows_;
};
