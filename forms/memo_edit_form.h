// TfrmnmqMemoEditForm, the framework's modal text editor: it shows a text
// read-only, edits a text value, or shows and saves the stored rich text of
// a record (a kvd_D0018 row). Every opening goes through ShowMemoEditForm,
// usually by one of its entry points ShowMemoText and EditMemoText; the
// text-block and help-text modes (4 and 6) are not built yet and answer
// False. installMemoServices (memo_services.h) puts the memo dialogs and
// the memo-cell editor of the standard forms into their seams at start-up.
//
// The small rules of the form (form key, caption, status texts, overflow
// warning, OK caption) are free functions so that tests can table them.
#pragma once

#include <QKeySequence>
#include <QString>

#include "forms/std_form_db.h"

class QIODevice;
class QPushButton;
class QPlainTextEdit;
class QTreeWidget;
class TnmqClientDataSet;
class TnmqDatasource;
class TnmqEdit;
class TnmqMemo;

// Modes of ShowMemoEditForm.
enum TMemoEditMode {
  memoModeText = 1, memoModeStoredRtf = 2, memoModeMessage = 3, memoModeTextBlocks = 4,
  memoModeTextFormat = 5, memoModeHelpTexts = 6
};

class TfrmnmqMemoEditForm : public TfrmnmqStdFormDB {
  Q_OBJECT

 public:
  explicit TfrmnmqMemoEditForm(QWidget *owner = nullptr);

  // Opening steps 3 to 16 of ShowMemoEditForm; False when the mode has
  // nothing to show.
  bool Prepare(const QString &caption, const QString &text, QIODevice *source, bool editable, bool toolBar,
               bool retryMode, bool retryEnabled, int mode, bool helpButton, const QString &caretPos,
               int maxLength);
  // The result text of an OK close, after the mode table.
  QString ResultTextOfMode() const;

  int Mode() const { return mode_; }
  bool RetryMode() const { return retryMode_; }
  bool TextModified() const { return modified_; }
  QString BaselineText() const { return baseline_; }
  QString Caption() const { return caption_; }

  // Refreshes the three status panels and the overflow warning.
  void UpdateStatus();
  // Sets the modified state from the two edits and the OK caption.
  void UpdateModified();
  // Settles the pending changes (the stored rich text in modes 2 and 3),
  // then closes with OK.
  void actOKExecuteMemo();
  void actSaveAsExecute();
  void actFileOpenExecute();
  void actWordWrapExecute();
  void actFontChangeExecute();
  void actFontRestoreExecute();

  TnmqMemo *Editor;
  QPlainTextEdit *Editor1;  // hidden: plain text of the stored rich text
  TnmqPanel *panelBeschreibung;
  TnmqEdit *edBeschreibung;
  TnmqPanel *panelLeft;
  QTreeWidget *tv0;
  QTreeWidget *tv1;
  QWidget *gMatchFilterGrid;
  TnmqPanel *panelButtons;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  QPushButton *btnTextblockInsert;
  QPushButton *btnTextblockSave;
  QWidget *CoolBar1;
  TnmqToolBar *ToolBar1, *ToolBar2, *ToolBar3;
  QWidget *FormatControls;
  TnmqDatasource *dsKatData, *dsKatData1, *dstemp, *dsMoveData, *dsMatchFilterGrid;
  TnmqClientDataSet *cdsKatData, *cdsKatData1, *cdstemp, *cdsMoveData, *cdsMatchFilterGrid;

 protected:
  void DoShow() override;
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void buildComponents();
  void buildButtons();
  void buildToolBars();
  void buildMemoActions();
  TnmqAction *memoAction(const char *name, const QString &caption, QKeySequence key = {});
  void prepareText(const QString &text);
  void prepareStoredRtf(const QString &text, QIODevice *source);
  void loadStoredRtf(const QString &text);
  bool saveStoredRtf();
  void applyToolBarLayout(bool toolBar, bool editable);
  void applyWordWrap(bool on);
  void applyPlainFont();
  void applySavedFont();
  void setFormatControlsVisible(bool visible);
  void setTextsUnmodified();
  void placeCaret();
  bool confirmDiscard();
  bool rtfChosen() const;

  int mode_ = memoModeText;
  bool retryMode_ = false;
  bool modified_ = false;
  bool formatSwitch_ = false;
  bool overflowArmed_ = true;
  int maxLength_ = 0;
  QString baseline_;
  QString caption_;
  QString caretPos_;
  QString fontText_;
  bool storedRow_ = false;
};

// ---- Entry points ------------------------------------------------------------

// Prepares the editor for mode, shows it modally and frees it. result holds
// the given text on entry; True for an OK close (result then the mode's
// result text), False otherwise (result unchanged). saveKind has no effect.
bool ShowMemoEditForm(const QString &caption, const QString &text, QString &result, QIODevice *source,
                      bool editable, bool noWrap, bool toolBar, bool retryMode, bool retryEnabled, int mode,
                      int saveKind, bool helpButton, const QString &caretPos, int maxLength);
// Read-only display: mode 1, or mode 2 on the stored rich text of the
// reference when refTable is not empty. The result text is discarded.
bool ShowMemoText(const QString &caption, const QString &text, bool toolBar, const QString &refTable,
                  const QString &refId);
// Edits a text: mode 1 with plainOnly, else mode 5; the form key becomes
// formName. blockName and fieldName are not used.
bool EditMemoText(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                  bool toolBar, const QString &formName, const QString &blockName, const QString &fieldName,
                  int saveKind, bool plainOnly, int maxLength);

// ---- Unit-wide state and rules -------------------------------------------------

// The form key that selects text blocks and help texts, and the reference
// of a stored rich text (table in upper case).
QString memoFormKey();
void setMemoFormKey(const QString &key);
QString memoRefTable();
QString memoRefId();
void setMemoReference(const QString &table, const QString &id);

// The key rule of the opening: "frmD010104" becomes "frmD0101", empty takes
// GloObjFormname, then a trailing "_" and number not starting with 0 goes.
QString fixMemoFormKey(const QString &key);
// CR LF by two blanks, a single CR or LF by one.
QString flattenCaption(const QString &caption);
// "Zeile: %3d  Spalte: %3d".
QString memoPositionText(int line, int column);
// "Textlänge: n", with "/max" when a maximum is set.
QString memoLengthText(int length, int maxLength);
// "&Wiederholen" in retry mode, else "Speichern" while modified, else "Ok".
QString memoOkCaption(bool retryMode, bool modified);
// The overflow warning: True when it must show now (over the maximum and
// armed; it disarms). At or below the maximum it is armed again.
bool memoOverflowWarningDue(int length, int maxLength, bool &armed);
// The stored rich text's statement for a reference (values as literals).
QString storedRtfStatement(const QString &refTable, const QString &refId);
