// copyToClipboard in the test program's GUI application.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "foundation/clipboard.h"

// The clipboard is seeded with other text first, so the check proves copyToClipboard replaces it,
// with umlauts and CRLF kept intact.
TEST(ClipboardTest, TextReplacesTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
  copyToClipboard(QStringLiteral("Größe\r\nneu"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Größe\r\nneu"));
}
