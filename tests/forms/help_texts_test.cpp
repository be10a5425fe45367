// The help texts on the embedded engine: loading the general and the
// form's topics of the client with the key and the client bound, saving a
// topic, HTML and other files, and the transport dialog of the export.
#include "controls/db_tree_list.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/smart_query.h"
#include "forms/help_texts.h"
#include "forms/std_form.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"
#include "platform/rtf_codec.h"
#include "replication/ui/help_text_services.h"
#include "tests/forms/forms_db_fixture.h"
#include "tests/forms/help_texts_fixture.h"

namespace {

// A description that is not blank is kept untrimmed; a blank one takes the first line of the text;
// if that line is blank too, the current description stays, e.g. "" and " \r\nzweite" give "alt".
TEST(HelpTextRules, SavedDescriptionAndHtmlFiles) {
  const struct {
    const char *description, *text, *current, *saved;
  } descriptions[] = {{" Titel ", "Zeile", "alt", " Titel "},
                      {"  ", "Erste Zeile\r\nzweite", "alt", "Erste Zeile"},
                      {"", " \r\nzweite", "alt", "alt"},
                      {"", "", "alt", "alt"}};
  for (const auto &c : descriptions)
    EXPECT_EQ(savedEntryDescription(QString::fromUtf8(c.description), QString::fromUtf8(c.text),
                                    QString::fromUtf8(c.current)),
              QString::fromUtf8(c.saved))
        << c.description << "|" << c.text;
  // The extension is compared without regard to case and only the last one counts, so "HILFE.HTML"
  // matches, while "d.htm.txt", "b.xhtml" and a bare "html" do not.
  for (const char *html : {"a.htm", "/tmp/HILFE.HTML", "x.Html"}) EXPECT_TRUE(isHelpTextHtmlFile(QString::fromLatin1(html))) << html;
  for (const char *other : {"a.txt", "b.xhtml", "c.htmx", "html", "d.htm.txt"})
    EXPECT_FALSE(isHelpTextHtmlFile(QString::fromLatin1(other))) << other;
}

// Each test opens the help-text schema on a fresh database, with client 3 as the current client
// and two client-data-set-backed datasources: main for the form's topics, general for the general
// ones.
class HelpTexts : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(helpTextsSchema());
    // Called again in TearDown, so the next test starts with the same services, whatever a test
    // changed.
    installHelpTextServices();
    // With client 3, K1 (client 3) and the rows with MANDANT -1 match; K9 (client 4) must never
    // appear.
    setGlo("GloMandantSID", QStringLiteral("3"));
    // Both datasources need a client data set on provider "p0" and the SID and client-filter
    // parameters before loadHelpTextdata is called.
    for (TnmqDatasource *ds : {&main, &general}) {
      auto *cds = new TnmqClientDataSet(ds);
      cds->SetProviderName(QStringLiteral("p0"));
      ds->SetDataSet(cds);
      ds->nmqStandardFieldParams()->HasFieldSID = true;
      ds->nmqStandardFieldParams()->MDFilterActive = true;
    }
  }
  void TearDown() override {
    installHelpTextServices();
    FormsDbTest::TearDown();
  }
  // Walks the whole data set and sorts the IDs, so the assertions do not depend on the query's row
  // order.
  static QStringList ids(TnmqDatasource &ds) {
    QStringList list;
    TDataSet *set = ds.DataSet();
    for (set->First(); !set->Eof(); set->Next()) list << set->FieldByName(QStringLiteral("ID"))->AsString();
    list.sort();
    return list;
  }
  bool load(const QString &key) { return loadHelpTextdata(connection.get(), &main, &general, key, generalLoaded); }
  // Reads the column straight from the table, past the datasources; an empty answer from open_sql
  // means success, and INHALT is turned from RTF back into plain text so tests can compare
  // readable strings.
  QString stored(const QString &id, const QString &column) {
    EXPECT_EQ(connection->open_sql(QStringLiteral("select ") + column + QStringLiteral(" from KVD_S04 where ID = '") +
                                   id + QStringLiteral("'")),
              "");
    TField *field = connection->OpenSqlQuery()->FieldByName(column);
    return column.compare(QLatin1String("INHALT"), Qt::CaseInsensitive) == 0 ? rtfToPlainText(field->AsBytes())
                                                                               : field->AsString();
  }

  TnmqDatasource main, general;
  bool generalLoaded = false;
};

