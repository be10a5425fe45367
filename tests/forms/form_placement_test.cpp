// Form placement texts, the record-position text, fonts as text and the
// mask search over a data source.
#include "foundation/ui/form_placement.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/ini_routines.h"

namespace {

// Converts to std::string so that gtest shows readable text when a comparison fails.
std::string s(const QString &text) { return text.toStdString(); }

TEST(FormPlacement, AMaximizedFormWithoutEarlierEntryStoresEmptyBoundsAndRestoresMaximized) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("p.ini"));
  QDialog form;
  form.setGeometry(10, 20, 300, 200);
  // The stored text holds width, height, left, top and state, separated by semicolons.
  form.setWindowState(Qt::WindowMaximized);
  saveFormPlacement(&form, ini, QStringLiteral("frmA"));
  // A maximized form with no earlier entry stores empty bounds and only the state.
  EXPECT_EQ(s(readIni(ini, QStringLiteral("View"), QStringLiteral("frmA"), QString())), ";;;;Maximized");
  // Given an earlier text, a maximized form keeps those stored normal bounds and changes only the
  // state.
  EXPECT_EQ(s(formPlacementText(&form, QStringLiteral("640;480;5;6;Normal"))), "640;480;5;6;Maximized");
  QDialog other;
  other.resize(320, 240);
  // Empty bounds leave the size at 320x240, while the maximized state is restored.
  restoreFormPlacement(&other, ini, QStringLiteral("frmA"), QString(), false);
  EXPECT_TRUE(other.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(other.size(), QSize(320, 240));
  form.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(s(formPlacementText(&form, QString())), "300;200;10;20;Normal");
}

TEST(FormPlacement, NegativeSizesBecome100AndDialogsOnlyMove) {
  QDialog form;
  form.resize(300, 200);
  // Traced: width -5 becomes 100, height 250 stays, left -3 becomes 0, top 40 stays; the empty
  // state field is not "Normal", so the form is maximized.
  applyFormPlacement(&form, QStringLiteral("-5;250;-3;40;"));
  EXPECT_EQ(form.width(), 100);
  EXPECT_EQ(form.height(), 250);
  EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 40));
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);  // any state but "Normal"
  // Lower-case "normal" also restores the normal state, so the state word is compared without
  // regard to case.
  applyFormPlacement(&form, QStringLiteral(";;;;normal"));
  EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
  QDialog dialog;
  // A BorderStyle of bsDialog keeps the current size and applies only the position from the text.
  dialog.setProperty("BorderStyle", QStringLiteral("bsDialog"));
  dialog.resize(300, 200);
  applyFormPlacement(&dialog, QStringLiteral("500;400;7;8;Normal"));
  EXPECT_EQ(dialog.size(), QSize(300, 200));
  EXPECT_EQ(dialog.geometry().topLeft(), QPoint(7, 8));
}

TEST(FormPlacement, ANarrowFormIsWidenedToTheScreenLessTheMargin) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  QDialog form;
  form.setGeometry(0, 0, 100, 300);
  // A form narrower than the screen less the 60 margin is widened to exactly that width, and its
  // height stays 300.
  keepOnScreen(&form, 60);
  EXPECT_EQ(form.width(), screen.width() - 60);
  EXPECT_EQ(form.height(), 300);
}

TEST(RecordPosition, CountsRecordsAndMarksWhatMayStillBeFetched) {
  const struct {
    int recNo, count, packet;
    bool atEnd;
    const char *text;
  } cases[] = {{3, 20, 50, false, "3/20 Sätze"}, {3, 50, 50, false, "3/ ? Sätze"}, {50, 50, 50, true, "50/50 Sätze"},
               {3, 50, -1, false, "3/50 Sätze"}, {3, 20, 0, false, "3/ ? Sätze"}, {-1, 7, -1, false, "7 Sätze"},
               {-1, -1, -1, false, ""}};
  for (const auto &c : cases)
    EXPECT_EQ(s(recordPositionTextOf(c.recNo, c.count, c.packet, c.atEnd)), c.text) << c.recNo << "/" << c.count;
}

TEST(FontText, RoundTripsNameSizeStylesAndColour) {
  QFont font;
  int colour = 0;
  // The fields are name, size, a style field in which F gives bold, further empty style fields and
  // a colour number; writing the font back gives the same text.
  strToFont(font, QStringLiteral("Arial;10;F;;;;-16777208;"), &colour);
  EXPECT_EQ(s(font.family()), "Arial");
  EXPECT_EQ(font.pointSize(), 10);
  EXPECT_TRUE(font.bold());
  EXPECT_FALSE(font.italic());
  EXPECT_EQ(colour, -16777208);
  EXPECT_EQ(s(fontToStr(&font, colour)), "Arial;10;F;;;;-16777208;");
  // A null font gives empty text.
  EXPECT_EQ(s(fontToStr(nullptr, 0)), "");
  // The colour pointer may be omitted, and an empty name field leaves the family as it was.
  strToFont(font, QStringLiteral(";12"));
  EXPECT_EQ(s(font.family()), "Arial");  // no name: unchanged
}

class MaskSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.SetDataSet(cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    AddFieldDef(cds, ftString, QStringLiteral("NAME"), 20);
    CreateMemDataSet(cds);
    for (const char *name : {"xyz", "abcde", "Axc", "zzabc"}) {
      cds->Append();
      cds->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
      cds->Post();
    }
  }
  // Each search starts from the first record; it returns the NAME of the record the search made
  // current, or "-" when nothing matched.
  QString find(const QString &mask) {
    cds->First();
    return findInDataSource(&ds, QStringLiteral("NAME"), mask, QString(), false, false, true)
               ? cds->FieldByName(QStringLiteral("NAME"))->AsString()
               : QStringLiteral("-");
  }
  TnmqDatasource ds;
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
};

TEST_F(MaskSearch, FindsByBeginningEndingContainingAndSingleCharacterWildcards) {
  // In these cases a leading * matches anywhere, a trailing . anchors the end, other masks match
  // the beginning, ? stands for one character, and case is ignored, as "a?c." finding "Axc" shows.
  EXPECT_EQ(s(find(QStringLiteral("*abc."))), "zzabc");
  EXPECT_EQ(s(find(QStringLiteral("abc"))), "abcde");
  EXPECT_EQ(s(find(QStringLiteral("a?c."))), "Axc");
  EXPECT_EQ(s(find(QStringLiteral("*bcd"))), "abcde");
  EXPECT_EQ(s(find(QStringLiteral("xyz."))), "xyz");
  EXPECT_EQ(s(find(QStringLiteral("qqq"))), "-");
  EXPECT_EQ(cds->RecNo(), 1);  // a failed search leaves the start record current
}

}  // namespace
