// Protocol templates: specifiers filled in order, arguments of another type
// written as their text, nothing ever thrown.
#include <gtest/gtest.h>

#include "foundation/protocol_template.h"

namespace {

// Specifiers take the arguments in order, and "%n:" picks argument n. A plain specifier after an
// indexed one goes on with the next argument, so "%-8s" after "%4:" takes argument 5, the 0,
// padded to width 8. Specifiers without a matching argument, or left incomplete, stay as written,
// and numbers use a decimal comma.
TEST(ProtocolTemplateTest, FillsSpecifiersInOrderWhateverTheArgumentTypes) {
  const QVariantList info = {QStringLiteral("Kunden"), QStringLiteral("abc"), QString(), QString(),
                             12, 0, 3, 0};
  struct Case {
    const char *text;
    QString expected;
  } cases[] = {
      {"%s: %d Sätze", QStringLiteral("Kunden: abc Sätze")},        // %d meets a text
      {"%d %d", QStringLiteral("Kunden abc")},
      {"%4:d / %6:d", QStringLiteral("12 / 3")},
      {"%4:s=%4:.5d|%4:5d|%-8s|", QStringLiteral("12=00012|   12|0       |")},
      {"%4:x %4:.1f %4:n", QStringLiteral("C 12,0 12,00")},
      {"100%% %0:.3s", QStringLiteral("100% Kun")},
      {"%8:s %9:d", QStringLiteral("%8:s %9:d")},                   // no such arguments
      {"offen %", QStringLiteral("offen %")},                        // incomplete
      {"%5.", QStringLiteral("%5.")},
      {"%q%s", QStringLiteral("%qKunden")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(formatProtocolTemplate(QString::fromUtf8(c.text), info), c.expected) << c.text;
  // An argument whose type doesn't suit the specifier is written as its text: "x" for %f, and 2.5
  // as "2,5" for %d.
  EXPECT_EQ(formatProtocolTemplate(QStringLiteral("%f|%d"), {QStringLiteral("x"), 2.5}),
            QStringLiteral("x|2,5"));
  EXPECT_EQ(formatProtocolTemplate(QStringLiteral("%.2f"), {1234.567}), QStringLiteral("1234,57"));
}

}  // namespace
