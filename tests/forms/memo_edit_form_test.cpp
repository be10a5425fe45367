// The text editor: its rules as tables (form key, caption, status texts,
// overflow warning, OK caption), then the form through the scripted UI
// service in modes 1 and 5 (result, close question, status bar, overflow
// information) and in mode 2 against kvd_D0018 on the embedded engine
// (load, save as RTF, missing row).
#include <QApplication>
#include <QPushButton>

#include "controls/memo_controls.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/smart_query.h"
#include "forms/memo_edit_form.h"
#include "forms/memo_services.h"
#include "foundation/controls_services.h"
#include "platform/dataset/field.h"
#include "platform/rtf_codec.h"
#include "tests/forms/memo_edit_fixture.h"

namespace {

TEST(MemoEditRules, FormKey) {
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  // The global must be set before the loop, because the empty-key case reads it and gets it back
  // with its "_3" removed.
  nmqContext()->SetGloParamStr(QStringLiteral("GloObjFormname"), QStringLiteral("frmS0101_3"));
  const struct {
    const char *key, *fixed;
  } cases[] = {{"", "frmS0101"}, {"frmD010104", "frmD0101"}, {"frmX_12", "frmX"}, {"frmX_012", "frmX_012"},
               {"frmX_1a", "frmX_1a"}, {"frmX", "frmX"}};
  // Each key is streamed into the failure message, so a failing row names itself.
  for (const auto &c : cases) EXPECT_EQ(fixMemoFormKey(QString::fromLatin1(c.key)), QString::fromLatin1(c.fixed)) << c.key;
}

TEST(MemoEditRules, CaptionStatusAndOkTexts) {
  // Each CR and each LF becomes one space, so a CR LF pair gives two spaces: "a\r\nb" becomes "a
  // b", and the doubled pair before "e" gives four.
  EXPECT_EQ(flattenCaption(QStringLiteral("a\r\nb\rc\nd\r\n\r\ne")), "a  b c d    e");
  // Line and column are right-aligned to width 3: 3 becomes "  3" and 12 becomes " 12".
  EXPECT_EQ(memoPositionText(3, 12), "Zeile:   3  Spalte:  12");
  // A limit of 0 shows the bare length, while a positive limit is appended after a slash, as in
  // "42/40".
  EXPECT_EQ(memoLengthText(42, 0), "Textlänge: 42");
  EXPECT_EQ(memoLengthText(42, 40), "Textlänge: 42/40");
  // The cases seen are "&Wiederholen" for both flags true, "Speichern" for only the second flag,
  // and "Ok" for neither.
  EXPECT_EQ(memoOkCaption(true, true), "&Wiederholen");
  EXPECT_EQ(memoOkCaption(false, true), "Speichern");
  EXPECT_EQ(memoOkCaption(false, false), "Ok");
}

// armed is carried from step to step with a limit of 10. Crossing to 11 warns and disarms. 12 and
// a fall back to 11 stay silent. Dropping to 10 re-arms, so the next 11 warns again and 13 does
// not.
TEST(MemoEditRules, OverflowWarningOnceThenReArmed) {
  bool armed = true;
  const struct {
    int length;
    bool due;
  } steps[] = {{5, false}, {11, true}, {12, false}, {11, false}, {10, false}, {11, true}, {13, false}};
  for (const auto &step : steps) EXPECT_EQ(memoOverflowWarningDue(step.length, 10, armed), step.due) << step.length;
  // A limit of 0 never warns, even at length 1000.
  EXPECT_FALSE(memoOverflowWarningDue(1000, 0, armed));
}

// Ref_Table is compared through upper() while both values are bound as parameters, so a lower-case
// reference and an ID holding a quote still match, as the stored-text tests below show.
TEST(MemoEditRules, StoredTextStatementBindsTheReference) {
  EXPECT_EQ(storedRtfStatement(),
            "Select ID, BEZ, Ref_Table, Ref_ID, Inhalt, MANDANT, INS_USER, UPD_USER, DEL_USER, DELETED \r\n"
            "FROM KVD_D0018 \r\nWHERE upper(Ref_Table) = :Ref_Table AND  Ref_ID = :Ref_ID");
}

// Both values of plainOnly must give the same form and result; ui->clear() keeps the first pass's
// queued runs, records and boxes out of the second.
TEST_F(MemoEditForm, Mode5EditsLikeMode1AndAnswersTheText) {
  for (bool plainOnly : {true, false}) {
    SCOPED_TRACE(plainOnly);
    ui->clear();
    whenShown([](TfrmnmqMemoEditForm &form) {
      // The title flattens the caption's CR LF to two spaces, the label adds a leading space, and
      // Caption() keeps the text as given.
      EXPECT_EQ(form.windowTitle(), "Zeile 1  Zeile 2");
      EXPECT_EQ(form.labelTitle->text(), " Zeile 1  Zeile 2");
      EXPECT_EQ(form.Caption(), "Zeile 1\r\nZeile 2");
      EXPECT_EQ(form.Mode(), memoModeText);
      EXPECT_TRUE(form.panelLeft->isHidden());
      EXPECT_TRUE(form.panelBeschreibung->isHidden());
      EXPECT_EQ(form.btnOk->text(), "Ok");
      // The help and exit bar is never squeezed below its captions.
      EXPECT_GE(form.ToolBar3->minimumWidth(), form.ToolBar3->sizeHint().width());
      // The starting text "alt" has length 3, and no limit is passed, so no slash appears.
      EXPECT_EQ(form.statusbar1->PanelText(2), "Textlänge: 3");
      type(form, QStringLiteral("\r\nneu"));
      EXPECT_EQ(form.btnOk->text(), "Speichern");
      EXPECT_EQ(form.statusbar1->PanelText(0), "Zeile:   2  Spalte:   4");
      EXPECT_EQ(form.statusbar1->PanelText(1), "Verändert");
      return closeWith(form, form.btnOk);
    });
    // result starts as "vorher" so the check below proves the call overwrites it.
    QString result = QStringLiteral("vorher");
    EXPECT_TRUE(EditMemoText(QStringLiteral("Zeile 1\r\nZeile 2"), QStringLiteral("alt"), result, true, true, true,
                             QStringLiteral("frmKunde_2"), QString(), QString(), 1, plainOnly, 0));
    EXPECT_EQ(result, "alt\r\nneu");
    // The key passed as "frmKunde_2" is kept with its digit suffix stripped.
    EXPECT_EQ(memoFormKey(), "frmKunde");
    EXPECT_TRUE(boxes().isEmpty());
  }
}

// The first discard question is answered No, so the window stays up. Escape asks again and Yes
// closes it, leaving result at its old text and two boxes recorded.
TEST_F(MemoEditForm, CancelAfterAChangeAsksAndNoKeepsTheWindowOpen) {
  whenShown([this](TfrmnmqMemoEditForm &form) {
    type(form, QStringLiteral("x"));
    ui->queueAnswer(mrNo);
    form.btnCancel->click();
    EXPECT_TRUE(form.isVisible());
    ui->queueAnswer(mrYes);
    form.reject();  // Escape
    EXPECT_FALSE(form.isVisible());
    return form.result();
  });
  QString result;
  EXPECT_FALSE(EditMemoText(QStringLiteral("Texteingabe"), QStringLiteral("alt"), result, true, true, true,
                            QString(), QString(), QString(), 1, true, 0));
  EXPECT_EQ(result, "alt");
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("Wollen Sie die Änderungen verwerfen?"),
                                  QStringLiteral("Wollen Sie die Änderungen verwerfen?")}));
}

