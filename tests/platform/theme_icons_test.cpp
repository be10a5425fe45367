// The program's pictures from the icon theme: one table from image
// indexes, action and bitmap names to the theme's names, and Breeze named
// where the desktop names no theme.
#include <gtest/gtest.h>

#include <QIcon>

#include "platform/theme_icons.h"

namespace {

TEST(ThemeIcons, TheTableNamesThePicturesAndTheThemeHasThem) {
  EXPECT_EQ(themeIconName(TIconKind::Image, QStringLiteral("1")), "edit-delete-remove");
  EXPECT_EQ(themeIconName(TIconKind::TreeNode, QStringLiteral("0")), "folder");
  EXPECT_EQ(themeIconName(TIconKind::Action, QStringLiteral("actNew")), "document-new");
  EXPECT_EQ(themeIconName(TIconKind::Bitmap, QStringLiteral("MATCH_DATEEDIT")), "view-calendar");
  EXPECT_EQ(themeIconName(TIconKind::Action, QStringLiteral("actGrid99SelectAll")), "") << "no picture given";
  // Every image index that a command of the grids and tree lists names.
  for (int index : {0, 1, 2, 6, 7, 15, 17, 23, 86, 90, 91, 98, 99})
    EXPECT_FALSE(themeIcon(TIconKind::Image, QString::number(index)).isNull()) << index;
  EXPECT_EQ(QIcon::themeName(), "breeze");
  EXPECT_TRUE(themeIcon(TIconKind::Action, QStringLiteral("actGrid99SelectAll")).isNull());
}

}  // namespace
