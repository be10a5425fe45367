// The tree list's modes and options, enabling, sort field, entries, node
// clipboard, drag and drop, column widths, printing and diagnostics, on the
// embedded engine with scripted boxes.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <QtTest/QTest>

#include "platform/exceptions.h"
#include "tests/forms/tree_db_fixture.h"
#include "tests/warning_lines.h"

namespace {

// The helpers locate rows by SID, focus nodes, send Ctrl+Shift shortcuts and feed drag events to
// the view's viewport.
class TreeOps : public TreeDb {
 protected:
  // This moves the dataset cursor to the row, so the current record changes. The test fails if the
  // SID is not present.
  QString row(int sid, const char *field) {
    EXPECT_TRUE(ds.locate(QStringLiteral("SID"), Variant(sid)));
    return ds.asString(QString::fromLatin1(field));
  }
  void focus(int sid) { tree->SetFocusedNode(nodeOf(sid)); }
  // Ctrl+Shift with X, C or V are the node clipboard shortcuts used below.
  void keys(Qt::Key key) { QTest::keyClick(tree->View(), key, Qt::ControlModifier | Qt::ShiftModifier); }
  QString focusedName() const { return nodeName(tree->FocusedNode()); }
  // The key stored in the focused node of the forest is the row's SID.
  int focusedSid() const { return tree->Model()->Forest().Node(tree->FocusedNode()).key.toInt(); }
  // The siblings ordered by TV_POS, as the forms set the tree up.
  void sortByPosition() {
    // The tree fields are recalculated so that TV_POS holds each node's position before the sort
    // field is enabled and applied.
    tree->AddColumn(QStringLiteral("TV_POS"), QStringLiteral("Pos"));
    tree->ReCalcTreeFieldsAll();
    tree->nmqTreeFieldParams.Enabled = tree->nmqTreeFieldParams.SortFieldEnabled = true;
    tree->EnsureSortFieldOrder();
  }
  // Drag events on the viewport at the middle (or the top edge) of a node.
  QPoint at(int sid, bool top = false) const {
    const QRect r = tree->View()->visualRect(tree->Model()->IndexOf(nodeOf(sid)));
    // With top set, the point lies one pixel below the node's upper edge.
    return top ? QPoint(r.center().x(), r.top() + 1) : r.center();
  }
  // An enter event followed by a move event, as during a real drag. The result is whether the move
  // was accepted.
  bool dragOver(const QMimeData *mime, QPoint pos) {
    QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->View()->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->View()->viewport(), &move);
    return move.isAccepted();
  }
  // Qt delivers the drop to the widget that accepted the drag's entry.
  void drop(const QMimeData *mime, QPoint pos, Qt::KeyboardModifiers mods) {
    // The enter event carries the same modifiers as the drop, so the drop goes to the viewport
    // that accepted the entry.
    QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(tree->View()->viewport(), &enter);
    QDropEvent event(pos, Qt::MoveAction, mime, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(tree->View()->viewport(), &event);
  }
  std::unique_ptr<QMimeData> dragOf(int sid) {
    // The model's mimeData returns a new object, and the unique_ptr takes ownership of it.
    return std::unique_ptr<QMimeData>(tree->Model()->mimeData({tree->Model()->IndexOf(nodeOf(sid))}));
  }
};

// ---- Modes and options -------------------------------------------------------------------

TEST_F(TreeOps, ModesAndOptionsGiveTheirPresets) {
  using O = TNmqGridOptions;
  // Each case gives a mode, the options set before it, the options expected afterwards and the
  // view settings the preset must produce.
  struct Case {
    const char *name;
    TnmqGridModus mode;
    O options;
    O expected;
    bool sorting, editing, incSearch, immediate, drag;
  };
  // The options that the edit mode adds in place of nmqReadOnly.
  const O edit{nmqCanInsert, nmqCanModify, nmqCanDelete, nmqImmediateAutoEditable, nmqImmediateAutoEditActive};
  // The show mode drops nmqCanInsert and adds nmqReadOnly. With nmqCanMove it adds nmqSortable,
  // which makes the header clickable and enables dragging. The edit mode keeps EditModeable and
  // IncSearchable and turns on the immediate editor, which leaves incremental search off.
  const Case cases[] = {
      {"show", nmqShowGrid, {nmqCanInsert, nmqIncSearchable}, {nmqIncSearchable, nmqReadOnly}, false, false, true, false, false},
      {"show, move", nmqShowGrid, {nmqCanMove}, {nmqCanMove, nmqSortable}, true, false, false, false, true},
      {"edit", nmqEditGrid, {nmqReadOnly, nmqEditModeable, nmqIncSearchable}, edit + O{nmqEditModeable, nmqIncSearchable},
       false, true, false, true, false},
  };
  for (const Case &c : cases) {
    TnmqDBTreeList t;
    // The options are set first so that the mode's preset is applied on top of them.
    t.SetnmqTreeOptions(c.options);
    t.SetnmqTreeModus(c.mode);
    const TnmqTreeViewSettings &s = t.ViewSettings();
    EXPECT_EQ(t.nmqTreeOptions(), c.expected) << c.name;
    EXPECT_EQ(s.behaviour.Sorting, c.sorting) << c.name;
    EXPECT_EQ(t.View()->header()->sectionsClickable(), c.sorting) << c.name;
    EXPECT_EQ(s.data.Editing, c.editing) << c.name;
    EXPECT_EQ(s.behaviour.IncSearch, c.incSearch) << c.name;
    EXPECT_EQ(s.behaviour.ImmediateEditor, c.immediate) << c.name;
    EXPECT_EQ(t.View()->dragEnabled(), c.drag) << c.name;
    // Inserting, deleting and multi-select stay off in all three cases.
    EXPECT_FALSE(s.data.Inserting || s.data.Deleting || s.selection.MultiSelect) << c.name;
  }
}

TEST_F(TreeOps, WithoutAModeTheFormsOwnSettingsStay) {
  // Here the options are set after a mode without a preset. Only column fitting and automatic
  // height take effect; sorting, editing, incremental search, automatic dragging and multi-select
  // stay off.
  for (TnmqGridModus mode : {nmqUnspecified, nmqDxDefault}) {
    TnmqDBTreeList t;
    t.SetnmqTreeModus(mode);
    t.SetnmqTreeOptions({nmqCanMove, nmqSortable, nmqEditModeable, nmqIncSearchable, nmqFitColumnsInGridActive,
                         nmqAutoHeight, nmqMultiSelect});
    const TnmqTreeViewSettings &s = t.ViewSettings();
    EXPECT_TRUE(s.view.ColumnAutoWidth && s.view.CellAutoHeight) << mode;
    EXPECT_FALSE(s.behaviour.IncSearch || s.behaviour.Sorting || s.data.Editing || s.behaviour.DragModeAutomatic) << mode;
    EXPECT_FALSE(s.selection.MultiSelect) << mode;
    EXPECT_FALSE(t.View()->header()->stretchLastSection()) << mode;
  }
}

TEST_F(TreeOps, AnInvalidModeRaisesAndStaysStored) {
  try {
    // Mode 7 is not valid. The setter raises an internal error but keeps the value, as the check
    // after the catch shows.
    tree->SetnmqTreeModus(7);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "InternalError : TnmqDBTreeList.SetnmqGridModus : _nmqGridModus ungueltig ");
  }
  EXPECT_EQ(int(tree->nmqTreeModus()), 7);
}