// With the text unchanged, Cancel closes without any question.
TEST_F(MemoEditForm, CancelWithoutChangeClosesAtOnce) {
  whenShown([](TfrmnmqMemoEditForm &form) { return closeWith(form, form.btnCancel); });
  QString result;
  EXPECT_FALSE(EditMemoText(QStringLiteral("Texteingabe"), QStringLiteral("alt"), result, true, true, true,
                            QString(), QString(), QString(), 1, true, 0));
  EXPECT_TRUE(boxes().isEmpty());
}

// The limit is 5 and "abcd" starts at 4/5. Typing "xy" reaches 6 and warns once, and "z" at 7
// stays silent. Resetting to "kurz" re-arms the warning, so "zu lang" at 11 warns a second time.
TEST_F(MemoEditForm, OverflowInformationOnceAndAgainAfterShortening) {
  const QString kOverflow = QStringLiteral(
      "Die maximale Textlänge wurde überschritten. Es wird nicht der komplette Text gespeichert.");
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.statusbar1->PanelText(2), "Textlänge: 4/5");
    type(form, QStringLiteral("xy"));
    type(form, QStringLiteral("z"));
    EXPECT_EQ(form.statusbar1->PanelText(2), "Textlänge: 7/5");
    form.Editor->SetText(QStringLiteral("kurz"));
    type(form, QStringLiteral("zu lang"));
    EXPECT_EQ(form.Editor->Text(), "kurzzu lang");  // never cut
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(EditMemoText(QStringLiteral("Texteingabe"), QStringLiteral("abcd"), result, true, true, true,
                           QString(), QString(), QString(), 1, true, 5));
  EXPECT_EQ(boxes(), QStringList({kOverflow, kOverflow}));
  // The whole over-long text comes back in result, not cut to the limit.
  EXPECT_EQ(result, "kurzzu lang");
}

