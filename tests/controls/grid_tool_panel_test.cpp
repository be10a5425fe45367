// The grid modes' names, the tool panel beside a grid and its buttons.
#include <QAction>
#include <QPushButton>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/grid_tree_lib.h"
#include "controls/panels.h"
#include "controls_fixture.h"
#include "platform/image_list.h"

namespace {

// GridModusName gives the four names for 0 to 3, and both 7, above that range, and -1, below it,
// give "unknown".
TEST(GridModusNameTest, NamesTheFourModesAndUnknown) {
  const char *const expected[] = {"nmqUnspecified", "nmqEditGrid", "nmqShowGrid", "nmqDxDefault", "unknown", "unknown"};
  const int modes[] = {0, 1, 2, 3, 7, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GridModusName(modes[i]), QString::fromLatin1(expected[i])) << modes[i];
}

using ToolPanelTest = ControlsTest;

// Each case builds a fresh 400×300 holder with the grid at (50,10,200,120), so no case shares
// geometry with another. The panel must be parented to the holder, owned by the grid and named
// after it, and the grid always ends unaligned. alRight gives an unaligned panel and alClient a
// left-aligned one.
TEST_F(ToolPanelTest, PanelGeometryAndAlignmentFollowTheControlsAlignment) {
  struct Case {
    TAlign align;
    TAlign panelAlign;
    bool warns;
  };
  const Case cases[] = {{alNone, alNone, false}, {alTop, alTop, true},   {alBottom, alBottom, true},
                        {alLeft, alLeft, false}, {alRight, alNone, false}, {alClient, alLeft, false}};
  for (const Case &c : cases) {
    QWidget holder(&form);
    holder.setGeometry(0, 0, 400, 300);
    auto *grid = new QWidget(&holder);
    grid->setObjectName(QStringLiteral("gTest"));
    grid->setGeometry(50, 10, 200, 120);
    // Cleared for each case so the count checked below holds only this case's warning: one for
    // alTop and alBottom, none for the others.
    warnings.lines.clear();
    TnmqPanel *panel = nullptr;
    CreateGridToolPanel(grid, &panel, c.align);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "GridToolPanel_gTest");
    EXPECT_EQ(panel->parentWidget(), &holder);
    EXPECT_EQ(panel->CompositeOwner(), grid);
    EXPECT_EQ(alignOf(panel), c.panelAlign) << int(c.align);
    EXPECT_EQ(alignOf(grid), alNone);
    if (c.panelAlign == alNone) {
      // An unaligned panel takes a 27-pixel strip at the grid's left edge, and the grid moves
      // right by 28 and narrows by 28: 50 + 28 = 78 and 200 − 28 = 172, which leaves one pixel
      // between them.
      EXPECT_EQ(panel->geometry(), QRect(50, 10, 27, 120));
      EXPECT_EQ(grid->geometry(), QRect(78, 10, 172, 120));
    }
    EXPECT_EQ(warnings.lines.size(), c.warns ? 1 : 0);
    if (c.warns) {
      EXPECT_TRUE(warnings.lines[0].startsWith(
          "TnmqDBGrid.InitToolBar : fuer dieses Alignment bitte das Grid auf ein Panel setzen"));
    }
  }
}

// CreateGridToolPanel leaves the grid unaligned, so the caller sets alClient again afterwards. On
// the 400×300 form the left panel then spans the full height at 27 pixels wide, and the grid fills
// the other 373.
TEST_F(ToolPanelTest, AClientGridKeepsItsPlaceRightOfALeftPanelWhenTheCallerRestoresIt) {
  auto *grid = new QWidget(&form);
  grid->setObjectName(QStringLiteral("gList"));
  setAlign(grid, alClient);
  form.show();
  TnmqPanel *panel = nullptr;
  CreateGridToolPanel(grid, &panel, alClient);
  setAlign(grid, alClient);
  EXPECT_EQ(alignOf(panel), alLeft);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 27, 300));
  EXPECT_EQ(grid->geometry(), QRect(27, 0, 373, 300));
}

// The button follows its action both ways: a click runs the handler once, and disabling the action
// disables the button.
TEST_F(ToolPanelTest, ButtonsFollowTheirActionAndGetGlyphsOnce) {
  TImageList images(nullptr, 16, 16);
  QPixmap red(16, 16);
  red.fill(Qt::red);
  for (int i = 0; i < 3; ++i) images.Add(red);
  TnmqActionList actions;
  auto *grid = new QWidget(&form);
  grid->setObjectName(QStringLiteral("gTest"));
  TnmqPanel *panel = nullptr;
  CreateGridToolPanel(grid, &panel, alNone);
  int runs = 0;
  auto *newAction = new TnmqAction(&actions, {}, 0, &actions, [&](TnmqAction *) { ++runs; }, 2, {},
                                   QStringLiteral("Neu"), QStringLiteral("Neu"), QStringLiteral("actNew"));
  auto *menuAction = new TnmqAction(&actions, {}, 0, &actions, nullptr, 99, {}, {}, {}, QStringLiteral("actMenu"));
  TnmqBitBtn *menu = CreateToolButton(panel, QStringLiteral("Menue"), QStringLiteral("gTest"), 0, menuAction);
  TnmqBitBtn *button = CreateToolButton(panel, QStringLiteral("Neu"), QStringLiteral("gTest"), 22, newAction);
  EXPECT_EQ(button->objectName(), "ToolButton_gTestNeu");
  EXPECT_EQ(button->height(), 22);
  EXPECT_EQ(alignOf(button), alTop);
  EXPECT_EQ(toolButtonAction(button), newAction);
  button->click();
  EXPECT_EQ(runs, 1);
  newAction->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());

  bool drawn = false;
  // DrawToolButtonGlyphs reports through the flag whether it drew. With no image list on the
  // actions it draws nothing. Once it has drawn, a later call leaves the icons alone, so the icon
  // cleared below stays null.
  DrawToolButtonGlyphs(&drawn, &actions, panel);
  EXPECT_FALSE(drawn) << "no images yet";
  actions.SetImages(&images);
  DrawToolButtonGlyphs(&drawn, &actions, panel);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(button->iconSize(), QSize(16, 16));
  // The menu button, created with height 0, gets a 16×10 icon size, while the action button gets
  // the full 16×16.
  EXPECT_EQ(menu->iconSize(), QSize(16, 10));
  const QImage glyph = button->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(glyph.pixelColor(3, 3), QColor(Qt::red));
  button->setIcon(QIcon());
  DrawToolButtonGlyphs(&drawn, &actions, panel);
  EXPECT_TRUE(button->icon().isNull()) << "drawn only once";
}

}  // namespace
