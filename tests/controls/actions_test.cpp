// The framework's actions: the one-call constructor and the list's update
// switch.
#include "controls/actions.h"

#include <gtest/gtest.h>

#include "foundation/controls_services.h"

namespace {

// The ten-argument constructor is checked value by value: "actSave" lands in objectName,
// "&Speichern" in text, "Hinweis" in toolTip, "Datei" in Category, 4 in ImageIndex and Ctrl with S
// in the shortcut, and the list finds the action by that name.
TEST(Actions, TheOneCallConstructorSetsEverythingAndJoinsTheList) {
  TnmqActionList list;
  int runs = 0;
  auto *action = new TnmqAction(&list, Qt::ControlModifier, Qt::Key_S, &list, [&](TnmqAction *) { ++runs; }, 4,
                                QStringLiteral("Datei"), QStringLiteral("Hinweis"), QStringLiteral("&Speichern"),
                                QStringLiteral("actSave"));
  EXPECT_EQ(action->objectName(), "actSave");
  EXPECT_EQ(action->text(), "&Speichern");
  EXPECT_EQ(action->toolTip(), "Hinweis");
  EXPECT_EQ(action->Category, "Datei");
  EXPECT_EQ(action->ImageIndex, 4);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(list.FindAction(QStringLiteral("actSave")), action);
  action->trigger();
  EXPECT_EQ(runs, 1);
  // Once the action is disabled, Execute answers false.
  action->setEnabled(false);
  EXPECT_FALSE(action->Execute());
}

TEST(Actions, TheActionsOwnUpdateRunsOnlyWithTheIniSwitch) {
  TnmqActionList list;
  auto *action = new TnmqAction(&list);
  action->SetActionList(&list);
  int updates = 0;
  action->OnUpdate = [&](TnmqAction *) { ++updates; };
  // The switch is global, so the test ends by turning it off again and later tests do not start
  // with it on; UpdateAction answers true either way.
  setUseActionListUpdateAction(false);
  EXPECT_TRUE(list.UpdateAction(action));
  EXPECT_EQ(updates, 0);
  setUseActionListUpdateAction(true);
  EXPECT_TRUE(list.UpdateAction(action));
  EXPECT_EQ(updates, 1);
  setUseActionListUpdateAction(false);
}

}  // namespace
