// Mode 6 of the text editor through the scripted UI service on kvd_S04:
// an administrator and a browsing user with topics, a user without topics
// (the question, no window), an HTML file loaded into a topic, and the
// export without a transport definition.
#include <QMenuBar>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/nmq_edit.h"
#include "controls/splitter.h"
#include "controls/tree_models.h"
#include "data/smart_query.h"
#include "forms/help_texts.h"
#include "platform/dataset/field.h"
#include "platform/rtf_codec.h"
#include "replication/ui/help_text_services.h"
#include "tests/forms/help_texts_fixture.h"
#include "tests/forms/memo_edit_fixture.h"

namespace {

// This is the question expected when the form key has no help topics at all.
const QString kNoEntries = QStringLiteral(
    "Es wurden keine Einträge für das Vademekum gefunden. Wollen Sie die KAVOR kp-Hilfe aufrufen?");

// Each test gets the help-text schema, the default help services and client SID 3 before opening
// mode 6.
class HelpTextEditor : public MemoEditForm {
 protected:
  void SetUp() override {
    MemoEditForm::SetUp();
    openDatabase(helpTextsSchema());
    installHelpTextServices();
    setGlo("GloMandantSID", QStringLiteral("3"));
  }
  // The default services are reinstalled before the base teardown because the export test replaces
  // them with a definition-less set.
  void TearDown() override {
    installHelpTextServices();
    MemoEditForm::TearDown();
  }
  // Opens mode 6 on the form key; the result keeps the given text.
  bool open(const QString &key) {
    setMemoFormKey(key);
    QString result = QStringLiteral("gegeben");
    const bool ok = ShowMemoEditForm(QStringLiteral("Vademekum"), QStringLiteral("gegeben"), result, nullptr, true,
                                     true, true, false, false, memoModeHelpTexts, 0, true, QString(), 0);
    EXPECT_EQ(result, "gegeben");
    return ok;
  }
  // The node is looked up by its SID as a key, and events are processed so the form reacts to the
  // focus change before the test checks it.
  static void focusSid(TfrmnmqMemoEditForm &form, int sid) {
    form.tv0->SetFocusedNode(form.tv0->Model()->Forest().FindKey(QString::number(sid)));
    QApplication::processEvents();
  }
  static bool shown(TfrmnmqMemoEditForm &form, const char *action) {
    return form.Action(QString::fromLatin1(action))->isVisible();
  }
  static bool enabled(TfrmnmqMemoEditForm &form, const char *action) {
    return form.Action(QString::fromLatin1(action))->isEnabled();
  }
  // INHALT holds RTF and is compared as plain text; other columns are read as strings.
  QString stored(const QString &id, const QString &column) {
    EXPECT_EQ(connection->open_sql(QStringLiteral("select ") + column + QStringLiteral(" from KVD_S04 where ID = '") +
                                   id + QStringLiteral("'")),
              "");
    TField *field = connection->OpenSqlQuery()->FieldByName(column);
    return column == QLatin1String("INHALT") ? rtfToPlainText(field->AsBytes()) : field->AsString();
  }
};

// The admin sees the full layout, starting on the folder node with the editor hidden. SID 11 maps
// to row K1 here; saving rewrites only its INHALT, keeps BEZ, and puts the OK caption back to
// "Ok".
TEST_F(HelpTextEditor, AnAdministratorBrowsesTheTopicsAndSavesOne) {
  setGloBool("GloIsAdmin", true);
  whenShown([this](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Mode(), memoModeHelpTexts);
    EXPECT_EQ(form.nmqStdFormParamsObj().Winname, "frmnmqMemoEditForm_Vademekum");
    EXPECT_GT(form.tv0->height(), 100);  // above the general topics
    EXPECT_TRUE(form.tv1->isVisible());
    EXPECT_TRUE(form.SplitterTv1->isVisible());
    EXPECT_EQ(form.tv1->Model()->Forest().Count(), 1);  // the general topic
    EXPECT_TRUE(form.panelBeschreibung->isVisible());
    EXPECT_TRUE(form.panelButtons->isVisible());
    EXPECT_TRUE(form.btnOk->isHidden());
    EXPECT_EQ(form.btnCancel->text(), "&Schließen");
    EXPECT_TRUE(form.MainMenu1->isEnabled());
    EXPECT_TRUE(shown(form, "actHelpExport") && shown(form, "actHelpImport") && shown(form, "actFileOpen"));
    EXPECT_FALSE(shown(form, "actSetRTF") || shown(form, "actSetText"));
    EXPECT_FALSE(enabled(form, "acttb") || enabled(form, "actsavetb"));
    EXPECT_TRUE(enabled(form, "actNew"));
    // The first node, the folder "Kunden", hides the editor; its entry
    // "Anlegen" shows its text, editable.
    EXPECT_EQ(form.edBeschreibung->text(), "Kunden");
    EXPECT_TRUE(form.Editor->isHidden());
    focusSid(form, 11);
    EXPECT_TRUE(form.Editor->isVisible());
    EXPECT_FALSE(form.Editor->isReadOnly());
    EXPECT_TRUE(enabled(form, "actDel"));
    EXPECT_EQ(form.Editor->Text(), "Neuer Kunde:\r\nName eingeben");
    type(form, QStringLiteral(" und speichern"));
    // Execute saves in place without closing the form, so the row can be checked while it is still
    // shown.
    form.Action(QStringLiteral("actSave"))->Execute();
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("INHALT")), "Neuer Kunde:\r\nName eingeben und speichern");
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("BEZ")), "Anlegen");
    EXPECT_EQ(form.btnOk->text(), "Ok");
    return closeWith(form, form.btnCancel);
  });
  // Mode 6 answers false after closing with Cancel even though a topic was saved, and the result
  // keeps the given text.
  EXPECT_FALSE(open(QStringLiteral("frmKunde")));
  EXPECT_TRUE(boxes().isEmpty());
}