TEST_F(HelpTexts, FormTopicsOfTheClientWithTheGeneralTopicsBeside) {
  EXPECT_TRUE(load(QStringLiteral("frmKunde")));
  EXPECT_TRUE(generalLoaded);
  EXPECT_EQ(ids(main), QStringList({"K0", "K1", "K2"}));  // K9 belongs to client 4
  EXPECT_EQ(ids(general), QStringList{"G1"});
  EXPECT_EQ(main.TableName(), "KVD_S04");
  // The tree's image field tells folders (0) from entries (empty: 1).
  ASSERT_TRUE(main.locate(QStringLiteral("ID"), Variant(QStringLiteral("K0"))));
  EXPECT_EQ(main.AsInteger(QStringLiteral("TV_IMG")), 0);
  ASSERT_TRUE(main.locate(QStringLiteral("ID"), Variant(QStringLiteral("K2"))));
  EXPECT_EQ(main.AsInteger(QStringLiteral("TV_IMG")), 1);
  EXPECT_EQ(general.TableName(), "KVD_S04");
  EXPECT_TRUE(main.nmqStandardFieldParams()->MDFilterActive);
  // The key and the client travel as parameters, the client filter gives
  // way to the client condition.
  const QString sql = main.GetInternLastSQL();
  EXPECT_TRUE(sql.startsWith(helpTextStatement())) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QLatin1String(helpTextFormCondition))) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QLatin1String(helpTextClientCondition))) << sql.toStdString();
  // The key and the client number must be bound, so neither may appear literally in the SQL.
  EXPECT_FALSE(sql.contains(QLatin1String("frmKunde"))) << sql.toStdString();
  EXPECT_FALSE(sql.contains(QLatin1String("MANDANT = 3"), Qt::CaseInsensitive)) << sql.toStdString();
}

