// The text editor's help texts (mode 6): the preparation of the form for
// the user's rights, the loading and saving of the help texts of the form
// key (help_texts.h holds the rules on the rows), what showing an entry
// adds, a file loaded into a help text, and the transport actions.
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/memo_controls.h"
#include "controls/nmq_edit.h"
#include "controls/splitter.h"
#include "controls/tree_models.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "forms/help_texts.h"
#include "forms/memo_edit_form.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"

namespace {

const QString kNoEntries = QStringLiteral(
    "Es wurden keine Einträge für das Vademekum gefunden. Wollen Sie die KAVOR kp-Hilfe aufrufen?");

}  // namespace

bool TfrmnmqMemoEditForm::prepareHelpTexts() {
  nmqStdFormParamsObj().Winname = objectName() + QStringLiteral("_Vademekum");
  Action(QStringLiteral("actSetRTF"))->setChecked(true);
  buildHelpTextActions();
  const bool rows = loadHelpTextdata();
  const bool admin = gloParamBool(QStringLiteral("GloIsAdmin"), false);
  if (!rows && !admin) {
    if (askYesNo(kNoEntries)) OpenHelpFile(false);
    return false;
  }
  if (tv0->Model()->Forest().Count() > 0) {
    tv0->View()->expandAll();
    tv0->GotoFirst();
  }
  Action(QStringLiteral("actManual"))->setVisible(true);
  const bool maintains = admin || gloParamBool(QStringLiteral("GloIsSystem"), false);
  if (!maintains) {
    applyToolBarLayout(true, false);
    for (const char *name : {"acttb", "actsavetb"}) Action(QString::fromLatin1(name))->setVisible(true);
    panelButtons->hide();
    Editor->setEnabled(false);
    MainMenu1->hide();
    MainMenu1->setEnabled(false);
  }
  panelBeschreibung->show();
  for (const char *name : {"acttb", "actsavetb"}) Action(QString::fromLatin1(name))->setEnabled(false);
  setFormatControlsVisible(true);
  panelLeft->show();
  SplitterLeft->show();
  // Browsing users change nothing: the trees neither move nor delete nodes
  // and the New and Delete actions stay off.
  for (const char *name : {"actDel", "actNew", "actNewChild", "actNewDir"})
    Action(QString::fromLatin1(name))->setEnabled(maintains);
  if (!maintains)
    for (TnmqDBTreeList *tree : {tv0, tv1}) tree->SetnmqTreeOptions({nmqSortable, nmqIncSearchable});
  btnOk->setText(QStringLiteral("Ok"));
  for (const char *name : {"actSetRTF", "actSetText"}) Action(QString::fromLatin1(name))->setVisible(false);
  return true;
}

void TfrmnmqMemoEditForm::buildHelpTextActions() {
  TnmqAction *exportAction = Action(QStringLiteral("actHelpExport"));
  exportAction->setText(QStringLiteral("Hilfethemen exportieren"));
  exportAction->OnExecute = [this](TnmqAction *) {
    if (SettleChanges(true)) exportHelpTexts(this, DefaultConnection(), tv0, dsKatData);
  };
  TnmqAction *importAction = Action(QStringLiteral("actHelpImport"));
  importAction->setText(QStringLiteral("Hilfethemen importieren"));
  importAction->OnExecute = [](TnmqAction *) { importHelpTexts(); };
  QMenu *extras = MainMenu1->actions().value(3)->menu();
  extras->addAction(exportAction);
  extras->addAction(importAction);
  for (TnmqAction *action : {exportAction, importAction}) action->setVisible(true);
}

bool TfrmnmqMemoEditForm::loadHelpTextdata() {
  // The requests move the cursors; nothing is pending to settle.
  const QScopedValueRollback<int> guard(settleDepth_, settleDepth_ + 1);
  bool generalLoaded = false;
  const bool rows = ::loadHelpTextdata(DefaultConnection(), dsKatData, dsKatData1, memoFormKey(), generalLoaded);
  if (generalLoaded) {
    tv1->Rebuild();
    tv1->show();
    // A splitter between stacked trees is a bar across, not a column.
    SplitterTv1->resize(panelLeft->width(), 5);
    SplitterTv1->show();
  }
  if (rows) tv0->Rebuild();
  return rows;
}

bool TfrmnmqMemoEditForm::saveHelptextdata() {
  return ::saveHelptextdata(DefaultConnection(), dsKatData, edBeschreibung->text(), Editor->Text(), memoFormKey(),
                            QString(), QString());
}

void TfrmnmqMemoEditForm::showHelpTextEntry(TnmqDatasource *ds) {
  // A browsing user (editor disabled) reads only.
  if (!Editor->isEnabled()) {
    edBeschreibung->setReadOnly(true);
    Action(QStringLiteral("actDel"))->setEnabled(false);
  }
  if (!ds->HasData() || ds->TvImgIsZero() || !ds->BlobIsEmpty(QStringLiteral("filecontent"))) return;
  Editor->show();
  ToolBar2->show();
  for (const char *name : {"actPrintList", "actSaveAs"}) Action(QString::fromLatin1(name))->setVisible(true);
  for (const char *name : {"actWebHome", "actWebBack", "actWebForward"})
    Action(QString::fromLatin1(name))->setVisible(false);
}

void TfrmnmqMemoEditForm::loadFileIntoHelpText() {
  const QString file = chooseHelpTextFile(this);
  if (file.isEmpty()) return;
  if (isHelpTextHtmlFile(file)) {
    if (storeHelpTextHtmlFile(dsKatData, file)) dsKatData->post();
    else showError(QStringLiteral("Die Datei '") + file + QStringLiteral("' kann nicht gelesen werden."));
    return;
  }
  if (replaceTextFromFile(file)) clearHelpTextFile(dsKatData);
}