// Without the admin flag, the buttons, menu and editor are locked, and only the reduced action set
// is shown.
TEST_F(HelpTextEditor, ABrowsingUserReadsOnly) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_TRUE(form.panelButtons->isHidden());
    EXPECT_FALSE(form.Editor->isEnabled());
    EXPECT_FALSE(form.MainMenu1->isEnabled());
    EXPECT_TRUE(form.ToolBar3->isVisible());
    EXPECT_FALSE(shown(form, "actNew"));  // the reduced layout
    EXPECT_TRUE(shown(form, "acttb"));
    EXPECT_TRUE(form.ToolBar2->isHidden());  // the folder shown first adds nothing
    // An entry without file content brings back its text's tool bar.
    focusSid(form, 11);
    EXPECT_TRUE(form.ToolBar2->isVisible());
    EXPECT_TRUE(shown(form, "actSaveAs") && shown(form, "actPrintList"));
    EXPECT_EQ(form.Editor->Text(), "Neuer Kunde:\r\nName eingeben");
    EXPECT_TRUE(form.edBeschreibung->isReadOnly());
    EXPECT_FALSE(enabled(form, "actDel") || enabled(form, "actNew"));
    form.reject();
    return form.result();
  });
  EXPECT_FALSE(open(QStringLiteral("frmKunde")));
  EXPECT_TRUE(boxes().isEmpty());
}

// Two answers are queued: Yes to the first question, then No to the follow-up about the object's
// manual. No dialog is recorded, and a second run answering No asks only the first question.
TEST_F(HelpTextEditor, WithoutTopicsAUserIsOfferedTheManualAndNoWindowOpens) {
  ui->queueAnswer(mrYes);  // the manual
  ui->queueAnswer(mrNo);   // no manual of the object: not the reference manual
  EXPECT_FALSE(open(QStringLiteral("frmLeer")));
  const QStringList texts = boxes();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], kNoEntries);
  EXPECT_TRUE(texts[1].startsWith(QLatin1String("Dem Objekt ist kein eigenes Handbuch zugeordnet."))) << texts[1].toStdString();
  for (const auto &record : ui->records()) EXPECT_NE(record.kind, ScriptedUiService::Record::Dialog);
  // clear() drops the earlier records and boxes so the second run is checked alone.
  ui->clear();
  ui->queueAnswer(mrNo);
  EXPECT_FALSE(open(QStringLiteral("frmLeer")));
  EXPECT_EQ(boxes(), QStringList{kNoEntries});
}

// An admin still gets the window with an empty tree, and New stays enabled so a first topic can be
// created.
TEST_F(HelpTextEditor, AnAdministratorWithoutTopicsGetsTheEmptyTree) {
  setGloBool("GloIsAdmin", true);
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.tv0->Model()->Forest().Count(), 0);
    EXPECT_TRUE(enabled(form, "actNew"));
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(open(QStringLiteral("frmLeer")));
  EXPECT_TRUE(boxes().isEmpty());
}

// SID 12 maps to row K2. The upper-case ".HTML" file is stored with type "html", its full path and
// its content.
TEST_F(HelpTextEditor, AnHtmlFileInCapitalsBecomesTheTopicsFileContent) {
  setGloBool("GloIsAdmin", true);
  const QString file = writeHelpFile(dir.filePath(QStringLiteral("SUCHE.HTML")), "<html>Suchen</html>");
  whenShown([this, file](TfrmnmqMemoEditForm &form) {
    focusSid(form, 12);
    ui->queueFiles({file});
    form.Action(QStringLiteral("actFileOpen"))->Execute();
    form.Action(QStringLiteral("actSave"))->Execute();
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(open(QStringLiteral("frmKunde")));
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILETYPE")), "html");
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILENAME")), file);
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILECONTENT")), "<html>Suchen</html>");
  EXPECT_TRUE(boxes().isEmpty());
}

// transportDefinition answers empty. Cancel to the save question aborts the first export, and No
// lets the second go on to report the missing definition. Import reports that it is not available,
// and Yes discards the change on closing, so K1 keeps its old text.
TEST_F(HelpTextEditor, ExportSettlesWithTheQuestionThenTellsThereIsNoDefinition) {
  setGloBool("GloIsAdmin", true);
  THelpTextServices none;
  none.transportDefinition = [](const QString &) { return QString(); };
  setHelpTextServices(none);
  whenShown([this](TfrmnmqMemoEditForm &form) {
    focusSid(form, 11);
    type(form, QStringLiteral("!"));
    ui->queueAnswer(mrCancel);  // keeps the change: no export
    form.Action(QStringLiteral("actHelpExport"))->Execute();
    ui->queueAnswer(mrNo);
    form.Action(QStringLiteral("actHelpExport"))->Execute();
    form.Action(QStringLiteral("actHelpImport"))->Execute();
    ui->queueAnswer(mrYes);  // discard the change on closing
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(open(QStringLiteral("frmKunde")));
  const QString question = QStringLiteral("Wollen Sie die Änderungen speichern?");
  EXPECT_EQ(boxes(), QStringList({question, question, QString::fromUtf8(helpTextNoDefinitionText),
                                  QStringLiteral("Die Funktion steht Ihnen in dieser Version noch nicht zur "
                                                 "Verfügung."),
                                  QStringLiteral("Wollen Sie die Änderungen verwerfen?")}));
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("INHALT")), "Neuer Kunde:\r\nName eingeben");
}

}  // namespace