// ShowMemoText opens the form read-only, answers false, and records exactly one dialog under the
// form's object name.
TEST_F(MemoEditForm, ReadOnlyDisplayHidesOkAndAnswersFalse) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_TRUE(form.btnOk->isHidden());
    EXPECT_EQ(form.btnCancel->text(), "&Schließen");
    EXPECT_TRUE(form.Editor->isReadOnly());
    EXPECT_TRUE(form.CoolBar1->isHidden());
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(ShowMemoText(QStringLiteral("Protokoll"), QStringLiteral("Zeile"), false, QString(), QString()));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].objectName, "frmnmqMemoEditForm");
}

// Each trigger takes the next queued file name: the first is written, and the second, /dev/full,
// opens but fails on writing, so one message box names it.
TEST_F(MemoEditForm, SaveAsWritesTheTextAndReportsAFileThatCannotTakeIt) {
  const QString good = dir.filePath(QStringLiteral("text.txt"));
  whenShown([this, good](TfrmnmqMemoEditForm &form) {
    for (const QString &target : {good, QStringLiteral("/dev/full")}) {
      ui->queueFiles({target});
      form.Action(QStringLiteral("actSaveAs"))->trigger();
    }
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EditMemoText(QStringLiteral("Texteingabe"), QStringLiteral("Grüße"), result, true, true, true, QString(),
               QString(), QString(), 1, true, 0);
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Reading the file back as UTF-8 checks that the umlaut and ß survive the write.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), "Grüße");
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("Die Datei '/dev/full' kann nicht geschrieben werden.")}));
}

// The fixture adds one KVD_D0018 row for table Kvd_Kunde and ID 7 whose RTF blob is expected to
// read back as "Erste Zeile\r\nGrüße"; ID 8 and 99 have no row.
class StoredRichText : public MemoEditForm {
 protected:
  void SetUp() override {
    MemoEditForm::SetUp();
    openDatabase(QStringLiteral(
        "create table KVD_D0018 (ID varchar2(32) primary key, BEZ varchar2(80), REF_TABLE varchar2(40), "
        "REF_ID varchar2(40), INHALT blob, MANDANT number(5), INS_USER varchar2(30), UPD_USER varchar2(30), "
        "DEL_USER varchar2(30), DELETED number(5));\r\n"
        "insert into KVD_D0018 (ID, REF_TABLE, REF_ID, INHALT, DELETED) values ('1', 'Kvd_Kunde', '7', "
        "'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial}}\\f0 Erste Zeile\\par Gr\\''fc\\''dfe}', 0);\r\n"));
  }
  // The stored rows' RTF for the reference, by ID order.
  QStringList stored(const QString &refId) {
    // open_sql answers an empty string on success, and each INHALT blob is turned into plain text
    // in ID order.
    EXPECT_EQ(connection->open_sql(QStringLiteral("select INHALT from KVD_D0018 where REF_ID = '") + refId +
                                   QStringLiteral("' order by ID")),
              "");
    QStringList texts;
    auto *rows = connection->OpenSqlQuery();
    for (rows->First(); !rows->Eof(); rows->Next())
      texts << rtfToPlainText(rows->FieldByName(QStringLiteral("INHALT"))->AsBytes());
    return texts;
  }
  bool editStored(const QString &refId, const QString &text, QString &result) {
    // The reference table is given in lower case; the missing-row test below reads it back
    // upper-cased.
    setMemoReference(QStringLiteral("kvd_kunde"), refId);
    return ShowMemoEditForm(QStringLiteral("Kunde"), text, result, nullptr, true, true, true, false, false,
                            memoModeStoredRtf, 1, true, QString(), 0);
  }
};

