// ConnectWithLogin: connecting with given texts, through the scripted login
// dialog, a cancelled dialog, and the report of a failed login.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "data/connect_with_login.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Fixture over ConnectionTest whose boxes() collects the message box texts shown through the test
// UI.
class ConnectWithLoginTest : public ConnectionTest {
 protected:
  QStringList boxes() { return ::boxTexts(ui.ui()); }
};

TEST_F(ConnectWithLoginTest, ConnectsWithTheGivenTexts) {
  auto c = newConnection(QStringLiteral(":memory:"));
  QString user = QStringLiteral("nmq"), password = QStringLiteral("geheim"), database = QStringLiteral(":memory:");
  // The first flag asks for the login dialog. The second, as the last test shows, decides whether
  // a failure is reported in a box.
  EXPECT_TRUE(ConnectWithLogin(c.get(), user, password, database, false, true));
  EXPECT_TRUE(c->GetConnected());
  EXPECT_TRUE(boxes().isEmpty());
}

// The queued handler sees an empty password field and a disabled alias field. The user and
// password it enters are written back into the caller's strings when it returns mrOk.
TEST_F(ConnectWithLoginTest, TheDialogAsksWithTheDatabaseLockedAndACancelEndsQuietly) {
  auto c = newConnection(QStringLiteral(":memory:"));
  QString seenPassword, user = QStringLiteral("alt"), password = QStringLiteral("vorher"), database = QStringLiteral(":memory:");
  bool locked = false;
  ui->queueDialog([&](QDialog &d) {
    seenPassword = d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->text();
    locked = !d.findChild<QLineEdit *>(QStringLiteral("edAliasname"))->isEnabled();
    d.findChild<QLineEdit *>(QStringLiteral("edUserName"))->setText(QStringLiteral("neu"));
    d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(QStringLiteral("pw"));
    return int(mrOk);
  });
  EXPECT_TRUE(ConnectWithLogin(c.get(), user, password, database, true, true));
  EXPECT_EQ(seenPassword, QString());  // cleared before asking
  EXPECT_TRUE(locked);
  EXPECT_EQ(user, QStringLiteral("neu"));
  EXPECT_EQ(password, QStringLiteral("pw"));

  auto other = newConnection(QStringLiteral(":memory:"));
  // No handler is queued this time, so the call returns false, leaves the connection closed and
  // shows no box.
  EXPECT_FALSE(ConnectWithLogin(other.get(), user, password, database, true, true));  // no answer: cancelled
  EXPECT_FALSE(other->GetConnected());
  EXPECT_TRUE(boxes().isEmpty());
}

// A database file that does not exist makes the login fail. The report names the user, the
// database and the reason after a line break, but not the password. With the last flag false, a
// second failure adds no box.
TEST_F(ConnectWithLoginTest, AFailedLoginIsReportedWithItsReasonButNoPassword) {
  auto c = newConnection(QStringLiteral(":memory:"));
  QString user = QStringLiteral("nmq"), password = QStringLiteral("geheim"), database = dir.filePath("fehlt.db");
  EXPECT_FALSE(ConnectWithLogin(c.get(), user, password, database, false, true));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Das Login von Benutzer 'nmq' an Datenbank '") + database +
                                    QStringLiteral("' ist fehlgeschlagen.\r\n(")))
      << boxes()[0].toStdString();
  EXPECT_FALSE(boxes()[0].contains(QStringLiteral("geheim")));
  EXPECT_FALSE(ConnectWithLogin(c.get(), user, password, database, false, false));
  EXPECT_EQ(boxes().size(), 1);
}

}  // namespace
