// The logic of the transport-replication dialog: exporting all entries,
// the current entry with its sub-entries, or the current entry only of a
// form's datasource (each with its record tree) into a transport file, or
// running a transport batch file; the rules of its controls, its settings
// (keys "TransRep_*" in the calling form's section of the application ini)
// and the OK flow. Called from the catalogue form (section "frmKat") a
// record stands for the object table it describes, whose rows are
// exported. The form only mirrors this state.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TnmqCustomConnection;
class TnmqDatasource;

// The calling form's tree list as the dialog walks it.
class TTransieNodeWalker {
 public:
  enum Scope { AllRoots, FocusedWithChildren, FocusedOnly };
  virtual ~TTransieNodeWalker() = default;
  // Visits the scope's nodes in order with the datasource positioned on
  // each node's record; stops when visit answers False. Answers the number
  // of nodes visited.
  virtual int walk(Scope scope, const std::function<bool()> &visit) = 0;
};

class TTransieLogic {
 public:
  enum Mode { AllEntries = 0, WithSubEntries = 1, CurrentOnly = 2, Batch = 3 };
  enum Outcome { Stay, CloseOk, CloseCancel };

  // The six items of the import-mode pick list, value ";" text.
  static QStringList importModeItems();

  // walker may be null (no tree list: "with sub-entries" is disabled).
  TTransieLogic(TnmqCustomConnection *remoteServer, TTransieNodeWalker *walker, TnmqDatasource *datasource,
                const QString &section, const QString &baseFileName, const QString &definition, bool batchOnly);

  // Reads the settings and applies the rules (the dialog's start).
  void loadSettings();
  void saveSettings() const;

  void setMode(int mode);
  void setAppend(bool on);
  void setZip(bool on);
  void setEMail(bool on);
  // Leaving the batch edit with an existing file chooses the batch.
  void leaveBatchEdit();
  // The save dialog for the transport file and the open dialog (with the
  // remembered file) for the batch file; a choice goes into the edit.
  bool chooseFile();
  bool chooseBatch();

  Outcome ok();

  // ---- The state the form shows ----
  int mode = WithSubEntries;
  bool modeEnabled[4] = {true, true, true, true};
  QString fileName, batchFileName, importMode = QStringLiteral("6");
  bool append = false, zip = false, eMail = false, autoOpen = false;
  bool appendEnabled = true, zipEnabled = true, eMailEnabled = true;
  bool fileControlsEnabled = true, batchEditEnabled = false, exportPanelEnabled = true;
  QString title;

 private:
  QString iniFile() const;
  void updateBaseFileName();
  QString baseFileName() const;
  bool runBatch(const QString &file);
  bool runExport(const QString &file, bool &keyMissing);
  bool exportRecords(const QString &file, const QString &keyColumn, int count, class TTransReplica &replica,
                     TnmqDatasource *work);

  TnmqCustomConnection *remoteServer_;
  TTransieNodeWalker *walker_;
  TnmqDatasource *datasource_;
  QString section_, callerBaseName_, baseName_, definition_;
};
