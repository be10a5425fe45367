// The small containers and controls: panel size sharing, the drop-down
// glyph, the drop-down and flat bit button, the page control's tabs and its
// page switching by accelerator, and the scroll box wheel.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/page_control.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "platform/ui/control_align.h"
#include "platform/image_list.h"
#include "tests/controls/controls_fixture.h"

namespace {

struct ShareCase {
  int width;
  int left;
  bool client;
  int expected;  // width of each left panel; -1: unchanged
};

class PanelShare : public ControlsTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(PanelShare, LeftPanelsShareTheWidthHalvesRoundedToEven) {
  const ShareCase c = GetParam();
  TnmqPanel parent(&form);
  parent.resize(c.width, 100);
  QList<TnmqPanel *> left;
  for (int i = 0; i < c.left; ++i) {
    auto *child = new TnmqPanel(&parent);
    // This 37 is the width that an expected value of -1 is checked against in the loop below.
    child->resize(37, 100);
    setAlign(child, alLeft);
    left << child;
  }
  if (c.client) setAlign(new TnmqPanel(&parent), alClient);
  int arranged = 0;
  // Counting the event shows that one ArrangeChildPanels call raises OnArrange once, whichever
  // case applies, including the one where no width changes.
  parent.OnArrange = [&](TnmqPanel *) { ++arranged; };
  parent.ArrangeChildPanels();
  for (TnmqPanel *child : left) EXPECT_EQ(child->width(), c.expected < 0 ? 37 : c.expected);
  EXPECT_EQ(arranged, 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, PanelShare,
                         ::testing::Values(ShareCase{300, 2, true, 100}, ShareCase{300, 2, false, 150},
                                           ShareCase{300, 1, false, -1}, ShareCase{300, 1, true, 150},
                                           ShareCase{5, 2, false, 2}, ShareCase{7, 2, false, 4}));

TEST(DropDownGlyph, IsAMagentaSquareWithABlackTriangleInRowsSevenToEleven) {
  const QImage glyph = dropDownButtonBitmap();
  ASSERT_EQ(glyph.size(), QSize(16, 16));
  EXPECT_EQ(glyph.format(), QImage::Format_Indexed8);
  QStringList rows;
  for (int y = 0; y < 16; ++y) {
    QString row;
    // Black maps to '#', magenta to '.', and any other colour to '?', so a stray colour shows up
    // in the failure output as a visible character.
    for (int x = 0; x < 16; ++x) row += glyph.pixel(x, y) == qRgb(0, 0, 0) ? u'#' : glyph.pixel(x, y) == qRgb(255, 0, 255) ? u'.' : u'?';
    rows << row;
  }
  // Rows 7 to 11 narrow from nine black pixels to one, each row centred on column 8; every other
  // row is all magenta.
  QStringList expected(16, QStringLiteral("................"));
  expected[7] = QStringLiteral("....#########...");
  expected[8] = QStringLiteral(".....#######....");
  expected[9] = QStringLiteral("......#####.....");
  expected[10] = QStringLiteral(".......###......");
  expected[11] = QStringLiteral("........#.......");
  EXPECT_EQ(rows, expected);
}

// While a drop-down menu is set, Click does not emit clicked. Deleting the menu clears
// DropDownMenu, and after that Click emits clicked as usual.
TEST_F(ControlsTest, ABitButtonWithDropDownMenuPopsItUpInPlaceOfTheClickUntilTheMenuIsFreed) {
  TnmqBitBtn button(&form);
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  auto *menu = new QMenu(&form);
  button.SetDropDownMenu(menu);
  // Loaded is what gives a drop-down button its icon, so the check for a non-null icon follows it.
  button.Loaded();
  EXPECT_FALSE(button.icon().isNull());
  button.Click();
  EXPECT_EQ(clicks, 0);
  menu->hide();
  delete menu;
  EXPECT_EQ(button.DropDownMenu(), nullptr);
  button.Click();
  EXPECT_EQ(clicks, 1);
}

// Loaded with a drop-down menu does not replace an icon set beforehand: the sampled pixel stays
// green, and the layout direction stays left to right.
TEST_F(ControlsTest, ABitButtonKeepsAGlyphTheFormSet) {
  TnmqBitBtn button(&form);
  QPixmap own(16, 16);
  own.fill(Qt::green);
  button.setIcon(own);
  button.SetDropDownMenu(new QMenu(&form));
  button.Loaded();
  EXPECT_EQ(button.icon().pixmap(16, 16).toImage().pixel(3, 3), QColor(Qt::green).rgb());
  EXPECT_EQ(button.layoutDirection(), Qt::LeftToRight);
}

// The frame is one pixel thick: the left column and top row are in the highlight colour, the right
// column (x 59) and bottom row (y 23) in the shadow colour, and columns 1 and 2 already show the
// face colour.
TEST_F(ControlsTest, AFlatBitButtonOfButtonColourShowsAOnePixelRaisedFrame) {
  TnmqBitBtn button(&form);
  button.resize(60, 24);
  button.SetnmqFlatmode(true);
  const QImage image = button.grab().toImage();
  EXPECT_EQ(fromQColor(QColor(image.pixel(0, 5))), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(fromQColor(QColor(image.pixel(5, 0))), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(fromQColor(QColor(image.pixel(59, 5))), ColorToRGB(clBtnShadow));
  EXPECT_EQ(fromQColor(QColor(image.pixel(5, 23))), ColorToRGB(clBtnShadow));
  EXPECT_EQ(fromQColor(QColor(image.pixel(1, 5))), ColorToRGB(clBtnFace));
  EXPECT_EQ(fromQColor(QColor(image.pixel(2, 5))), ColorToRGB(clBtnFace));
}

// DialogChar takes the character and whether Alt is down. Without Alt it returns false and leaves
// the page alone. With Alt, lower-case 'b' matches the accelerator of "&Bemerkung" and selects
// index 1. A letter that no caption marks returns false.
TEST_F(ControlsTest, AltWithAnAcceleratorLetterSwitchesThePageTheLetterAloneDoesNot) {
  TnmqPageControl pages(&form);
  pages.addTab(new QWidget, QStringLiteral("&Allgemein"));
  pages.addTab(new QWidget, QStringLiteral("&Bemerkung"));
  EXPECT_FALSE(pages.DialogChar(u'b', false));
  EXPECT_EQ(pages.currentIndex(), 0);
  EXPECT_TRUE(pages.DialogChar(u'b', true));
  EXPECT_EQ(pages.currentIndex(), 1);
  EXPECT_FALSE(pages.DialogChar(u'x', true));
}

// The darkest pixel of the tab's inside (by lightness).
int darkest(const QImage &image, const QRect &rect) {
  // The search starts at 255, the top of QColor's lightness range, so any pixel in the rectangle
  // can only lower it.
  int dark = 255;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) dark = std::min(dark, QColor(image.pixel(x, y)).lightness());
  return dark;
}

TEST_F(ControlsTest, PageTabsShowTheActivePageInCaptionColoursDisabledPagesGreyAndImagesBeforeCaptions) {
  TImageList images;
  QPixmap magenta(16, 16);
  magenta.fill(QColor(255, 0, 255));
  images.Add(magenta);
  TnmqPageControl pages(&form);
  pages.resize(360, 120);
  pages.Images = &images;
  pages.addTab(new QWidget, QStringLiteral("&Allgemein"));
  pages.addTab(new QWidget, QStringLiteral("Aktiv"));
  pages.addTab(new QWidget, QStringLiteral("Gesperrt"));
  pages.SetTabImageIndex(0, 0);
  pages.setTabEnabled(2, false);
  pages.setCurrentIndex(1);
  form.show();
  QTabBar *bar = pages.tabBar();
  // Each tab's rectangle is shrunk by 4 at the left, top and right and by 2 at the bottom, so
  // samples stay clear of the tab border.
  const auto inside = [bar](int tab) { return bar->tabRect(tab).adjusted(4, 4, -4, -2); };
  const auto colourIn = [&](int tab) {
    const QImage image = bar->grab().toImage();
    // The pixel one in from the inside's bottom-right corner stands for the tab's background
    // colour.
    return fromQColor(QColor(image.pixel(inside(tab).right() - 1, inside(tab).bottom() - 1)));
  };
  // The window is not yet active and the tab bar has no focus, so the current tab still uses the
  // inactive caption colour.
  EXPECT_EQ(colourIn(1), ColorToRGB(clInactiveCaption)) << "the active tab while another control has the focus";
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  bar->setFocus();
  // Once the window is active and the tab bar holds the focus, the current tab turns to the active
  // caption colour, while tab 0 keeps the button face.
  EXPECT_TRUE(pages.ShowsActiveColours());
  EXPECT_EQ(colourIn(1), ColorToRGB(clActiveCaption));
  EXPECT_EQ(colourIn(0), ColorToRGB(clBtnFace));
  const QImage image = bar->grab().toImage();
  // The image's top-left corner is the tab origin plus (6, 4). Offset (8, 8) then hits the middle
  // of the 16-pixel magenta image, and (-2, 8) lies left of it.
  const QPoint imageAt = bar->tabRect(0).topLeft() + QPoint(2 + 4, 2 + 2);
  EXPECT_EQ(QColor(image.pixel(imageAt + QPoint(8, 8))), QColor(255, 0, 255)) << "the image at 4, 2";
  EXPECT_NE(QColor(image.pixel(imageAt + QPoint(-2, 8))), QColor(255, 0, 255));
  EXPECT_LT(darkest(image, inside(0)), 100) << "an enabled caption in the text colour";
  // A disabled caption's darkest pixel is lighter than an enabled caption's, which the checks
  // treat as grey text.
  EXPECT_GT(darkest(image, inside(2)), darkest(image, inside(0))) << "a disabled page's caption in grey";
  // The form's own drawing comes first; the caption stands centred over it.
  QList<std::pair<int, bool>> drawn;
  // OnDrawTab is called for the tabs in order, and only the current tab 1 is flagged active. The
  // yellow fill survives at the inside's top-left, so the caption is drawn over the form's own
  // drawing rather than replacing it.
  pages.OnDrawTab = [&](TnmqPageControl *, QPainter &painter, int tab, const QRect &rect, bool active) {
    drawn.append({tab, active});
    painter.fillRect(rect, Qt::yellow);
  };
  const QImage own = bar->grab().toImage();
  EXPECT_EQ(drawn, (QList<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}));
  EXPECT_EQ(QColor(own.pixel(inside(0).topLeft() + QPoint(1, 1))), QColor(Qt::yellow));
}

// UsePageSave is set, but the form is a plain widget. OnChange still counts both page changes, and
// RefreshPage(true) returns -1.
TEST_F(ControlsTest, APageControlOffAStandardFormChangesPagesWithoutRefresh) {
  TnmqPageControl pages(&form);
  pages.UsePageSave = true;
  int changes = 0;
  pages.OnChange = [&](TnmqPageControl *) { ++changes; };
  pages.addTab(new QWidget, QStringLiteral("A"));
  pages.addTab(new QWidget, QStringLiteral("B"));
  pages.setCurrentIndex(1);
  EXPECT_EQ(changes, 2);  // the first page became current when added
  EXPECT_EQ(pages.RefreshPage(true), -1);
}

// The single step is 20. A +120 wheel message at the top stays at 0, and -480 moves only one step,
// so the size of the delta does not multiply the scroll. A zero delta does nothing, and +120
// returns to 0.
TEST_F(ControlsTest, TheScrollBoxMovesOneIncrementPerWheelMessageWithinItsRange) {
  TnmqScrollBox box(&form);
  box.resize(100, 100);
  auto *inner = new QWidget;
  inner->resize(80, 1000);
  box.setWidget(inner);
  QScrollBar *bar = box.verticalScrollBar();
  bar->setSingleStep(20);
  box.DoMouseWheel(120);
  EXPECT_EQ(bar->value(), 0);
  box.DoMouseWheel(-480);
  EXPECT_EQ(bar->value(), 20);
  box.DoMouseWheel(0);
  EXPECT_EQ(bar->value(), 20);
  box.DoMouseWheel(120);
  EXPECT_EQ(bar->value(), 0);
}

// Captions show whole: a label widens to its text (a right-aligned one to
// the left), also for a text set after it was shown; a check box widens to
// its caption; a box captioned "." is a spacer and keeps its width.
TEST_F(ControlsTest, LabelsAndCheckBoxesWidenToTheirCaptionsButSpacersDoNot) {
  auto *left = new TnmqLabel(&form);
  left->setGeometry(10, 10, 20, 16);
  left->setText(QStringLiteral("Werte gelten ab dem nächsten Lauf"));
  auto *right = new TnmqLabel(&form);
  // The label is right-aligned, so it must widen leftwards: its right edge, 100 + 30 - 1 = 129, is
  // checked below to stay put.
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  right->setGeometry(100, 40, 30, 16);
  right->setText(QStringLiteral("Zeitraum"));
  auto *box = new TnmqCheckEdit(&form);
  box->setGeometry(10, 70, 40, 17);
  box->setText(QStringLiteral("Filterergebnis weiter &einschränken"));
  auto *spacer = new TnmqCheckEdit(&form);
  // The one-pixel box captioned "." is the spacer case, and its width must stay 1.
  spacer->setGeometry(10, 100, 1, 17);
  spacer->setText(QStringLiteral("."));
  form.show();
  // Widening happens once the form is shown, so pending events are processed before the widths are
  // measured.
  QApplication::processEvents();
  EXPECT_GE(left->width(), left->sizeHint().width());
  EXPECT_EQ(left->x(), 10);
  EXPECT_GE(right->width(), right->sizeHint().width());
  EXPECT_EQ(right->geometry().right(), 129) << "the right edge stays";
  EXPECT_GE(box->width(), box->sizeHint().width());
  EXPECT_EQ(spacer->width(), 1);
  // A longer text set after showing must widen the label again once it repaints and the events are
  // processed.
  left->setText(QStringLiteral("Ein später gesetzter, noch längerer Hinweistext"));
  left->repaint();
  QApplication::processEvents();
  EXPECT_GE(left->width(), left->sizeHint().width());
}

}  // namespace
