// The grid's commands on a real grid: the popup menu by item names, a form
// menu shared by two grids, the tool panel with its Ctrl+Shift keys,
// enabling, the delete question, and moving, cutting and pasting entries.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeView>
#include <functional>
#include <stdexcept>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/panels.h"
#include "grid_commands_fixture.h"
#include "tests/raising_scroll.h"

namespace {

// Only a press is sent, and sendEvent delivers it synchronously, so any shortcut handling has
// finished before the next line runs.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(widget, &press);
}

// Searches depth first by object name and descends into each submenu's actions. It returns the
// first match, or nullptr if nothing matches.
QAction *findItem(const QList<QAction *> &items, const QString &name) {
  for (QAction *item : items) {
    if (item->objectName() == name) return item;
    if (item->menu())
      if (QAction *found = findItem(item->menu()->actions(), name)) return found;
  }
  return nullptr;
}

// Lists only the given level. A submenu appears under its menu action's name and a separator as
// "-".
QStringList topLevelNames(const QList<QAction *> &items) {
  QStringList names;
  for (QAction *item : items) names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
  return names;
}

// There is no form menu, so the grid builds its own popup. The top level is compared in full,
// separators included, and depends on the sortable and moving options.
TEST_F(GridCommandsTest, TheOwnPopupMenuHoldsTheItemsByName) {
  grid = makeGrid({nmqSortable, nmqCanMove});
  QMenu *menu = grid->GridActions()->PopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "popupmenuGrid99");
  EXPECT_EQ(topLevelNames(menu->actions()),
            (QStringList{"popGrid99Filter", "popGrid99Sort", "popnmqGridEditieren", "popnmqGridLfdNr",
                         "popnmqGridColumnWidth", "popnmqGridSummen", "popnmqGridGruppenBilden",
                         "popnmqGridGruppenSummen", "popnmqGridOutput", "-", "popGrid99Search", "popGrid99SearchOn",
                         "-", "popGrid99SelectAll", "-", "popnmqGridExtendMode", "popGrid99GridConfig"}));
  // The item sits inside a submenu, which is why the recursive search is needed.
  QAction *byName = findItem(menu->actions(), QStringLiteral("popnmqGridNachUnten"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->text(), "nach unten schieben");
  // The item runs its action: the focused entry moves one place down.
  byName->trigger();
  // The fixture leaves Erna1 focused. Moving her down swaps her running number with Dora's, which
  // gives Dora1 Erna2.
  EXPECT_EQ(rows(), "Dora1 Erna2 Carl3 Bert4 Anna5");
}

// With no running-number field and no LFDNR column, the editing, running-number and
// internal-config submenus must be absent, even at any depth.
TEST_F(GridCommandsTest, WithoutMovingOrRunningNumberTheSubMenusAreLeftOut) {
  ds.nmqStandardFieldParams()->HasFieldLfdNr = false;
  grid = makeGrid({nmqSortable}, {}, false);
  const QList<QAction *> items = grid->GridActions()->PopupMenu()->actions();
  EXPECT_EQ(findItem(items, QStringLiteral("popnmqGridEditieren")), nullptr);
  EXPECT_EQ(findItem(items, QStringLiteral("popnmqGridLfdNr")), nullptr);
  EXPECT_EQ(findItem(items, QStringLiteral("popGrid99InternalConfig")), nullptr);
}

