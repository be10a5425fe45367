// The framework tree list on the embedded engine: nodes from rows with
// orphans, focus and cursor, status text, sorting within siblings, the tree
// fields, ExecForAll and the model tester.
#include <QAbstractItemModelTester>
#include <QDialog>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/tree_models.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/image_list.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"
#include "tests/forms/tree_db_fixture.h"
#include "tests/warning_lines.h"

namespace {

// Orphan's parent does not exist, so it is placed at the top after Beta. The model tester is
// attached with fatal reporting while the sort changes the model.
TEST_F(TreeDb, NodesFromRowsWithOrphansAtTheTop) {
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta", "Orphan"}));
  QAbstractItemModelTester tester(tree->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // An ascending sort by name only reorders siblings, so Delta moves ahead of Gamma under Alpha.
  // Descending puts Orphan first at the top level.
  tree->SetSortKeys({{0, false}});
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Delta", "Gamma", "Epsilon", "Beta", "Orphan"}))
      << "sorted within the siblings";
  tree->SetSortKeys({{0, true}});
  EXPECT_EQ(depthFirstNames().first(), "Orphan");
}

TEST_F(TreeDb, FocusAndCursorFollowEachOther) {
  // The status shows the focused node's place in depth-first order over the row count. It starts
  // at Alpha, 1 of 6.
  EXPECT_EQ(tree->GetStatusText(), "1/6 Sätze");
  // Moving the cursor to Epsilon focuses its node and opens Gamma and Alpha. Epsilon is third in
  // depth-first order.
  ds.locate(QStringLiteral("SID"), Variant(5));
  EXPECT_EQ(tree->FocusedNode(), nodeOf(5));
  QModelIndex parent = tree->Model()->IndexOf(nodeOf(3));
  EXPECT_TRUE(tree->View()->isExpanded(parent) && tree->View()->isExpanded(parent.parent()))
      << "parents of the cursor's node open " << tree->View()->isExpanded(parent.parent());
  EXPECT_EQ(tree->GetStatusText(), "3/6 Sätze") << "depth first";
  tree->SetFocusedNode(nodeOf(4));
  // Focusing a node moves the dataset cursor to its row.
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), "Delta");
  tree->View()->collapseAll();
  // Beta counts as 5th even with every node collapsed, because the hidden children still count.
  tree->SetFocusedNode(nodeOf(2));
  EXPECT_EQ(tree->GetStatusText(), "5/6 Sätze") << "collapsed nodes count";
}

TEST_F(TreeDb, RowsAddedRebuildOnceAfterEnableControls) {
  // While controls are disabled, appending Zeta under Beta leaves the forest at 6 nodes. Enabling
  // them rebuilds the forest, and Zeta follows Beta.
  ds.disableControls();
  cds.Append();
  cds.FieldByName(QStringLiteral("SID"))->SetAsVariant(Variant(7));
  cds.FieldByName(QStringLiteral("TV_OWN"))->SetAsVariant(Variant(2));
  cds.FieldByName(QStringLiteral("NAME"))->SetAsVariant(Variant(QStringLiteral("Zeta")));
  cds.Post();
  EXPECT_EQ(tree->Model()->Forest().Count(), 6) << "no rebuild while controls are disabled";
  ds.enableControls();
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta", "Zeta", "Orphan"}));
}

TEST_F(TreeDb, TreeFieldsFollowTheTree) {
  WarningLines warnings;
  tree->ReCalcTreeFieldsAll();
  struct Row { int sid, lvl, hc, pos; const char *code; };
  // TV_LVL is the depth and TV_HC is 1 when the node has children. TV_POS is the index among
  // siblings. TV_CODE joins two digits of position plus one per level, so Epsilon, the first child
  // at each of three levels, gets "010101" and Orphan at position 2 gets "03".
  const Row rows[] = {{1, 0, 1, 0, "01"}, {2, 0, 0, 1, "02"}, {3, 0 + 1, 1, 0, "0101"},
                      {4, 1, 0, 1, "0102"}, {5, 2, 0, 0, "010101"}, {6, 0, 0, 2, "03"}};
  for (const Row &r : rows) {
    ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(r.sid)));
    EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_LVL")), r.lvl) << r.sid;
    EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_HC")), r.hc) << r.sid;
    EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_POS")), r.pos) << r.sid;
    EXPECT_EQ(ds.asString(QStringLiteral("TV_CODE")), r.code) << r.sid;
  }
  EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join('\n').toStdString();
  // TV_OWN is not recalculated, and asking for it only writes a warning.
  tree->CalcTreeFields(nodeOf(1), tfTV_OWN);
  EXPECT_TRUE(warnings.lines.last().contains("Neuberechnung TV_OWN ist nicht geplant/implementiert"));
}

