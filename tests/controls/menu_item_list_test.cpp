// The menu-item list and the menu-item factories.
#include "controls/menu_item_list.h"

#include <gtest/gtest.h>

#include <QAction>

#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/ui_service.h"

namespace {

TEST(MenuItemListTest, GrowsByTenAndEndAddCutsToTheCount) {
  QObject owner;
  TnmqMenuItemList list;
  // BeginAdd with 60 makes room for 60 items, and the 60 separators fill that room exactly.
  list.BeginAdd(&owner, 60);
  for (int i = 0; i < 60; ++i) list.AddSeparator();
  EXPECT_EQ(list.Count(), 60);
  EXPECT_EQ(list.Items().size(), 60);
  QAction action(QStringLiteral("Neu"));
  // The 61st item grows the storage by ten, to 70 slots. The new item is parented to owner and
  // carries its object name.
  list.AddActionItem(QStringLiteral("popNew"), &action);
  EXPECT_EQ(list.Items().size(), 70);
  EXPECT_EQ(list.Items()[60]->objectName(), "popNew");
  EXPECT_EQ(list.Items()[60]->parent(), &owner);
  // EndAdd cuts the storage down to the 61 items actually added and leaves add mode.
  list.EndAdd();
  EXPECT_EQ(list.Items().size(), 61);
  EXPECT_FALSE(list.InAddMode());

  list.Clear();
  // After Clear, a second BeginAdd for 60 that adds only three items ends with storage for 3.
  list.BeginAdd(&owner, 60);
  for (int i = 0; i < 3; ++i) list.AddSeparator();
  list.EndAdd();
  EXPECT_EQ(list.Items().size(), 3);
  EXPECT_EQ(list.Count(), 3);
}

TEST(MenuItemListTest, AddingOutsideAddModeRaisesAndAddsNothing) {
  ScriptedUiGuard ui;
  CreateWinIO();
  TnmqMenuItemList list;
  QObject owner;
  QAction *item = NewSeparatorItem(&owner);
  // Without BeginAdd, AddMenuItem raises Exception and shows its message through the UI service;
  // the item is not added to the list.
  EXPECT_THROW(list.AddMenuItem(item), Exception);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_FALSE(ui->records().isEmpty());
  EXPECT_EQ(ui->records()[0].message.text, "TnmqMenuItemList.AddMenuItem : nicht im Add-Modus");
  // FreeWinIO pairs with the CreateWinIO above, and takeLastExceptionMessage takes the message the
  // raise left behind.
  FreeWinIO();
  takeLastExceptionMessage();
}

TEST(MenuItemFactoriesTest, ItemsMirrorTheirActionAndClickItemsRunTheirHandler) {
  QObject owner;
  QAction *separator = NewSeparatorItem(&owner);
  EXPECT_TRUE(separator->isSeparator());
  EXPECT_EQ(separator->text(), "") << "a menu draws the line alone, no \"-\" before it";

  QAction action(QStringLiteral("Drucken"));
  action.setCheckable(true);
  int runs = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
  // The item mirrors its action: the text, enabled state and checked state follow later changes,
  // and triggering the item runs the action's triggered handler once.
  QAction *item = NewActionMenuItem(&owner, QStringLiteral("popGrid99Print"), &action);
  EXPECT_EQ(item->text(), "Drucken");
  action.setEnabled(false);
  EXPECT_FALSE(item->isEnabled());
  action.setEnabled(true);
  action.setChecked(true);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_EQ(runs, 1);

  QString clicked;
  // A click item gets its key combination as its shortcut, and its handler receives the item
  // itself, whose object name is "popX".
  QAction *click = NewClickMenuItem(&owner, QStringLiteral("popX"), QStringLiteral("&X"), (Qt::CTRL | Qt::Key_X).toCombined(),
                                    [&](QAction *sender) { clicked = sender->objectName(); });
  EXPECT_EQ(click->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
  click->trigger();
  EXPECT_EQ(clicked, "popX");
}

}  // namespace
