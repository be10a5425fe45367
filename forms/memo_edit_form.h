// TfrmnmqMemoEditForm, the framework's modal text editor: it shows a text
// read-only, edits a text value, or shows and saves the stored rich text of
// a record (a kvd_D0018 row). Every opening goes through ShowMemoEditForm,
// usually by one of its entry points ShowMemoText, EditMemoText and
// SelectTextBlock. In mode 4 it is the picker and editor of the text blocks
// of a form key (kvd_A0018, a tree of folders and entries), in mode 6 the
// browser of help texts (kvd_S04); both share the trees, the showing of the
// focused entry, the settling of pending changes and the new rows
// (memo_edit_katalog.cpp). installMemoServices (memo_services.h) puts the memo dialogs and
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
class TnmqDBGrid;
class TnmqDBTreeList;
class TnmqFilterGridStrip;
class TnmqSplitter;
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
  // Lets go of the filter row and the trees before their datasources go.
  ~TfrmnmqMemoEditForm() override;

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

  // ---- Text blocks and help texts (modes 4 and 6, memo_edit_katalog.cpp) ----
  // "Textbaustein einfügen (F2)": picks a block of the form key and inserts
  // its text at the caret (cut to the memo's maximum length).
  void acttbExecute();
  // "Textbaustein speichern (F3)": stores the editor's text as a new block
  // of the form key; without a description and first line nothing.
  void actsavetbExecute();
  // Settles the pending changes of dsKatData: the posted but not applied
  // rows, then a modified description or text. With ask the question
  // "Wollen Sie die Änderungen speichern?" (Yes saves, No discards what is
  // not applied, Cancel keeps everything); without it the entry is saved.
  // True on success; False for Cancel and for a failed save. The window
  // stays open either way. Outside modes 4 and 6 always True.
  bool SettleChanges(bool ask);
  // Saves the current row of dsKatData with the shown description and text
  // (the text block, or the help text in mode 6). True when applied.
  bool SaveEntry();
  // Shows the focused entry of the tree that last had the focus.
  void ShowFocusedEntry();
  // "&Neuen Eintrag", "Neuer Untereintrag" and "Neuen Ordner".
  enum TNewRowKind { nrkEntry, nrkChild, nrkFolder };
  void NewRow(TNewRowKind kind);
  // "&Löschen": the tree deletes its current entry, the change is applied.
  void actDelEntryExecute();
  // Mode 6 (help texts, memo_edit_help_texts.cpp). loadHelpTextdata loads
  // the help texts and answers whether rows came; saveHelptextdata writes
  // the shown help text into the row and applies it (SaveEntry, which
  // calls it, then marks the editor saved).
  bool loadHelpTextdata();
  bool saveHelptextdata();

  TnmqMemo *Editor;
  QPlainTextEdit *Editor1;  // hidden: plain text of the stored rich text
  TnmqPanel *panelBeschreibung;
  TnmqEdit *edBeschreibung;
  TnmqPanel *panelLeft;
  TnmqSplitter *SplitterLeft;
  TnmqPanel *panelMatchFilterGrid;
  TnmqDBGrid *gMatchFilterGrid;
  TnmqPanel *panelFilterSpacer;
  TnmqFilterGridStrip *MatchFilterStrip;
  TnmqDBTreeList *tv0;
  TnmqSplitter *SplitterTv1;
  TnmqDBTreeList *tv1;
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
  // Modes 4 and 6 (memo_edit_katalog.cpp).
  void buildTrees();
  void buildEntryActions();
  void prepareTextBlocks();
  bool loadTextBlocks();
  bool saveTextBlock();
  bool settlePostedRows(bool ask, bool &settled);
  void discardPendingRows();
  void showEntryOf(TnmqDatasource *ds);
  void setEntryLook(bool editable);
  void insertTextBlock(const QString &text);
  bool settleSuppressed() const;
  // Mode 6 (memo_edit_help_texts.cpp): the preparation (False when there
  // is nothing to show) and what showing an entry adds.
  bool prepareHelpTexts();
  void showHelpTextEntry(TnmqDatasource *ds);
  // "Hilfethemen exportieren" and "Hilfethemen importieren" in "&Extras".
  void buildHelpTextActions();
  // "Datei öffnen" on a help text: an HTML file becomes its file content,
  // another file its text.
  void loadFileIntoHelpText();
  // The chosen file's text replaces the editor's after the question; False
  // when declined or unreadable (reported).
  bool replaceTextFromFile(const QString &fileName);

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
  QString givenText_;
  TnmqDBTreeList *lastTree_ = nullptr;  // the tree that last received the focus
  int settleDepth_ = 0;  // > 0: no settling before a scroll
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
// The text up to its first line break.
QString memoFirstLine(const QString &text);
// "Zeile: %3d  Spalte: %3d".
QString memoPositionText(int line, int column);
// "Textlänge: n", with "/max" when a maximum is set.
QString memoLengthText(int length, int maxLength);
// "&Wiederholen" in retry mode, else "Speichern" while modified, else "Ok".
QString memoOkCaption(bool retryMode, bool modified);
// The overflow warning: True when it must show now (over the maximum and
// armed; it disarms). At or below the maximum it is armed again.
bool memoOverflowWarningDue(int length, int maxLength, bool &armed);
// The stored rich text's statement; the reference table (upper case) and
// id are its parameters, in this order.
QString storedRtfStatement();

// Opens the editor in mode 4 as the picker of the form key's text blocks
// (formName; block and field name are not stored). True on OK; result is
// then the ID of the focused block (empty without one).
bool SelectTextBlock(const QString &caption, const QString &text, QString &result, bool editable, bool noWrap,
                     bool toolBar, const QString &formName, const QString &blockName, const QString &fieldName);