TEST_F(TreeDb, ExecForAllVisitsRowsInOrder) {
  QStringList seen;
  const auto collect = [&](TnmqDatasource *d, int, const Variant &key, const Variant &parent, bool &) {
    seen << d->asString(QStringLiteral("NAME")) + "/" + key.ToString() + "/" + parent.ToString();
  };
  tree->SetFocusedNode(nodeOf(1));
  // Starting at the focused Alpha, only its direct children Gamma and Delta are visited, not the
  // grandchild Epsilon.
  tree->ExecForAll(false, true, collect, true, 1);
  EXPECT_EQ(seen, QStringList({"Gamma/3/1", "Delta/4/1"})) << "children of the start node only";
  seen.clear();
  // All six rows are visited, with children before their parents, so Epsilon, the deepest node,
  // comes first. The cursor returns to the focused Alpha afterwards.
  tree->ExecForAll(true, true, collect, false, -1, -1, true);
  EXPECT_EQ(seen.size(), 6);
  EXPECT_EQ(seen.first(), "Epsilon/5/3") << "children first";
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), "Alpha") << "the cursor returns to the focused node";
}

TEST_F(TreeDb, MovesWriteTheTreeFields) {
  tree->AddColumn(QStringLiteral("TV_POS"), QStringLiteral("Pos"));
  tree->ReCalcTreeFieldsAll();
  // The siblings are sorted by column 2, the added TV_POS, ascending.
  tree->SetSortKeys({{2, false}});
  const QStringList before = depthFirstNames();
  tree->MoveNodes(nodeOf(4), tlamInsert, {nodeOf(3)}, false, false);
  EXPECT_EQ(depthFirstNames(), before) << "a node dropped on its next sibling stays";
  // Orphan goes before Beta among the top-level nodes, so Orphan takes TV_POS 1 and Beta TV_POS 2.
  tree->MoveNodes(nodeOf(2), tlamAddChild, {nodeOf(6)}, false, false);
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Orphan", "Beta"}))
      << "without ctrl the node goes before the target";
  ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(2)));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_POS")), 2);
  // With the last flag set, Delta becomes Beta's child. Beta is now third at the top level, so
  // Delta's code is "03" plus "01".
  tree->MoveNodes(nodeOf(2), tlamAddChild, {nodeOf(4)}, false, true);
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Orphan", "Beta", "Delta"}));
  ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(2)));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_IMG")), 0) << "the target became a folder";
  EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_HC")), 1);
  ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(4)));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_OWN")), 2);
  EXPECT_EQ(ds.AsInteger(QStringLiteral("TV_LVL")), 1);
  EXPECT_EQ(ds.asString(QStringLiteral("TV_CODE")), "0301");
}

// Twelve children of Beta at TV_POS 0 to 11 (whole numbers of the engine:
// Largeint fields), their rows not in position order, the siblings sorted
// by the sort field as the forms set it up.
class TreeSiblings : public TreeDb {
 protected:
  // The SIDs are 20 plus pos*5 mod 12, a permutation of 20 to 31 because 5 and 12 share no factor.
  // For example, positions 0 to 3 give 20, 25, 30 and 23.
  void SetUp() override {
    TreeDb::SetUp();
    QString script;
    for (int pos = 0; pos < 12; ++pos)
      script += QStringLiteral("insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) "
                               "values (%1, 2, 'C%2', 1, 0, %3, 'x', 1);\r\n")
                    .arg(20 + pos * 5 % 12)
                    .arg(pos, 2, 10, QLatin1Char('0'))
                    .arg(pos);
    // exec_script returns an empty string when the script ran without error.
    ASSERT_EQ(connection->exec_script(script).toStdString(), "");
    // Reloading ordered by SID puts the children's rows out of position order. There are 18 rows:
    // the 6 fixture rows plus 12 children.
    ds.close();
    ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from TRT order by SID")), 0);
    ASSERT_EQ(cds.FieldByName(QStringLiteral("TV_POS"))->DataType(), ftLargeint);
    ASSERT_EQ(cds.RecordCount(), 18);
    ASSERT_EQ(tree->Model()->Forest().Count(), 18);
    tree->AddColumn(QStringLiteral("TV_POS"), QStringLiteral("Pos"));
    tree->nmqTreeFieldParams.Enabled = tree->nmqTreeFieldParams.SortFieldEnabled = true;
    tree->EnsureSortFieldOrder();
  }
  // The children of Beta in the tree's order, with their stored TV_POS.
  QString betaChildren() {
    // The children are read in the forest's order, then each row is located by SID to read its
    // stored TV_POS.
    QStringList names, sids, list;
    for (int node : tree->Model()->Forest().Children(nodeOf(2))) {
      names << nodeName(node);
      sids << tree->Model()->Forest().Node(node).key;
    }
    for (int i = 0; i < sids.size(); ++i) {
      EXPECT_TRUE(ds.locate(QStringLiteral("SID"), Variant(sids[i])));
      list << names[i] + "=" + ds.asString(QStringLiteral("TV_POS"));
    }
    return list.join(' ');
  }
  // This repeats the SID formula used when the rows were inserted.
  int sidOf(int pos) const { return 20 + pos * 5 % 12; }
};

