// The lookup definition's defaults and its pick-list set-up.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "data/match_control.h"

TEST(MatchControlTest, PickListColumnsFollowKeyAndDisplayField) {
  const struct {
    const char *keys, *display;
    bool showKey;
    const char *pickFields, *fieldList, *labels, *searchField;
  } cases[] = {
      {"Code", "Bezeichnung", true, "Code;Bezeichnung", "Bezeichnung;Code", "Bezeichnung;Code",
       "Bezeichnung"},
      {"wert", "bez", false, "wert;bez", "bez", "Bez", "bez"},
      {"wert", "WERT", false, "wert", "wert", "Wert", "WERT"},
      {"wert", "", true, "wert", "wert", "Wert", "wert"},
  };
  for (const auto &c : cases) {
    TMatchControl match;
    EXPECT_TRUE(match.InitPickList(QStringLiteral("1;Januar\r\n2;Februar"), QStringLiteral("Monat"),
                                   QLatin1String(c.keys), QLatin1String(c.display), true, c.showKey));
    EXPECT_EQ(match.PickFields, QLatin1String(c.pickFields)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.FieldList, QLatin1String(c.fieldList)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.ColumnLabelList, QLatin1String(c.labels)) << c.keys << "/" << c.display;
    EXPECT_EQ(match.SearchField, QLatin1String(c.searchField));
    EXPECT_EQ(match.ResultFields, QLatin1String(c.keys));
    EXPECT_EQ(match.RefKeyField, QLatin1String(c.keys));
    EXPECT_EQ(match.PickItems.Count(), 2);
    EXPECT_EQ(match.PickItems[1], QStringLiteral("2;Februar"));
    EXPECT_EQ(match.Title, QStringLiteral("Monat"));
    EXPECT_TRUE(match.AcceptNoMatch);
  }
  TMatchControl fresh;
  EXPECT_EQ(fresh.RefKeyField, QStringLiteral("SID"));
  EXPECT_EQ(fresh.SearchField, QStringLiteral("BEZ"));
  EXPECT_FALSE(fresh.AcceptNoMatch);
  EXPECT_FALSE(fresh.OnBeforeMatch);
}
