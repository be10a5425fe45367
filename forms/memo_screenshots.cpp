// Screenshot entries of the memo dialog (information text, SQL error with
// Retry) and of the text editor (plain text, stored rich text, text blocks).
#include <QFont>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/memo_controls.h"
#include "controls/tree_models.h"
#include "controls/memo_dialog.h"
#include "data/custom_connection.h"
#include "data/default_connection.h"
#include "forms/memo_edit_form.h"
#include "forms/screenshot_registry.h"
#include "foundation/context.h"
#include "platform/rtf_codec.h"

namespace {

// The statement shown under the error header in the SQL error screenshot.
const QString kStatement = QStringLiteral(
    "select ID, CODE, BEZ\r\n  from KVD_DEMO\r\n where CODEX = 'A'\r\n order by CODE");

// A plain information dialog, read-only and in a fixed-pitch font.
QWidget *memoDialogText(TnmqCustomConnection *) {
  auto *dialog = new TnmqMemoDialog;
  dialog->setWindowTitle(QStringLiteral("Exportparameter"));
  dialog->Memo->SetText(QStringLiteral("Aufruf: export <Teilnehmer> [Ordner]\r\n\r\n"
                                       "Teilnehmer  Kürzel des Teilnehmers\r\nOrdner      Zielordner der Dateien"));
  dialog->Memo->setFont(QFont(QStringLiteral("Courier New"), 9));
  dialog->Memo->setReadOnly(true);
  return dialog;
}

// The memo holds the header built from the caption, followed by the statement. The error position
// is adjusted for the header's lines so the marker lands inside the statement.
QWidget *memoDialogSqlError(TnmqCustomConnection *) {
  auto *dialog = new TnmqMemoDialog;
  const QString caption = QStringLiteral("SQL-Fehler : ORA-00904: \"CODEX\": ungültiger Bezeichner");
  dialog->setWindowTitle(caption);
  dialog->Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  dialog->Memo->setFont(QFont(QStringLiteral("Courier New"), 9));
  // This error dialog offers Retry buttons.
  dialog->SetRetryButtons();
  const QString header = sqlErrorHeader(caption);
  dialog->Memo->SetText(header + kStatement);
  dialog->ShowErrorPosition(adjustErrorPosForHeader(QStringLiteral("3;8"), header));
  return dialog;
}

// The editor takes the focus when shown; the colours of a focused editor
// come from the global parameters, which the demonstration does not load.
void setFocusColours() {
  nmqContext()->SetGloParamInt(QStringLiteral("GloColor_Ctrl_Active_Back"), 0xE1FFFF);
  nmqContext()->SetGloParamInt(QStringLiteral("GloColor_Ctrl_Active_Text"), 0);
}

// The editor in text-format mode, holding two lines of text.
QWidget *textEditor(TnmqCustomConnection *) {
  setFocusColours();
  auto *form = new TfrmnmqMemoEditForm;
  form->AfterConstruction();
  form->Prepare(QStringLiteral("Texteingabe"), QStringLiteral("Erste Zeile\r\nZweite Zeile mit mehr Text"), nullptr,
                true, true, false, false, memoModeTextFormat, true, QString(), 0);
  return form;
}

// Creates KVD_D0018 with one row that refers to KVD_DEMO ID 2, then writes RTF text into that
// row's INHALT. The reference set afterwards names the same table, in lower case, and the same ID.
QWidget *storedRichText(TnmqCustomConnection *connection) {
  SetDefaultConnection(connection);
  connection->exec_script(QStringLiteral(
      "create table KVD_D0018 (ID varchar2(32) primary key, BEZ varchar2(80), REF_TABLE varchar2(40), "
      "REF_ID varchar2(40), INHALT blob, MANDANT number(5), INS_USER varchar2(30), UPD_USER varchar2(30), "
      "DEL_USER varchar2(30), DELETED number(5));\r\n"
      "insert into KVD_D0018 (ID, REF_TABLE, REF_ID, DELETED) values ('1', 'KVD_DEMO', '2', 0);\r\n"));
  connection->exec_sql(QStringLiteral("update KVD_D0018 set INHALT = '") +
                       QString::fromLatin1(plainTextToRtf(QStringLiteral("Gespeicherter Text\r\nzum Eintrag B"))) +
                       QStringLiteral("' where ID = '1'"));
  setMemoReference(QStringLiteral("kvd_demo"), QStringLiteral("2"));
  setFocusColours();
  auto *form = new TfrmnmqMemoEditForm;
  form->AfterConstruction();
  form->Prepare(QStringLiteral("Zweiter Eintrag"), QString(), nullptr, true, true, false, false, memoModeStoredRtf,
                true, QString(), 0);
  return form;
}

// The picker of the demonstration form's text blocks, the greeting shown.
QWidget *textBlocks(TnmqCustomConnection *connection) {
  SetDefaultConnection(connection);
  // Single quotes are doubled so the RTF can sit inside the SQL literal.
  const QString text = QString::fromLatin1(plainTextToRtf(QStringLiteral("Mit freundlichen Grüßen\r\n\r\nIhr Team")))
                           .replace(QLatin1Char('\''), QLatin1String("''"));
  connection->exec_sql(QStringLiteral("update KVD_A0018 set INHALT = '") + text + QStringLiteral("' where ID = 'tb2'"));
  // The client SID is set to "1" only when none is present yet.
  if (nmqContext()->GetGloParam(QStringLiteral("GloMandantSID"), QString()).isEmpty())
    nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("1"));
  // loadTextBlocks binds this key as For_formular.
  setMemoFormKey(QStringLiteral("frmDemo"));
  setFocusColours();
  auto *form = new TfrmnmqMemoEditForm;
  form->AfterConstruction();
  form->Prepare(QStringLiteral("Textbausteine"), QString(), nullptr, true, true, false, false, memoModeTextBlocks,
                true, QString(), 0);
  form->tv0->View()->expandAll();
  // Walks every node depth first and focuses each one whose text is "Gruss", so the last match
  // keeps the focus.
  for (int node : form->tv0->Model()->Forest().DepthFirst())
    if (form->tv0->Model()->IndexOf(node).data().toString() == QLatin1String("Gruss")) form->tv0->SetFocusedNode(node);
  return form;
}

}  // namespace

// Registers five screenshot entries, each under its name.
void registerMemoScreenshots() {
  registerScreenshot({QStringLiteral("memo_dialog"), memoDialogText});
  registerScreenshot({QStringLiteral("memo_dialog_sql_error"), memoDialogSqlError});
  registerScreenshot({QStringLiteral("text_editor"), textEditor});
  registerScreenshot({QStringLiteral("text_editor_stored_rtf"), storedRichText});
  registerScreenshot({QStringLiteral("text_editor_text_blocks"), textBlocks});
}