TEST_F(TreeSiblings, TwelveSiblingsKeepTheirNumericOrder) {
  const QString inOrder = QStringLiteral("C00=0 C01=1 C02=2 C03=3 C04=4 C05=5 C06=6 C07=7 C08=8 C09=9 C10=10 C11=11");
  // The expected list keeps 2 right after 1, where a text sort would put 10 and 11.
  EXPECT_EQ(betaChildren(), inOrder);
  tree->ReCalcTreeFieldsAll();
  EXPECT_EQ(betaChildren(), inOrder) << "recalculation keeps the stored order";
  ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(sidOf(10))));
  // C10's code is Beta's 02 followed by position 10 plus one.
  EXPECT_EQ(ds.asString(QStringLiteral("TV_CODE")), "0211");
  // C03 is moved before C10. C04 to C09 move down by one, C03 takes 9 and C10 keeps 10.
  tree->MoveNodes(nodeOf(sidOf(10)), tlamInsert, {nodeOf(sidOf(3))}, false, false);
  EXPECT_EQ(betaChildren(), "C00=0 C01=1 C02=2 C04=3 C05=4 C06=5 C07=6 C08=7 C09=8 C03=9 C10=10 C11=11");
  tree->ReCalcTreeFieldsAll();
  EXPECT_EQ(betaChildren(), "C00=0 C01=1 C02=2 C04=3 C05=4 C06=5 C07=6 C08=7 C09=8 C03=9 C10=10 C11=11");
}

TEST_F(TreeSiblings, TreeOperationsReachTheirRowsWithoutSearching) {
  // The locate counter is reset so that recalculation, a full walk and a move can be checked for
  // needing no row searches.
  cds.locates = 0;
  tree->ReCalcTreeFieldsAll();
  int visited = 0;
  tree->ExecForAll(true, true, [&](TnmqDatasource *, int, const Variant &, const Variant &, bool &) { ++visited; });
  tree->MoveNodes(nodeOf(sidOf(2)), tlamInsert, {nodeOf(sidOf(9))}, false, false);
  EXPECT_EQ(visited, 18);
  EXPECT_EQ(cds.locates, 0);
  // C02 is moved before C09. C09 takes position 2 and C02 to C08 move up by one.
  EXPECT_EQ(betaChildren(), "C00=0 C01=1 C09=2 C02=3 C03=4 C04=5 C05=6 C06=7 C07=8 C08=9 C10=10 C11=11");
}

}  // namespace