// Two grids share one form menu that already holds "Drucken". Only one "Tabelle" entry may exist
// at a time, and it is rebound to whichever grid opened the menu.
TEST_F(GridCommandsTest, ASharedFormMenuRunsTheCommandsOfTheGridThatOpenedIt) {
  QMenu formMenu(&form);
  formMenu.addAction(QStringLiteral("Drucken"));
  grid = makeGrid({nmqSortable}, {}, true, &formMenu, "gOne");
  TnmqDBGrid *second = makeGrid({nmqSortable}, {}, true, &formMenu, "gTwo");
  auto tables = [&] {
    QList<QAction *> found;
    for (QAction *item : formMenu.actions())
      if (item->text() == "Tabelle") found << item;
    return found;
  };
  ASSERT_EQ(tables().size(), 1);
  // The form's own item comes first, then a separator and a single table submenu.
  EXPECT_EQ(topLevelNames(formMenu.actions()).mid(1), (QStringList{"-", "popGrid99Tabelle"}));

  // Opening the popup from the first grid binds the shared entry to that grid's table submenu.
  // Hiding it closes the menu so the test can go on.
  ASSERT_TRUE(grid->GridActions()->ContextPopup(QPoint(10, 10)));
  formMenu.hide();
  ASSERT_EQ(tables().size(), 1);
  EXPECT_EQ(tables()[0], grid->GridActions()->TableSubMenu()->menuAction());
  grid->SetFocusedColumn(grid->Columns(0));
  // The sort command acts on the grid that opened the menu. The second grid's first column stays
  // unsorted.
  findItem(formMenu.actions(), QStringLiteral("popGrid99SortCurrField"))->trigger();
  EXPECT_EQ(grid->Columns(0)->SortOrder(), soAscending);
  EXPECT_EQ(second->Columns(0)->SortOrder(), soNone);

  ASSERT_TRUE(second->GridActions()->ContextPopup(QPoint(10, 10)));
  formMenu.hide();
  ASSERT_EQ(tables().size(), 1);
  EXPECT_EQ(tables()[0], second->GridActions()->TableSubMenu()->menuAction());
  // There are still three top-level items after the second grid opens the menu, not one set per
  // grid.
  EXPECT_EQ(topLevelNames(formMenu.actions()).size(), 3);

  // Deleting both grids removes their separator and submenu and leaves only "Drucken".
  delete second;
  delete grid;
  grid = nullptr;
  EXPECT_EQ(topLevelNames(formMenu.actions()).size(), 1) << "the grids take their items out";
}