TEST_F(HelpTexts, EmptyKeyQuotedKeyAndMissingTopics) {
  // An empty key loads only the general topics into main (G1 has no form) and leaves general
  // unloaded.
  EXPECT_TRUE(load(QString()));
  EXPECT_FALSE(generalLoaded);
  EXPECT_EQ(ids(main), QStringList{"G1"});
  // A key with a quote finds Q1 ('frm''Q' in the insert), because the key travels as a bound
  // parameter.
  EXPECT_TRUE(load(QStringLiteral("frm'Q")));
  EXPECT_EQ(ids(main), QStringList{"Q1"});
  // An unknown form yields no rows and returns false, yet general is still loaded and no message
  // box appears.
  EXPECT_FALSE(load(QStringLiteral("frmLeer")));
  EXPECT_TRUE(generalLoaded);
  EXPECT_EQ(ids(general), QStringList{"G1"});
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(HelpTexts, AFailedLoadCountsAsNoRowsAndSwitchesTheClientFilterOnAgain) {
  // Switched off first, so the assertion after the failed load proves the load turns the client
  // filter back on.
  main.nmqStandardFieldParams()->MDFilterActive = false;
  // The protocol hook throws on the first statement, making the load fail from inside.
  setSqlProtocolHook([](TnmqCustomConnection *, TnmqDatasource *, const QString &, const QString &, const QString &,
                        const QString &, const QString &, const QString &, const QString &) {
    throw ERangeError(QStringLiteral("Protokoll voll"));
  });
  EXPECT_FALSE(load(QStringLiteral("frmKunde")));
  // Cleared before the assertions so later SQL in this test runs normally.
  setSqlProtocolHook({});
  EXPECT_TRUE(main.nmqStandardFieldParams()->MDFilterActive);
  ASSERT_EQ(boxes().size(), 1);
  // The single error box names the failing function and carries the exception message.
  EXPECT_TRUE(boxes()[0].contains(QLatin1String("loadHelpTextdata()"))) << boxes()[0].toStdString();
  EXPECT_TRUE(boxes()[0].contains(QLatin1String("Protokoll voll"))) << boxes()[0].toStdString();
  // A second failure, a missing table, must restore the client filter in the same way.
  ASSERT_EQ(connection->exec_sql(QStringLiteral("drop table KVD_S04")), "");
  main.nmqStandardFieldParams()->MDFilterActive = false;
  EXPECT_FALSE(load(QString()));
  EXPECT_TRUE(main.nmqStandardFieldParams()->MDFilterActive);
}

TEST_F(HelpTexts, SavingTheShownTopic) {
  ASSERT_TRUE(load(QStringLiteral("frmKunde")));
  ASSERT_TRUE(main.locate(QStringLiteral("ID"), Variant(QStringLiteral("K1"))));
  // With an empty description, BEZ takes the text's first line, "Kunde anlegen"; INHALT is stored
  // as RTF and reads back unchanged, including the line break and "€".
  EXPECT_TRUE(saveHelptextdata(connection.get(), &main, QString(), QStringLiteral("Kunde anlegen\r\nSchritt 2 €"),
                               QStringLiteral("frmKunde"), QString(), QString()));
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("BEZ")), "Kunde anlegen");
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("INHALT")), "Kunde anlegen\r\nSchritt 2 €");
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("FOR_FORMULAR")), "frmKunde");
  // The existing INS_USER "anna" is kept, while user columns that were null read back as "-1"
  // after saving.
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("INS_USER")), "anna");
  EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("DEL_USER")), "-1");
  ASSERT_TRUE(main.locate(QStringLiteral("ID"), Variant(QStringLiteral("K2"))));
  // A given description replaces BEZ, and an empty text leaves INHALT empty.
  EXPECT_TRUE(saveHelptextdata(connection.get(), &main, QStringLiteral("Suche"), QString(),
                               QStringLiteral("frmKunde"), QString(), QString()));
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("BEZ")), "Suche");
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("INS_USER")), "-1");
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("INHALT")), "");
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(HelpTexts, AnHtmlFileInCapitalsBecomesFileContentAndAnotherFileClearsIt) {
  // The name is in capitals to show that the HTML check ignores case.
  const QString file = writeHelpFile(dir.filePath(QStringLiteral("HILFE.HTML")), "<html><body>Hilfe</body></html>");
  ASSERT_TRUE(load(QStringLiteral("frmKunde")));
  ASSERT_TRUE(isHelpTextDatasource(&main));
  ASSERT_TRUE(main.locate(QStringLiteral("ID"), Variant(QStringLiteral("K2"))));
  // The file goes into the current record (K2) and reaches the table only through
  // saveHelptextdata: FILETYPE "html", FILENAME the full path, FILECONTENT the bytes as written.
  EXPECT_TRUE(storeHelpTextHtmlFile(&main, file));
  EXPECT_TRUE(saveHelptextdata(connection.get(), &main, QStringLiteral("Suchen"), QString(),
                               QStringLiteral("frmKunde"), QString(), QString()));
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILETYPE")), "html");
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILENAME")), file);
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILECONTENT")), "<html><body>Hilfe</body></html>");
  // A file that does not exist is refused with false.
  EXPECT_FALSE(storeHelpTextHtmlFile(&main, dir.filePath(QStringLiteral("fehlt.htm"))));
  // After clearing, a save with text empties FILETYPE and FILECONTENT.
  clearHelpTextFile(&main);
  EXPECT_TRUE(saveHelptextdata(connection.get(), &main, QStringLiteral("Suchen"), QStringLiteral("Text"),
                               QStringLiteral("frmKunde"), QString(), QString()));
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILETYPE")), "");
  EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("FILECONTENT")), "");
}