TEST_F(TreeDb, LayoutsRoundTripThroughListAndIni) {
  WarningLines warnings;
  QHeaderView *header = tree->View()->header();
  // Adding a column makes the new last column the stretching one.
  tree->AddColumn(QStringLiteral("TV_POS"));  // the last column stretches
  tree->SetSortKeys({{1, true}});
  header->resizeSection(0, 123);
  header->setSectionHidden(1, true);
  TStringList list;
  // The layout is written under a section header named after the given key.
  tree->StoreLayoutToList(&list, QStringLiteral("s17_Layout"));
  EXPECT_EQ(list.Strings(0), QStringLiteral("[s17_Layout]"));

  tree->SetSortKeys({});
  header->setSectionHidden(1, false);
  header->resizeSection(0, 50);
  // Restoring brings back the width of 123 and the hidden column. The re-stored text then equals
  // the list's text.
  tree->RestoreLayoutFromList(&list, QStringLiteral("s17_Layout"));
  EXPECT_EQ(header->sectionSize(0), 123);
  EXPECT_TRUE(header->isSectionHidden(1));
  EXPECT_EQ(tree->LayoutText(), list.Text());

  // Empty and older lists change nothing.
  const QString before = tree->LayoutText();
  TStringList empty, old;
  // This section name carries a backslash and so does not match the key. The test expects exactly
  // one warning, naming an empty layout.
  old.SetText(QStringLiteral("[\\s17_Layout]\r\nx=1\r\n"));
  tree->RestoreLayoutFromList(&empty, QStringLiteral("s17_Layout"));
  tree->RestoreLayoutFromList(&old, QStringLiteral("s17_Layout"));
  EXPECT_EQ(tree->LayoutText(), before);
  ASSERT_EQ(warnings.lines.size(), 1);
  EXPECT_TRUE(warnings.lines[0].contains(QStringLiteral("leeres Layout wird nicht gesetzt s17_Layout")));

  // From the ini file columns come and go; other sections stay.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("layout.ini"));
  {
    // An unrelated section is written first to check that storing the layout keeps it.
    TMemIniFile ini(file);
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("1"));
    ini.UpdateFile();
  }
  tree->SetIniFileName(file);
  tree->StoreLayoutToIni();
  {
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("A"), {}), QStringLiteral("1"));
    // The TV_CODE column's section is removed, and SID is placed first with its own caption.
    // Restoring from the file then yields the three columns SID, NAME and TV_POS in that order.
    ini.EraseSection(QStringLiteral("tvTrt_Col_TV_CODE"));
    ini.WriteString(QStringLiteral("tvTrt_Col_SID"), QStringLiteral("Caption"), QStringLiteral("Schlüssel"));
    ini.WriteString(QStringLiteral("tvTrt_Col_SID"), QStringLiteral("Index"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("tvTrt_Col_NAME"), QStringLiteral("Index"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("tvTrt_Col_TV_POS"), QStringLiteral("Index"), QStringLiteral("2"));
    ini.UpdateFile();
  }
  tree->RestoreLayoutFromIni();
  ASSERT_EQ(tree->ColumnCount(), 3);
  EXPECT_EQ(tree->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Schlüssel"));
  EXPECT_EQ(tree->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
}

// The search box answers word.
void scriptTreeSearch(ScriptedUiService &ui, const QString &word) {
  // The dialog's line edit named "Edit" gets the search word, and the dialog answers OK.
  ui.queueDialog([word](QDialog &dialog) {
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(word);
    return int(mrOk);
  });
}

// The text in column 0 of the focused node.
QString focusedName(const TnmqDBTreeList *tree) {
  return tree->Model()->IndexOf(tree->FocusedNode(), 0).data().toString();
}

TEST_F(TreeDb, SearchOpensParentsAndOffersARestart) {
  tree->GotoFirst();  // Alpha, a first node: a miss only informs
  scriptTreeSearch(ui.ui(), QStringLiteral("*silo"));
  // The match Epsilon is focused and its parents are opened. The search dialog's caption names the
  // searched column.
  tree->Search();
  EXPECT_EQ(focusedName(tree), QStringLiteral("Epsilon"));
  EXPECT_TRUE(tree->View()->isExpanded(tree->Model()->IndexOf(4, 0).parent())) << "the parents of the match open";
  EXPECT_EQ(ui->records().first().caption, QStringLiteral("Suche in Name"));
  // Searching on finds no further match, and the message shows the word without its leading '*'.
  tree->SearchNext();
  EXPECT_EQ(boxes(), QStringList{"'silo' wurde nicht gefunden."});

  ui->clear();
  scriptTreeSearch(ui.ui(), QStringLiteral("del"));  // from Beta, not a first node
  tree->SetFocusedNode(tree->Model()->Forest().FindKey(QStringLiteral("2")));
  // The queued Yes answers the restart question. The search from Beta then starts over from the
  // top and finds Delta.
  ui->queueAnswer(mrYes);
  tree->Search();
  EXPECT_EQ(focusedName(tree), QStringLiteral("Delta"));
  EXPECT_EQ(boxes(), QStringList{"'del' wurde nicht gefunden. Wollen Sie die Suche vom Anfang erneut beginnen?"});

  ui->clear();
  scriptTreeSearch(ui.ui(), QStringLiteral("#"));
  tree->Search();
  EXPECT_EQ(focusedName(tree), QStringLiteral("Delta")) << "an empty word finds nothing";
}

// Tree nodes show a folder or an entry by their image field, whatever
// images the tree's commands take from the form.
TEST_F(TreeDb, NodesShowAFolderOrAnEntryByTheirImageFieldNotTheCommandsPictures) {
  // The decoration icon is turned into a 16x16 image so it can be compared with image-list
  // entries.
  const auto picture = [](const QVariant &icon) { return icon.value<QIcon>().pixmap(16, 16).toImage(); };
  const auto listed = [](TImageList *list, int index) {
    QPixmap image;
    list->GetBitmap(index, image);
    return image.toImage();
  };
  // The command images are set as the tree's image list. Alpha's decoration still equals entry 1
  // of the tree node images, chosen by its TV_IMG of 1.
  tree->SetImageList(sharedSmallImages());
  const QModelIndex alpha = tree->Model()->IndexOf(tree->Model()->NodeOfRow(0));
  ASSERT_EQ(alpha.data().toString(), "Alpha");
  const QImage shown = picture(alpha.data(Qt::DecorationRole));
  EXPECT_EQ(shown, listed(sharedTreeNodeImages(), 1)) << "TV_IMG 1: an entry";
  EXPECT_NE(shown, listed(sharedSmallImages(), 1)) << "not the red cross of the delete command";
  EXPECT_NE(listed(sharedTreeNodeImages(), 0), listed(sharedTreeNodeImages(), 1)) << "a folder looks apart";
}