// The toolbar options create a panel named after the grid, with the menu, new and delete buttons
// in that order. nmqDeleteAskUser makes delete ask first.
TEST_F(GridCommandsTest, ToolButtonsRunNewAndDeleteWithCtrlShift) {
  grid = makeGrid({nmqDeleteAskUser}, {nmqToolbarEnabled, nmqToolbarNew, nmqToolbarDelete});
  auto *panel = form.findChild<TnmqPanel *>(QStringLiteral("GridToolPanel_gTest"));
  ASSERT_NE(panel, nullptr);
  QStringList buttons;
  for (TnmqBitBtn *button : panel->findChildren<TnmqBitBtn *>()) buttons << button->objectName();
  EXPECT_EQ(buttons, (QStringList{"ToolButton_gTestMenue", "ToolButton_gTestNeu", "ToolButton_gTestDel"}));
  QWidget *button = panel->findChild<TnmqBitBtn *>(QStringLiteral("ToolButton_gTestNeu"));

  pressKey(button, Qt::Key_N, Qt::ControlModifier);  // Ctrl alone does nothing
  EXPECT_EQ(ds.RecordCount(), 5);
  // With Shift added, the key appends a row, so the count goes from 5 to 6.
  pressKey(button, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ds.RecordCount(), 6);

  grid->GotoFirst();
  // The queued No answers the default question, so the first entry stays unmarked at DELETED 0.
  ui->queueAnswer(mrNo);
  pressKey(button, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(boxTexts().last(), "Wollen Sie den aktuellen Eintrag wirklich löschen?");
  EXPECT_EQ(ds.AsInteger(QStringLiteral("DELETED")), 0);
  // A custom question text replaces the default one in the box.
  grid->nmqDeleteQuestion = QStringLiteral("Eintrag entfernen?");
  ui->queueAnswer(mrYes);
  pressKey(button, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(boxTexts().last(), "Eintrag entfernen?");
  // The entry is located again by ID 1. Its DELETED field is now -1, so the row is marked and
  // stays in the dataset.
  ASSERT_TRUE(ds.locate(QStringLiteral("ID"), Variant(QStringLiteral("1"))));
  EXPECT_EQ(ds.AsInteger(QStringLiteral("DELETED")), -1) << "marked, not deleted";

  delete grid;
  grid = nullptr;
  EXPECT_EQ(form.findChild<TnmqPanel *>(QStringLiteral("GridToolPanel_gTest")), nullptr) << "the panel goes too";
}

// With only the new button, new is on and delete is off. Disabling the control turns the entry and
// user actions off, and enabling it restores them.
TEST_F(GridCommandsTest, DisablingTheGridSwitchesTheEntryActionsOff) {
  grid = makeGrid({}, {nmqToolbarNew});
  EXPECT_TRUE(action("actGrid99New")->isEnabled());
  EXPECT_FALSE(action("actGrid99Del")->isEnabled()) << "no delete button wanted";
  EXPECT_TRUE(action("actnmqGridEdit")->isEnabled());
  EXPECT_EQ(action("actGrid99New")->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  EXPECT_EQ(static_cast<TnmqAction *>(action("actGrid99New"))->Category, "beabeiten");
  grid->SetControlEnabled(false);
  EXPECT_FALSE(action("actGrid99New")->isEnabled());
  EXPECT_FALSE(action("actnmqGridUser1")->isEnabled());
  EXPECT_TRUE(action("actnmqGridKontextMenu")->isEnabled()) << "popups stay allowed";
  grid->SetControlEnabled(true);
  EXPECT_TRUE(action("actGrid99New")->isEnabled());

  int after = 0;
  // A BeforeCheckActions handler that sets done skips both the rules and AfterCheckActions.
  // Because of that, disabling the grid no longer turns new off.
  grid->BeforeCheckActions = [](QObject *, bool &done) { done = true; };
  grid->AfterCheckActions = [&](QObject *, bool &) { ++after; };
  grid->SetControlEnabled(false);
  EXPECT_TRUE(action("actGrid99New")->isEnabled()) << "a handler that is done stops the rules";
  EXPECT_EQ(after, 0);
}

// MoveEntry(1) moves up and MoveEntry(2) moves down, as the runs here show. It returns 0 on
// success and also for the no-op at the top. It returns -1 after a message box when it refuses.
TEST_F(GridCommandsTest, MovingEntriesSwapsRunningNumbersOrRefusesWithTheReason) {
  grid = makeGrid({nmqCanMove});
  EXPECT_EQ(grid->GridActions()->MoveEntry(1), 0);  // the first one up: nothing changes
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5");
  grid->GotoNext();
  grid->GotoNext();
  EXPECT_EQ(grid->GridActions()->MoveEntry(1), 0);
  EXPECT_EQ(ds.asString(QStringLiteral("NAME")), "Carl") << "the moved entry stays focused";
  EXPECT_EQ(rows(), "Erna1 Carl2 Dora3 Bert4 Anna5");
  EXPECT_TRUE(boxTexts().isEmpty());

  // Once the grid is sorted by NAME, the running number is no longer ascending, so the move is
  // refused and the message names LFDNR.
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  EXPECT_EQ(grid->GridActions()->MoveEntry(2), -1);
  EXPECT_EQ(boxTexts().last(),
            "Der Eintrag kann nicht verschoben werden.\r\nBitte sortieren Sie die Grid-Spalte \"LFDNR\" in "
            "aufsteigender Reihenfolge.");

  delete grid;
  // If the grid has no LFDNR column, the refusal gives that reason instead.
  grid = makeGrid({nmqCanMove}, {}, false);
  EXPECT_EQ(grid->GridActions()->MoveEntry(2), -1);
  EXPECT_EQ(boxTexts().last(),
            "Der Eintrag kann nicht verschoben werden.\r\nDie Spalte \"LFDNR\" wurde nicht im Datengrid gefunden.");
}

// Adding rows 6 to 12 and ordering by ID as text puts '10' before '2'. The grid still sorts by
// LFDNR, so the rows show in numeric order.
TEST_F(GridCommandsTest, RunningNumbersAboveNineMoveTheirNeighbours) {
  for (int i = 6; i <= 12; ++i)
    db.exec(QStringLiteral("insert into LISTE values ('%1', 'N%1', %1, 0)").arg(i));
  cds->Close();
  db.open(*cds, QStringLiteral("select * from LISTE order by ID"));  // '1', '10', '11', '12', '2' ...
  grid = makeGrid({nmqCanMove});
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5 N66 N77 N88 N99 N1010 N1111 N1212");
  for (int i = 1; i < 9; ++i) grid->GotoNext();
  ASSERT_EQ(ds.asString(QStringLiteral("NAME")), "N9");
  // N9 sits at index 8 and moves down past N10. The two swap numbers, giving N109 N910, so the
  // neighbour is found numerically and not by text order.
  EXPECT_EQ(grid->GridActions()->MoveEntry(2), 0);
  EXPECT_EQ(rows(), "Erna1 Dora2 Carl3 Bert4 Anna5 N66 N77 N88 N109 N910 N1111 N1212");
}

// A framework error in BeforePost makes the move return -1 and the paste return false. The dataset
// returns to browse, the order stays the same, and the error text reaches a message box.
TEST_F(GridCommandsTest, AFailedPostFailsTheMoveAndThePasteAndChangesNothing) {
  grid = makeGrid({nmqCanMove});
  TnmqGridActions &commands = *grid->GridActions();
  QString refused;  // the name whose posts fail; "*" refuses every new entry
  cds->BeforePost = [&](TDataSet *d) {
    if (d->FieldByName(QStringLiteral("NAME"))->AsString() == refused || (refused == "*" && d->State() == dsInsert))
      throw EDatabaseError(QStringLiteral("Satz gesperrt"));
  };
  const QString unchanged = QStringLiteral("Erna1 Dora2 Carl3 Bert4 Anna5");
  for (const char *name : {"Carl", "Dora"}) {  // the neighbour's post fails, then the entry's own
    refused = QString::fromLatin1(name);
    grid->GotoFirst();
    grid->GotoNext();  // Dora
    EXPECT_EQ(commands.MoveEntry(2), -1) << name;
    EXPECT_EQ(cds->State(), dsBrowse) << name;
    refused.clear();
    EXPECT_EQ(rows(), unchanged) << name;
  }
  grid->GotoNext();  // Dora
  commands.CopyCurrentNode();
  grid->GotoFirst();
  // "*" fails only the inserted copy's post, so the paste fails on the new entry itself.
  refused = QStringLiteral("*");
  EXPECT_FALSE(commands.PasteNode());
  EXPECT_EQ(cds->State(), dsBrowse);
  refused.clear();
  EXPECT_EQ(rows(), unchanged);
  EXPECT_TRUE(boxTexts().join('\n').contains("Satz gesperrt"));
}

// A post that raises (no framework error: the datasource lets it pass)
// cancels what the command began: the dataset is back in browse state and
// the entries keep their order and numbers, whichever post of the command
// raised.
TEST_F(GridCommandsTest, APostThatRaisesLeavesTheEntriesAsTheyWere) {
  grid = makeGrid({nmqCanMove});
  TnmqGridActions &commands = *grid->GridActions();
  QString refused;  // the name whose posts raise; "*" a new entry's
  // A std::runtime_error is not a framework error, so it passes through to the caller. The checks
  // show that the command's partial work is still undone.
  cds->BeforePost = [&](TDataSet *d) {
    if (d->FieldByName(QStringLiteral("NAME"))->AsString() == refused || (refused == "*" && d->State() == dsInsert))
      throw std::runtime_error("Satz gesperrt");
  };
  const auto focus = [&](int row) {
    grid->GotoFirst();
    for (int i = 0; i < row; ++i) grid->GotoNext();
  };
  struct Case {
    const char *name;
    const char *refused;
    std::function<void()> run;
  };
  // Each case names whose post raises. In the drag case Anna (row 4) drops on Dora (row 1), which
  // shifts Dora, Carl and Bert. In the last paste case Bert's copy goes in at Dora, which shifts
  // Anna. The comma operator runs each lambda's calls left to right.
  const Case cases[] = {
      {"move down, the neighbour's post", "Carl", [&] { focus(1), commands.MoveEntry(2); }},
      {"move down, the entry's own post", "Dora", [&] { focus(1), commands.MoveEntry(2); }},
      {"drag over three, the last shifted", "Bert",
       [&] { focus(4), commands.DoStartDrag(), focus(1), commands.DoEndDrag(); }},
      {"paste a copy, the new entry", "*",
       [&] { focus(1), commands.CopyCurrentNode(), focus(0), commands.PasteNode(); }},
      {"paste a copy, a following entry", "Anna",
       [&] { focus(3), commands.CopyCurrentNode(), focus(1), commands.PasteNode(); }},
  };
  const QString unchanged = QStringLiteral("Erna1 Dora2 Carl3 Bert4 Anna5");
  for (const Case &c : cases) {
    refused = QString::fromLatin1(c.refused);
    // Every case must throw, and afterwards the browse state, the unchanged order and a count of 5
    // show the work was rolled back.
    EXPECT_THROW(c.run(), std::runtime_error) << c.name;
    EXPECT_EQ(cds->State(), dsBrowse) << c.name;
    refused.clear();
    EXPECT_EQ(rows(), unchanged) << c.name;
    EXPECT_EQ(ds.RecordCount(), 5) << c.name;
  }
}

// Anna is cut from the end and pasted at Dora. The first paste's handler sets done, so the paste
// counts as handled elsewhere and the clip entry stays. The second paste then runs: Anna takes 2
// and Dora, Carl and Bert shift to 3, 4 and 5.
TEST_F(GridCommandsTest, CutAndPasteMovesAnEntryAndCopyPasteInsertsACopy) {
  grid = makeGrid({nmqCanMove});
  TnmqGridActions &commands = *grid->GridActions();
  grid->GotoLast();
  commands.CutCurrentNode();
  grid->GotoFirst();
  grid->GotoNext();
  int before = 0;
  grid->OnBeforeClipPaste = [&](QObject *, bool &done) { done = ++before == 1; };
  commands.PasteNode();
  EXPECT_TRUE(commands.HasClipEntry()) << "a paste that was done elsewhere keeps the entry";
  commands.PasteNode();
  EXPECT_FALSE(commands.HasClipEntry());
  EXPECT_EQ(rows(), "Erna1 Anna2 Dora3 Carl4 Bert5");

  grid->GotoFirst();
  grid->GotoNext();
  grid->GotoNext();  // Dora
  // A copy of Dora goes in at Anna's place with number 2. Anna and everything below shift by one,
  // which makes six rows.
  commands.CopyCurrentNode();
  grid->GotoFirst();
  grid->GotoNext();  // Anna
  commands.PasteNode();
  EXPECT_EQ(ds.RecordCount(), 6);
  EXPECT_EQ(rows(), "Erna1 Dora2 Anna3 Dora4 Carl5 Bert6");
}

// The helper makes the dataset raise while its controls are disabled. Afterwards the datasource
// must report its controls enabled again.
TEST_F(GridCommandsTest, MovingOrPastingThatRaisesLeavesTheControlsEnabled) {
  grid = makeGrid({nmqCanMove});
  TnmqGridActions &commands = *grid->GridActions();
  grid->GotoNext();
  commands.CopyCurrentNode();
  const std::function<void()> runs[] = {[&] { commands.MoveEntry(1); }, [&] { commands.PasteNode(); }};
  for (const auto &run : runs) {
    raiseWhileControlsDisabled(ds.DataSet());
    EXPECT_THROW(run(), std::runtime_error);
    ds.DataSet()->AfterScroll = nullptr;
    EXPECT_FALSE(ds.ControlsDisabled());
    // Any edit or insert the raise left open is cancelled, so the next run starts in browse state.
    if (ds.DataSet()->State() != dsBrowse) ds.DataSet()->Cancel();
  }
}

// Dragging Anna onto Dora moves her to number 2. A drop ends the drag. While grouped by NAME,
// DragOver refuses and the drop changes no numbers.
TEST_F(GridCommandsTest, DraggingAnEntryOntoAnotherMovesItThereButNotWhileGrouped) {
  grid = makeGrid({nmqCanMove});
  EXPECT_TRUE(grid->View()->dragEnabled());
  TnmqGridActions &commands = *grid->GridActions();
  grid->GotoLast();  // Anna
  commands.DoStartDrag();
  grid->GotoFirst();
  grid->GotoNext();  // Dora
  EXPECT_TRUE(commands.DragOver());
  commands.DoEndDrag();
  EXPECT_EQ(rows(), "Erna1 Anna2 Dora3 Carl4 Bert5");
  EXPECT_FALSE(commands.DragOver()) << "a drop ends the drag";

  grid->DoAddGroupColumn(grid->FindColumnByFieldName(QStringLiteral("NAME"), false)->Index());
  grid->GotoLast();
  commands.DoStartDrag();
  EXPECT_FALSE(commands.DragOver());
  grid->GotoFirst();
  commands.DoEndDrag();
  EXPECT_EQ(rows(), "Anna2 Bert5 Carl4 Dora3 Erna1") << "shown by group, numbers unchanged";

  delete grid;
  // Without nmqCanMove the view does not allow dragging at all.
  grid = makeGrid({});
  EXPECT_FALSE(grid->View()->dragEnabled()) << "only a grid that moves entries drags them";
}

// The before handler sees the grid as sender and bInNewEntry set. When it sets done, no row is
// added and the after handler does not run. The next insert gets LFDNR 6, one past the highest
// number, 5.
TEST_F(GridCommandsTest, EntryEventsRunAroundTheActionsAndDoneStopsThem) {
  grid = makeGrid({}, {nmqToolbarNew});
  bool stop = true;
  int before = 0, after = 0, user = 0;
  grid->OnBeforeNewEntry = [&](QObject *sender, bool &done) {
    EXPECT_EQ(sender, grid);
    EXPECT_TRUE(grid->bInNewEntry);
    ++before;
    done = stop;
  };
  grid->OnAfterNewEntry = [&](QObject *, bool &) { ++after; };
  grid->OnUserAction2 = [&](QObject *, bool &) { ++user; };
  action("actGrid99New")->trigger();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(ds.RecordCount(), 5);
  stop = false;
  action("actGrid99New")->trigger();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ds.RecordCount(), 6);
  EXPECT_EQ(ds.AsInteger(QStringLiteral("LFDNR")), 6) << "the next running number";
  action("actnmqGridUser2")->trigger();
  EXPECT_EQ(user, 1);
}

// Extend mode follows load-all. Turning it off switches to grid mode, which disables sorting, and
// turning it back on restores it. Fit columns sets its grid option and is checked.
TEST_F(GridCommandsTest, ToggleActionsFollowTheGridAndTheDiagnosticsListIt) {
  grid = makeGrid({nmqSortable});
  QAction *extend = action("actnmqGridExtendMode");
  EXPECT_TRUE(extend->isChecked());
  extend->trigger();
  EXPECT_FALSE(grid->IsLoadAllRecords());
  EXPECT_FALSE(extend->isChecked());
  EXPECT_FALSE(action("actGrid99SortCurrField")->isEnabled()) << "grid mode";
  extend->trigger();
  EXPECT_TRUE(grid->IsLoadAllRecords());
  EXPECT_TRUE(action("actGrid99SortCurrField")->isEnabled());
  action("actGrid99FitColumnsInGrid")->trigger();
  EXPECT_TRUE(grid->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
  EXPECT_TRUE(action("actGrid99FitColumnsInGrid")->isChecked());

  // Each diagnostic line has a label padded to 24 characters, then ": " and the value (Yes or No
  // for flags), and ends in \r\n. The list ends with two empty strings.
  const QStringList lines = grid->GridActions()->InternalConfigLines();
  EXPECT_TRUE(lines.contains("Name                    : gTest\r\n"));
  EXPECT_TRUE(lines.contains("Modus                   : nmqUnspecified\r\n"));
  EXPECT_TRUE(lines.contains("actGrid99New.Enabled    : No\r\n"));
  EXPECT_TRUE(lines.contains("actnmqGridEdit.Enabled  : Yes\r\n"));
  EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QString(), QString()}));
}

}  // namespace