TEST_F(HelpTexts, TheOpenDialogOffersTextAndHtmlFiles) {
  // The queued path answers the dialog, and the recorded request shows the title and the filter in
  // "description|pattern" pairs.
  ui->queueFiles({QStringLiteral("/tmp/a.htm")});
  EXPECT_EQ(chooseHelpTextFile(nullptr), "/tmp/a.htm");
  ASSERT_EQ(ui->records().size(), 1);
  const FileDialogRequest &request = ui->records()[0].file;
  EXPECT_EQ(request.title, "Text- oder HTML-Datei laden");
  EXPECT_EQ(request.filter, "Text-Dateien|*.txt|HTML-Dateien|*.htm?|Alle Dateien|*.*");
}

TEST_F(HelpTexts, ExportRunsTheTransportDialogOverTheVisibleTree) {
  TfrmnmqStdForm form;
  form.setObjectName(QStringLiteral("frmnmqMemoEditForm"));
  ASSERT_TRUE(load(QStringLiteral("frmKunde")));
  TnmqDBTreeList tree;
  tree.SetDatasource(&main);
  tree.AddColumn(QStringLiteral("BEZ"));
  tree.Rebuild();
  // The tree is not shown yet, so the call returns false without recording any dialog.
  EXPECT_FALSE(exportHelpTexts(&form, connection.get(), &tree, &main));  // hidden tree: no dialog
  EXPECT_TRUE(ui->records().isEmpty());
  tree.show();
  ui->queueDialog([](QDialog &dialog) {
    EXPECT_EQ(dialog.objectName(), "frmTransie");
    return int(mrOk);
  });
  // Once the tree is visible, the dialog opens as "frmTransie", is confirmed and the call returns
  // true; pending() at 0 shows the queued answer was used.
  EXPECT_TRUE(exportHelpTexts(&form, connection.get(), &tree, &main));
  EXPECT_EQ(ui->pending(), 0);
}

TEST_F(HelpTexts, TheTransportWalksAllEntriesTheFocusedOneWithItsChildrenOrItAlone) {
  ASSERT_TRUE(load(QStringLiteral("frmKunde")));
  TnmqDBTreeList tree;
  tree.SetDatasource(&main);
  tree.AddColumn(QStringLiteral("BEZ"));
  tree.Rebuild();
  tree.GotoFirst();  // the folder K0 with K1 and K2
  // Each visit positions main on the node's record, which is why the callback reads the ID from
  // main.
  TTreeListNodeWalker walker(&tree);
  const struct {
    TTransieNodeWalker::Scope scope;
    QStringList visited;
  } cases[] = {{TTransieNodeWalker::AllRoots, {"K0", "K1", "K2"}},
               {TTransieNodeWalker::FocusedWithChildren, {"K0", "K1", "K2"}},
               {TTransieNodeWalker::FocusedOnly, {"K0"}}};
  // walk returns the number of nodes visited, so it must equal the length of each expected list.
  for (const auto &c : cases) {
    QStringList visited;
    EXPECT_EQ(walker.walk(c.scope, [&] {
      visited << main.asString(QStringLiteral("ID"));
      return true;
    }), int(c.visited.size()));
    EXPECT_EQ(visited, c.visited) << int(c.scope);
  }
  int calls = 0;
  // The callback returns true on the first call and false on the second; the count is 2, so the
  // call that answered false is counted and the walk stops there.
  EXPECT_EQ(walker.walk(TTransieNodeWalker::AllRoots, [&] { return ++calls < 2; }), 2);  // False stops
}

}  // namespace
