// What Qt shows in the program's own terms: Qt's texts in German (or the
// system's language), the system colours by the palette roles of the same
// meaning, captions widened whole, and status panels that shorten a long
// text in the middle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "platform/ui/control_align.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tcolor.h"

namespace {

// Returns the text of the standard Yes button as Qt shows it, so it reflects whichever translation
// is installed at that moment.
QString yesButton() {
  QMessageBox box;
  return box.addButton(QMessageBox::Yes)->text();
}

// installQtTranslations returns the name of the language it installed; the calls run one after
// another in a single application, so each install must win over the one before, as the switch
// from French back to German shows.
TEST(QtTranslations, GermanWhenTheSystemNamesNoLanguageElseTheSystemsOwn) {
  EXPECT_EQ(installQtTranslations(QLocale::c()).left(2), "de");
  EXPECT_EQ(yesButton(), "&Ja");
  EXPECT_EQ(installQtTranslations(QLocale(QLocale::French, QLocale::France)).left(2), "fr");
  EXPECT_EQ(yesButton(), "&Oui");
  EXPECT_EQ(installQtTranslations(QLocale(QLocale::German, QLocale::Austria)).left(2), "de");
  EXPECT_EQ(yesButton(), "&Ja");
}

// One named colour identifier and the palette group and role whose colour it must resolve to.
struct ColourCase {
  const char *name;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

class SystemColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SystemColours, FollowThePaletteRoleOfTheSameMeaning) {
  TColor colour = 0;
  // IdentToColor parses the name into colour and returns false for a name it does not know.
  ASSERT_TRUE(IdentToColor(QString::fromLatin1(GetParam().name), colour));
  EXPECT_EQ(toQColor(colour), QApplication::palette().color(GetParam().group, GetParam().role));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemColours,
    ::testing::Values(ColourCase{"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
                      ColourCase{"clInfoText", QPalette::Active, QPalette::ToolTipText},
                      ColourCase{"clBtnText", QPalette::Active, QPalette::ButtonText},
                      ColourCase{"clMenuText", QPalette::Active, QPalette::WindowText},
                      ColourCase{"clHighlightText", QPalette::Active, QPalette::HighlightedText},
                      ColourCase{"clActiveCaption", QPalette::Active, QPalette::Highlight},
                      ColourCase{"clInactiveCaption", QPalette::Inactive, QPalette::Highlight},
                      ColourCase{"clInactiveCaptionText", QPalette::Inactive, QPalette::HighlightedText}));

TEST(SystemColours, TheInfoBackgroundIsNotTheWindowsGrey) {
  EXPECT_NE(toQColor(systemColor(24)), QApplication::palette().color(QPalette::Window));
}

struct GrowCase {
  Qt::Alignment alignment;
  int width;
  QRect after;
};

class GrowToWidth : public ::testing::TestWithParam<GrowCase> {};

// The control starts at x 100, width 60, so its right edge is at 160 and its centre at 130.
TEST_P(GrowToWidth, KeepsTheAlignedEdgeAndNeverNarrows) {
  QWidget parent;
  parent.resize(400, 100);
  auto *control = new QWidget(&parent);
  control->setGeometry(100, 10, 60, 20);
  growToWidth(control, GetParam().width, GetParam().alignment);
  EXPECT_EQ(control->geometry(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Table, GrowToWidth,
                         ::testing::Values(GrowCase{Qt::AlignLeft, 100, QRect(100, 10, 100, 20)},
                                           GrowCase{Qt::AlignRight, 100, QRect(60, 10, 100, 20)},
                                           GrowCase{Qt::AlignHCenter, 100, QRect(80, 10, 100, 20)},
                                           GrowCase{Qt::AlignLeft, 40, QRect(100, 10, 60, 20)}));

TEST(StatusBar, APanelShortensALongTextInTheMiddleAndKeepsItWhole) {
  TStatusBar bar;
  bar.resize(400, 19);
  // The first panel is 120 pixels wide, far too narrow for the path, while the version text fits
  // in the second panel's 100.
  bar.SetPanelWidths({120, 100});
  const QString path = QStringLiteral("/tmp/eine/lange/Ablage/der/Installation/syncomat.db");
  bar.SetPanelText(0, path);
  bar.SetPanelText(1, QStringLiteral("1.3.4"));
  // PanelText returns the full text even though the panel shows a shortened one.
  EXPECT_EQ(bar.PanelText(0), path);
  // The panels are read back as the bar's child labels, in panel order.
  const QList<QLabel *> panels = bar.findChildren<QLabel *>();
  ASSERT_EQ(panels.size(), 2);
  EXPECT_TRUE(panels[0]->text().startsWith(u'/'));
  EXPECT_TRUE(panels[0]->text().contains(QChar(0x2026)));
  EXPECT_TRUE(panels[0]->text().endsWith(QStringLiteral(".db")));
  // The shortened text keeps both ends around the ellipsis and must fit the label's contents
  // width; the full path moves to the tooltip, which stays empty for a text shown whole.
  EXPECT_LE(panels[0]->fontMetrics().horizontalAdvance(panels[0]->text()), panels[0]->contentsRect().width());
  EXPECT_EQ(panels[0]->toolTip(), path);
  EXPECT_EQ(panels[1]->text(), "1.3.4") << "a text that fits shows whole";
  EXPECT_EQ(panels[1]->toolTip(), "");
}

}  // namespace
