// The input dialog's placement arithmetic: groups per column, item tops,
// heights, editor widths and the label dots.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "forms/input_dialog_placement.h"

namespace {

// Expected placement of one group: its panel name, its top within the column, its height, the
// indices of its items in the input list, and each item's top measured from the group's own top.
struct GroupExpect {
  QString panel;
  int top;
  int height;
  QList<int> items;
  QList<int> itemTops;
};

// One table row holds the items in input order, the two styles, the expected groups of each
// column, and the expected client height of the whole placement.
struct PlacementCase {
  const char *name;
  QList<TInputItemPlace> items;
  TnmqDlgColumnStyle columnStyle;
  TnmqDlgButtonStyle buttonStyle;
  QList<GroupExpect> left, right;
  int clientHeight;
};

// ASSERT_EQ on the group count returns early from this void helper, so the loop never indexes past
// the groups that were actually placed. The running sum then requires a column's height to equal
// exactly its groups' heights added up, so groups stack with no gap and no overlap.
void expectGroups(const TInputColumnPlace &column, const QList<GroupExpect> &expected, const char *side) {
  ASSERT_EQ(column.groups.size(), expected.size()) << side;
  int height = 0;
  for (int g = 0; g < expected.size(); ++g) {
    const TInputGroupPlace &got = column.groups[g];
    EXPECT_EQ(got.panel.toStdString(), expected[g].panel.toStdString()) << side << g;
    EXPECT_EQ(got.top, expected[g].top) << side << g;
    EXPECT_EQ(got.height, expected[g].height) << side << g;
    EXPECT_EQ(got.items, expected[g].items) << side << g;
    EXPECT_EQ(got.itemTops, expected[g].itemTops) << side << g;
    height += got.height;
  }
  EXPECT_EQ(column.height, height) << side;
}

class InputPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(InputPlacement, GroupsStackPerColumnWithTheBlankPanelLast) {
  const PlacementCase &c = GetParam();
  const TInputPlacement placement = placeInputItems(c.items, c.columnStyle, c.buttonStyle);
  expectGroups(placement.left, c.left, "left");
  expectGroups(placement.right, c.right, "right");
  // The expected client heights stack the taller column and add 40 for the bottom button bar. In
  // "single" the left groups give 62 + 43 + 43 = 148, so 188. In "double" the left's 67 loses to
  // the right's 43 + 38 = 81, so 121. With the right-hand bar nothing is added, as 106 shows.
  EXPECT_EQ(placement.clientHeight, c.clientHeight);
}

// A 21-high item of the blank panel in the left column. The "single" row puts it first, yet its
// group is expected last, at top 105.
const TInputItemPlace kBlankLeft{QString(), dcLeft, 21};

INSTANTIATE_TEST_SUITE_P(
    Table, InputPlacement,
    ::testing::Values(
        // A blank panel comes after every named group even when it is first;
        // a repeated name joins its first group.
        PlacementCase{"single",
                      {kBlankLeft, {"Eins", dcLeft, 21}, {"Zwei", dcLeft, 21}, {"Eins", dcLeft, 16}},
                      dcsSingle,
                      dbsBottom,
                      {{"Eins", 0, 19 + 24 + 19, {1, 3}, {8, 32}}, {"Zwei", 62, 43, {2}, {8}}, {"", 105, 43, {0}, {8}}},
                      {},
                      148 + 40},
        // In one column every item counts for the left column.
        PlacementCase{"single ignores Column",
                      {{"Eins", dcRight, 21}, {"Eins", dcLeft, 60}},
                      dcsSingle,
                      dbsRight,
                      {{"Eins", 0, 19 + 24 + 63, {0, 1}, {8, 32}}},
                      {},
                      106},
        // Two items of one panel on the left and one on the right: one
        // group on each side; the taller column sets the height.
        PlacementCase{"double",
                      {{"Eins", dcLeft, 21}, {"Eins", dcRight, 21}, {"Eins", dcLeft, 21}, {"", dcRight, 16}},
                      dcsDouble,
                      dbsBottom,
                      {{"Eins", 0, 67, {0, 2}, {8, 32}}},
                      {{"Eins", 0, 43, {1}, {8}}, {"", 43, 38, {3}, {8}}},
                      81 + 40},
        PlacementCase{"empty", {}, dcsDouble, dbsRight, {}, {}, 0}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) {
      // Test names may hold only letters, digits and underscores, so "single ignores Column"
      // becomes single_ignores_Column. The cast keeps isalnum away from negative char values.
      std::string name = info.param.name;
      for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(InputPlacementItems, NoItemReachesPastItsGroupsBottom) {
  QList<TInputItemPlace> items;
  // Items 0, 3 and 6 are 16 high and the rest 21. The one group "Viele" therefore mixes heights
  // and ends with a 21-high item, whose bottom is checked below.
  for (int i = 0; i < 9; ++i) items << TInputItemPlace{"Viele", dcLeft, i % 3 ? 21 : 16};
  const TInputGroupPlace group = placeInputItems(items, dcsSingle, dbsBottom).left.groups.first();
  EXPECT_LE(group.itemTops.last() + items.last().height, group.height);
}

TEST(InputPlacementItems, ATitleBandPushesTheItemsOfNamedGroupsDown) {
  const QList<TInputItemPlace> items = {{"Eins", dcLeft, 21}, {"", dcLeft, 21}};
  // The extra argument 15 acts as a title band for named groups only. The "Eins" item moves from
  // top 8 to 23 and its group grows from 43 to 58. The blank group starts at 58 but keeps its own
  // item top of 8.
  const TInputPlacement placement = placeInputItems(items, dcsSingle, dbsRight, 15);
  ASSERT_EQ(placement.left.groups.size(), 2);
  EXPECT_EQ(placement.left.groups[0].itemTops, QList<int>{8 + 15});
  EXPECT_EQ(placement.left.groups[0].height, 43 + 15);
  EXPECT_EQ(placement.left.groups[1].top, 43 + 15);
  EXPECT_EQ(placement.left.groups[1].itemTops, QList<int>{8});
  EXPECT_EQ(placement.clientHeight, 43 + 15 + 43);
}

TEST(InputEditorWidth, FollowsTheWidthRuleWithinTheUsableWidth) {
  struct Case { int itemWidth, own, usable, expected; };
  // A width of 0 takes the editor's own width (121) and a positive width is kept (150). Anything
  // past the usable width is cut to it: 300 gives 200, and so does an own width of 300. A negative
  // width takes the usable width whole, 200 or 90.
  for (const Case &c : {Case{0, 121, 200, 121}, Case{150, 121, 200, 150}, Case{300, 121, 200, 200},
                        Case{-1, 55, 200, 200}, Case{0, 300, 200, 200}, Case{-7, 55, 90, 90}})
    EXPECT_EQ(inputEditorWidth(c.itemWidth, c.own, c.usable), c.expected)
        << c.itemWidth << " " << c.own << " " << c.usable;
  // Every negative width collapses to -1, while 0 stays 0 because it is a case of its own.
  EXPECT_EQ(normalizedInputWidth(-5), -1);
  EXPECT_EQ(normalizedInputWidth(0), 0);
  // The usable width is 16 less than the width given, so 130 gives 114.
  EXPECT_EQ(inputUsableWidth(130), 114);
}

TEST(InputLabelText, DotsUntilTheTextIsWiderThanTheLabelColumn) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  // The empty caption gets nothing but dots. "Bezeichnung" is longer than "Datum", so it must get
  // fewer.
  for (const QString &caption : {QStringLiteral("Datum"), QStringLiteral(""), QStringLiteral("Bezeichnung")}) {
    const QString text = inputLabelText(caption, metrics);
    ASSERT_TRUE(text.startsWith(caption));
    EXPECT_EQ(text.mid(caption.size()), QString(text.size() - caption.size(), u'.'));
    // Together with the next check this fixes the dot count exactly: the text just passes the
    // label column's width, and one dot fewer would not.
    EXPECT_GT(metrics.horizontalAdvance(text), kInputLabelDotsWidth) << caption.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(text.chopped(1)), kInputLabelDotsWidth) << caption.toStdString();
  }
  const QString wide = QStringLiteral("Eine Beschriftung, die schon breiter ist");
  // A caption that already passes the label column's width is returned without any dots.
  EXPECT_EQ(inputLabelText(wide, metrics), wide);
}

}  // namespace
