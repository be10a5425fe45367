// The widget stand-ins: TColor conversion, the status bar's panels and the
// exception barrier around event delivery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "platform/exception_barrier.h"
#include "platform/exceptions.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tcolor.h"

namespace {

// Worked: 0x00FF8040 is 0x40 red in the low byte, 0x80 green and 0xFF blue in the third byte, and
// fromQColor packs it back the same way.
TEST(TColorConversion, ExplicitColoursAreBlueGreenRedAndSystemColoursComeFromThePalette) {
  EXPECT_EQ(toQColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
  EXPECT_EQ(fromQColor(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
  // System colours are these fixed negative constants; toQColor resolves them through the
  // application's palette, and ColorToRGB turns them into an explicit value while leaving an
  // explicit colour such as clNavy unchanged.
  EXPECT_EQ(clWindow, -16777211);
  EXPECT_EQ(clWindowText, -16777208);
  EXPECT_EQ(toQColor(clWindow), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(ColorToRGB(clBtnFace), fromQColor(QApplication::palette().color(QPalette::Button)));
  EXPECT_EQ(ColorToRGB(clNavy), clNavy);
}

TEST(StatusBar, PanelsKeepTheirWidthsAndTextsAndAnswerThePanelUnderAPosition) {
  TStatusBar bar;
  // Worked: the panels cover x 0 to 99, 100 to 199 and 200 to 599, so x 600 lies past them all and
  // PanelAt gives -1.
  bar.SetPanelWidths({100, 100, 400});
  bar.SetPanelText(2, QStringLiteral("Formulardaten speichern...Ok"));
  // Panel 7 does not exist among three: the text is dropped and PanelText answers an empty string.
  bar.SetPanelText(7, QStringLiteral("nirgends"));
  EXPECT_EQ(bar.PanelText(2), "Formulardaten speichern...Ok");
  EXPECT_EQ(bar.PanelText(7), "");
  EXPECT_EQ(bar.PanelAt(50), 0);
  EXPECT_EQ(bar.PanelAt(150), 1);
  EXPECT_EQ(bar.PanelAt(599), 2);
  EXPECT_EQ(bar.PanelAt(600), -1);
}

TEST(ExceptionBarrier, ReportsAnExceptionLeavingADeliveryButNeverAnAbort) {
  QStringList reports;
  // setExceptionReporter returns the reporter it replaces, which is put back afterwards so later
  // tests keep their own.
  TExceptionReporter before = setExceptionReporter(
      [&](const Exception &e) { reports << QString::fromLatin1(e.ClassName()) + ": " + e.Message(); });
  // deliverGuarded passes on the callable's result and answers false for anything thrown; EAbort
  // is not reported, and a foreign std::exception is reported under the class name Exception with
  // its what() text.
  EXPECT_TRUE(deliverGuarded([] { return true; }));
  EXPECT_FALSE(deliverGuarded([]() -> bool { throw EConvertError(QStringLiteral("kein Datum")); }));
  EXPECT_FALSE(deliverGuarded([]() -> bool { throw EAbort(QStringLiteral("still")); }));
  EXPECT_FALSE(deliverGuarded([]() -> bool { throw std::runtime_error("fremd"); }));
  setExceptionReporter(before);
  EXPECT_EQ(reports, QStringList({QStringLiteral("EConvertError: kein Datum"), QStringLiteral("Exception: fremd")}));
}

}  // namespace