// The stored row replaces the given text "gegeben". On OK the row is rewritten as RTF including
// the typed euro sign, and result gets only the first line.
TEST_F(StoredRichText, LoadsTheRowAndSavesItBackAsRtf) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Editor->Text(), "Erste Zeile\r\nGrüße");
    EXPECT_EQ(form.btnOk->text(), "Ok");
    EXPECT_TRUE(form.statusbar1->PanelText(1).isEmpty());
    type(form, QStringLiteral(" €"));
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(editStored(QStringLiteral("7"), QStringLiteral("gegeben"), result));
  EXPECT_EQ(result, "Erste Zeile");
  EXPECT_EQ(stored(QStringLiteral("7")), QStringList{QStringLiteral("Erste Zeile\r\nGrüße €")});
}

// With no row for ID 8, the given text is shown and saved as a new row. result again gets only its
// first line.
TEST_F(StoredRichText, MissingRowShowsTheGivenTextAndAppendsOne) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Editor->Text(), "gegeben\r\nText");
    return closeWith(form, form.btnOk);
  });
  QString result;
  EXPECT_TRUE(editStored(QStringLiteral("8"), QStringLiteral("gegeben\r\nText"), result));
  EXPECT_EQ(result, "gegeben");
  EXPECT_EQ(stored(QStringLiteral("8")), QStringList{QStringLiteral("gegeben\r\nText")});
  EXPECT_EQ(memoRefTable(), "KVD_KUNDE");
}

// The doubled quote in the SQL literal stores the ID as o'1, and the bound lookup finds that row.
// Cancel without change answers false with no question.
TEST_F(StoredRichText, AReferenceWithAQuoteFindsItsRow) {
  ASSERT_EQ(connection->exec_sql(QStringLiteral("insert into KVD_D0018 (ID, REF_TABLE, REF_ID, INHALT, DELETED) "
                                                "values ('2', 'KVD_KUNDE', 'o''1', 'Zitat', 0)")),
            "");
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Editor->Text(), "Zitat");
    return closeWith(form, form.btnCancel);
  });
  QString result;
  EXPECT_FALSE(editStored(QStringLiteral("o'1"), QStringLiteral("gegeben"), result));
  EXPECT_TRUE(boxes().isEmpty());
}

// Passing a table and an ID sends ShowMemoText into the stored-text mode. A missing row shows the
// given text, and closing with Cancel writes no row.
TEST_F(StoredRichText, ShowMemoTextOfAMissingRowShowsTheGivenText) {
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.Mode(), memoModeStoredRtf);
    EXPECT_EQ(form.Editor->Text(), "nur Protokoll");
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(ShowMemoText(QStringLiteral("Kunde"), QStringLiteral("nur Protokoll"), true,
                            QStringLiteral("kvd_kunde"), QStringLiteral("99")));
  EXPECT_TRUE(stored(QStringLiteral("99")).isEmpty());
}

// installMemoServices routes memo cells through this editor. The editable call stores the typed
// text in BEZ, which starts empty in the fixture row, while the read-only call answers false and
// leaves the field alone.
TEST_F(StoredRichText, MemoCellsOfTheStandardFormsEditThroughTheEditor) {
  installMemoServices();
  TnmqClientDataSet cds;
  cds.SetProviderName(QStringLiteral("p0"));
  TnmqDatasource ds;
  ds.SetDataSet(&cds);
  ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from KVD_D0018")), 0);
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_EQ(form.windowTitle(), "Texteingabe");
    EXPECT_FALSE(form.Editor->isReadOnly());
    type(form, QStringLiteral("Bezeichnung"));
    return closeWith(form, form.btnOk);
  });
  EXPECT_TRUE(EditMemoCell(&ds, QStringLiteral("BEZ"), QStringLiteral("frmKunde"), true));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("BEZ"))->AsString(), "Bezeichnung");
  whenShown([](TfrmnmqMemoEditForm &form) {
    EXPECT_TRUE(form.Editor->isReadOnly());
    return closeWith(form, form.btnCancel);
  });
  EXPECT_FALSE(EditMemoCell(&ds, QStringLiteral("BEZ"), QStringLiteral("frmKunde"), false));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("BEZ"))->AsString(), "Bezeichnung");
  // The services are cleared again so later tests do not open the editor through them.
  setEditMemoTextProc({});
  setMemoDialogs({}, {});
}

}  // namespace