TEST_F(TreeOps, DisablingColoursTheTreeAndMakesItReadOnly) {
  setGlo("GloColor_Ctrl_Disable_Back", QStringLiteral("12632256"));  // 0xC0C0C0
  tree->SetnmqTreeModus(nmqEditGrid);
  tree->SetnmqTreeOptions(tree->nmqTreeOptions() + TNmqGridOptions{nmqEditModeable});
  const TColor before = widgetColor(tree->View());
  // A negative TColor stands for a system colour.
  ASSERT_LT(before, 0) << "starts with a system colour";
  // Disabling adds nmqReadOnly, removes all edit triggers and paints the configured disabled
  // background.
  tree->SetControlEnabled(false);
  EXPECT_FALSE(tree->bCtrlEnabled);
  EXPECT_TRUE(tree->nmqTreeOptions().Contains(nmqReadOnly));
  EXPECT_EQ(tree->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(widgetColor(tree->View()), 0xC0C0C0);
  tree->SetControlEnabled(true);
  EXPECT_TRUE(tree->bCtrlEnabled);
  // Re-enabling restores the read-only state from before the disable, which was not read-only
  // here.
  EXPECT_FALSE(tree->nmqTreeOptions().Contains(nmqReadOnly)) << "the read-only state of the first call";
  EXPECT_NE(tree->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The restored colour is the RGB value of the former system colour, not the system colour
  // itself.
  EXPECT_EQ(widgetColor(tree->View()), ColorToRGB(before)) << "the system colour fixed to its value";
}

TEST_F(TreeOps, TypingFindsNodesUnderCollapsedParents) {
  tree->SetnmqTreeModus(nmqShowGrid);
  tree->SetnmqTreeOptions(tree->nmqTreeOptions() + TNmqGridOptions{nmqIncSearchable});
  tree->GotoFirst();
  tree->View()->collapseAll();
  // Incremental search over "eps" reaches Epsilon, SID 5, under Alpha and Gamma even though every
  // node is collapsed.
  QTest::keyClicks(tree->View(), QStringLiteral("eps"));
  EXPECT_EQ(focusedName(), "Epsilon");
  EXPECT_TRUE(tree->View()->isExpanded(tree->Model()->IndexOf(nodeOf(3)))) << "its parents open";
  // Once the immediate editor is active, it takes the typed keys, so incremental search is
  // switched off.
  tree->SetnmqTreeOptions(tree->nmqTreeOptions() + TNmqGridOptions{nmqImmediateAutoEditable});
  EXPECT_FALSE(tree->ViewSettings().behaviour.IncSearch) << "an immediate editor takes the keys";
}

// ---- Sort field and sorting ------------------------------------------------------------------

TEST_F(TreeOps, TheSortFieldOrdersSiblingsWhileNoColumnIsSorted) {
  sortByPosition();
  EXPECT_TRUE(tree->IsSortedBySortField());
  // Beta first among the top-level rows by its number.
  ASSERT_TRUE(ds.locate(QStringLiteral("SID"), Variant(2)));
  // Beta's TV_POS is set to -1, below Alpha's 0, so after the rebuild Beta leads the top level.
  ds.asInteger(QStringLiteral("TV_POS"), -1);
  ds.post();
  tree->Rebuild();
  EXPECT_EQ(depthFirstNames().first(), "Beta");

  // Sorting by column 0 (the name) orders each sibling group alphabetically, so Delta comes before
  // Gamma under Alpha. The sort field then no longer decides the order.
  tree->View()->setCurrentIndex(tree->Model()->IndexOf(nodeOf(1), 0));
  tree->SortByCurrentColumn();
  EXPECT_FALSE(tree->IsSortedBySortField());
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Delta", "Gamma", "Epsilon", "Beta", "Orphan"}));
  tree->SortByCurrentColumn();
  EXPECT_EQ(depthFirstNames().first(), "Orphan") << "a second time descending";
  // Column 2 is the added Pos column. Adding it as a second key keeps the first key, which is now
  // descending.
  tree->View()->setCurrentIndex(tree->Model()->IndexOf(nodeOf(1), 2));
  tree->AddSortByCurrentColumn();
  ASSERT_EQ(tree->SortKeys().size(), 2u);
  EXPECT_TRUE(tree->SortKeys()[0].descending);
  // Clearing the sort keys hands the order back to TV_POS, so Beta is first again.
  tree->ClearSortOrder();
  EXPECT_TRUE(tree->IsSortedBySortField()) << "back to the sort field";
  EXPECT_EQ(depthFirstNames().first(), "Beta");
}

// ---- Entries -----------------------------------------------------------------------------------

TEST_F(TreeOps, DeletingNeedsTheRightAndFocusesTheNextNode) {
  QStringList events;
  tree->OnBeforeDelEntry = [&](QObject *, bool &) { events << "before"; };
  tree->OnAfterDelEntry = [&](QObject *, bool &) { events << "after"; };
  focus(3);
  tree->DoDelEntry();
  // Without nmqCanDelete a message box refuses the deletion, and the row's DELETED stays 0.
  EXPECT_EQ(boxes(), QStringList{"In diesem Tree ist das Löschen nicht zugelassen"});
  EXPECT_EQ(row(3, "DELETED"), "0");

  tree->SetnmqTreeOptions({nmqCanDelete});
  struct Case { int sid; const char *focused; };
  // Next sibling, else previous sibling, else the parent; the rows stay,
  // marked inactive.
  const Case cases[] = {{3, "Delta"}, {4, "Gamma"}, {5, "Gamma"}};
  for (const Case &c : cases) {
    focus(c.sid);
    tree->DoDelEntry();
    EXPECT_EQ(focusedName(), c.focused) << c.sid;
    EXPECT_EQ(row(c.sid, "DELETED"), "-1") << c.sid;
  }
  // The refused first call also raised both events, so four calls give four before/after pairs.
  EXPECT_EQ(events, QStringList({"before", "after", "before", "after", "before", "after", "before", "after"}));

  // Hard, the row goes and its next sibling takes the focus.
  focus(1);
  // Alpha's row is removed, so no node has SID 1. Its children Gamma and Delta, whose parent is
  // now missing, are placed at the top like the orphan.
  tree->InternalDelete(true);
  EXPECT_EQ(nodeOf(1), -1);
  EXPECT_EQ(focusedName(), "Beta");
  EXPECT_EQ(depthFirstNames(), QStringList({"Beta", "Gamma", "Epsilon", "Delta", "Orphan"})) << "children of a lost parent at the top";
}

TEST_F(TreeOps, ASoftDeletedNodeLeavesAFilteredTree) {
  // A filter hides rows with DELETED -1. The soft delete of Beta therefore drops it from the tree,
  // moves the focus to its next sibling Orphan and leaves 5 rows to count.
  ASSERT_FALSE(ds.AddFilter(QStringLiteral("DELETED > -1"), true));
  tree->SetnmqTreeOptions({nmqCanDelete});
  focus(2);
  tree->DoDelEntry();
  EXPECT_EQ(nodeOf(2), -1);
  EXPECT_EQ(focusedName(), "Orphan");
  EXPECT_EQ(tree->GetStatusText(), "5/5 Sätze");
}

TEST_F(TreeOps, DeletingOnAnEmptyDatasourceRaisesNoEvent) {
  bool raised = false;
  tree->OnBeforeDelEntry = [&](QObject *, bool &) { raised = true; };
  tree->SetnmqTreeOptions({nmqCanDelete});
  // The query selects no rows. Deleting on the empty dataset then raises no event and shows no
  // box.
  ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from TRT where SID < 0")), 0);
  tree->DoDelEntry();
  EXPECT_FALSE(raised);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(TreeOps, NewEntriesComeAsSiblingAndAsChild) {
  focus(3);
  // A new entry beside Gamma gets Gamma's parent, Alpha (TV_OWN 1). A sub-entry under Gamma gets
  // TV_OWN 3.
  tree->DoNewEntry();
  EXPECT_EQ(row(ds.AsInteger(QStringLiteral("SID")), "TV_OWN"), "1");
  focus(3);
  tree->NewSubEntry();
  const int child = ds.AsInteger(QStringLiteral("SID"));
  EXPECT_EQ(row(child, "TV_OWN"), "3");
  EXPECT_EQ(tree->Model()->Forest().Node(nodeOf(child)).parent, nodeOf(3)) << "the tree follows the rows";
}

// ---- Node clipboard -------------------------------------------------------------------------------

TEST_F(TreeOps, CutCopyAndPasteWithTheKeys) {
  sortByPosition();
  focus(6);
  // Without nmqCanMove the cut shortcut remembers nothing.
  keys(Qt::Key_X);
  EXPECT_TRUE(tree->ClipboardKey().isEmpty()) << "nothing without nmqCanMove";

  tree->SetnmqTreeModus(nmqShowGrid);
  tree->SetnmqTreeOptions(tree->nmqTreeOptions() + TNmqGridOptions{nmqCanMove});
  focus(1);
  // With an empty clipboard the paste shortcut changes nothing.
  keys(Qt::Key_V);
  EXPECT_EQ(depthFirstNames().first(), "Alpha") << "nothing remembered, nothing pasted";

  focus(6);
  keys(Qt::Key_X);
  // Cutting remembers the node's key and shows the node in bold italic; other nodes keep their
  // normal font.
  EXPECT_EQ(tree->ClipboardKey(), "6");
  const QFont cut = tree->Model()->IndexOf(nodeOf(6), 1).data(Qt::FontRole).value<QFont>();
  EXPECT_TRUE(cut.italic() && cut.bold());
  EXPECT_FALSE(tree->Model()->IndexOf(nodeOf(1)).data(Qt::FontRole).value<QFont>().italic());
  focus(1);
  // The cut Orphan is pasted before Alpha, so Orphan takes TV_POS 0 and Alpha moves to 1.
  keys(Qt::Key_V);
  EXPECT_EQ(depthFirstNames(), QStringList({"Orphan", "Alpha", "Gamma", "Epsilon", "Delta", "Beta"}));
  EXPECT_EQ(row(6, "TV_POS"), "0");
  EXPECT_EQ(row(1, "TV_POS"), "1");
  EXPECT_TRUE(tree->ClipboardKey().isEmpty()) << "a paste clears the clipboard";

  // A copy of Delta, pasted before Beta: a new row with Delta's values.
  focus(4);
  // A copy is marked italic but not bold.
  keys(Qt::Key_C);
  EXPECT_TRUE(tree->Model()->IndexOf(nodeOf(4)).data(Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(tree->Model()->IndexOf(nodeOf(4)).data(Qt::FontRole).value<QFont>().bold());
  focus(2);
  // Pasting on Beta inserts a new top-level row before it. Its TV_CODE is "03" because its
  // position 2 plus one gives two digits. Beta moves to TV_POS 3.
  keys(Qt::Key_V);
  EXPECT_EQ(depthFirstNames(), QStringList({"Orphan", "Alpha", "Gamma", "Epsilon", "Delta", "Delta", "Beta"}));
  EXPECT_EQ(focusedName(), "Delta");
  const int copy = focusedSid();
  EXPECT_GE(copy, 100);
  EXPECT_EQ(row(copy, "TV_OWN"), "-1");
  EXPECT_EQ(row(copy, "TV_CODE"), "03");
  EXPECT_EQ(row(2, "TV_POS"), "3");
}

TEST_F(TreeOps, ACutPastedOnItsNextSiblingChangesNothing) {
  sortByPosition();
  tree->SetnmqTreeOptions({nmqCanMove});
  focus(3);
  // Pasting the cut Gamma before its own next sibling Delta leaves the order and TV_POS unchanged.
  // Both paste events are still raised once each.
  tree->CutCurrentNode();
  focus(4);
  QStringList events;
  tree->OnBeforeClipPaste = [&](QObject *, bool &) { events << "before"; };
  tree->OnAfterClipPaste = [&](QObject *, bool &) { events << "after"; };
  tree->PasteNode();
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta", "Orphan"}));
  EXPECT_EQ(row(3, "TV_POS"), "0");
  EXPECT_EQ(row(4, "TV_POS"), "1");
  EXPECT_EQ(events, QStringList({"before", "after"}));
}

TEST_F(TreeOps, ACopyWithAChildModeGoesUnderTheTarget) {
  sortByPosition();
  tree->SetnmqTreeOptions({nmqCanMove});
  focus(4);
  tree->CopyCurrentNode();
  // With both flags set, a copy of Delta goes under Beta as its first child, with level 1 and code
  // "0201" (Beta's 02 plus 01). Beta becomes a folder (TV_IMG 0) with children (TV_HC 1).
  tree->MoveNodes(nodeOf(2), tlamAddChild, {nodeOf(4)}, true, true);
  const int copy = focusedSid();
  EXPECT_GE(copy, 100);
  EXPECT_EQ(row(copy, "TV_OWN"), "2");
  EXPECT_EQ(row(copy, "NAME"), "Delta");
  EXPECT_EQ(row(copy, "TV_LVL"), "1");
  EXPECT_EQ(row(copy, "TV_CODE"), "0201");
  EXPECT_EQ(row(2, "TV_IMG"), "0");
  EXPECT_EQ(row(2, "TV_HC"), "1");
  EXPECT_EQ(row(4, "TV_OWN"), "1") << "the copied node keeps its parent";
}

// ---- Drag and drop -----------------------------------------------------------------------------

TEST_F(TreeOps, DropsOfThisTreeMoveNodes) {
  sortByPosition();
  tree->SetnmqTreeModus(nmqShowGrid);
  tree->SetnmqTreeOptions({nmqCanMove});
  // In show mode with nmqCanMove the viewport accepts drops.
  ASSERT_TRUE(tree->View()->viewport()->acceptDrops());
  tree->View()->expandAll();
  const auto orphan = dragOf(6);

  QMimeData foreign;
  foreign.setText(QStringLiteral("6"));
  // Plain text and a drag from another tree list on the same datasource are both refused.
  EXPECT_FALSE(dragOver(&foreign, at(2)));
  TnmqDBTreeList other;
  other.SetDatasource(&ds);
  std::unique_ptr<QMimeData> otherDrag(other.Model()->mimeData({other.Model()->IndexOf(0)}));
  EXPECT_FALSE(dragOver(otherDrag.get(), at(2))) << "a drag of another tree";

  // A drag of this tree's own node is accepted. Beta becomes the drop target and alone gets a
  // background.
  EXPECT_TRUE(dragOver(orphan.get(), at(2)));
  EXPECT_EQ(tree->DropTarget(), nodeOf(2));
  EXPECT_TRUE(tree->Model()->IndexOf(nodeOf(2)).data(Qt::BackgroundRole).isValid()) << "the drop target is painted";
  EXPECT_FALSE(tree->Model()->IndexOf(nodeOf(1)).data(Qt::BackgroundRole).isValid());
  bool refuse = true;
  // The form's handler can refuse the drag, and the drop target is then cleared.
  tree->OnDragOver = [&](QObject *, int, bool &accept) { accept = !refuse; };
  EXPECT_FALSE(dragOver(orphan.get(), at(2))) << "the form refuses";
  EXPECT_EQ(tree->DropTarget(), -1);
  refuse = false;

  // With Ctrl on a node: under it.
  drop(orphan.get(), at(2), Qt::ControlModifier);
  // After the drop there is no target any more. Orphan now sits under Beta, which becomes a
  // folder. Orphan still follows Beta in depth-first order, so the listing stays the same.
  EXPECT_EQ(tree->DropTarget(), -1);
  EXPECT_EQ(row(6, "TV_OWN"), "2");
  EXPECT_EQ(row(2, "TV_IMG"), "0");
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta", "Orphan"}));

  // Without Ctrl: before the node, as its sibling.
  tree->View()->expandAll();
  const auto epsilon = dragOf(5);
  // Epsilon dropped on Delta without Ctrl becomes Delta's previous sibling under Alpha: Epsilon
  // gets TV_POS 1 and Delta 2. Gamma is left without children.
  drop(epsilon.get(), at(4), Qt::NoModifier);
  EXPECT_EQ(row(5, "TV_OWN"), "1");
  EXPECT_EQ(depthFirstNames(), QStringList({"Alpha", "Gamma", "Epsilon", "Delta", "Beta", "Orphan"}));
  EXPECT_EQ(row(5, "TV_POS"), "1");
  EXPECT_EQ(row(4, "TV_POS"), "2");
  EXPECT_EQ(row(3, "TV_HC"), "0") << "the old parent lost its child";

  // A node dropped under its own child stays where it is.
  tree->View()->expandAll();
  const auto alpha = dragOf(1);
  // A drop of Alpha under its child Gamma is not carried out, and Alpha stays at the top.
  drop(alpha.get(), at(3), Qt::ControlModifier);
  EXPECT_EQ(row(1, "TV_OWN"), "-1");
}

// ---- Column widths, printing, diagnostics --------------------------------------------------------

TEST_F(TreeOps, ColumnWidthsFitTheirTexts) {
  QHeaderView *header = tree->View()->header();
  // A section shrunk to 5 pixels is widened to fit its texts, and the call returns 0.
  header->resizeSection(0, 5);
  EXPECT_EQ(tree->CalcOptWidthColumn(0), 0);
  EXPECT_GT(header->sectionSize(0), 40);
  // Column 7 does not exist. The call returns -1 and shows one box naming the method and the
  // index.
  EXPECT_EQ(tree->CalcOptWidthColumn(7), -1);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].contains("from TnmqDBTreeList.CalcOptWidthColumn (7)")) << boxes()[0].toStdString();

  // Fitting columns stretches the sections. Calculating all optimal widths turns that option off
  // and sets the sections back to interactive.
  tree->SetnmqTreeOptions({nmqFitColumnsInGridActive});
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
  EXPECT_EQ(tree->CalcOptWidthAllColumns(), 0);
  EXPECT_FALSE(tree->nmqTreeOptions().Contains(nmqFitColumnsInGridActive));
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(TreeOps, PrintingIndentsByLevelAndTheDiagnosticsNameTheTree) {
  tree->PrintTitle = QStringLiteral("Bäume");
  const QString html = tree->PrintHtml();
  EXPECT_TRUE(html.contains("<h3>Bäume</h3>"));
  EXPECT_TRUE(html.contains("<th>Name</th><th>Code</th>"));
  EXPECT_TRUE(html.contains("<tr><td>Alpha</td><td>x</td></tr>"));
  // Epsilon is at level 2 and gets 8 non-breaking spaces, 4 per level.
  EXPECT_TRUE(html.contains("<tr><td>" + QStringLiteral("&nbsp;").repeated(8) + "Epsilon</td>"));
  bool before = false;
  // The handler receives a printer object before printing.
  tree->OnBeforePrint = [&](QObject *, QPrinter *printer, bool &) { before = printer != nullptr; };
  tree->Print();
  EXPECT_TRUE(before);

  tree->SetnmqTreeModus(nmqShowGrid);
  focus(3);
  // The diagnostics box lists the tree's name, key field, mode and default options, followed by a
  // line for the focused node.
  tree->ShowInternalConfig();
  EXPECT_EQ(boxes().last(), "Name     : tvTrt\r\nKeyField : SID\r\nModus    : nmqShowGrid\r\nDefault-Optionen : \r\n3 / 1 \r\n");
}

}  // namespace
