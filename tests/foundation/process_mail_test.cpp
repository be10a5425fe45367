// Starting programs and documents, the mail hand-over and the viewer
// message.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "foundation/mail_routines.h"
#include "foundation/process_routines.h"
#include "platform/exceptions.h"
#include "platform/local_message.h"
#include "platform/mailer.h"
#include "platform/ui_service.h"

namespace {

// The quoted parameter holds a space, a semicolon and a command substitution. Exactly one file
// named with those literal characters must appear, so nothing interpreted them. A program that
// does not exist makes runAndWaitEx return false.
TEST(ProcessRoutinesTest, ParametersNeverReachAShell) {
  QTemporaryDir dir;
  const QString odd = dir.path() + QStringLiteral("/a b;touch x$(id)");
  EXPECT_TRUE(runAndWait(QStringLiteral("/usr/bin/touch"), QLatin1Char('"') + odd + QLatin1Char('"')));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a b;touch x$(id)")});
  EXPECT_FALSE(runAndWaitEx(dir.path() + QStringLiteral("/missing"), QString(), SW_HIDE));
}

// ScriptedUiGuard records message boxes instead of showing them. Four calls fail but only three
// boxes appear, so a blank name fails without a box. Each text is the German prefix, the quoted
// and trimmed name, an optional "in" directory, two CRLFs and the system error text.
TEST(ProcessRoutinesTest, ShellErrorsShowTheirBox) {
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  EXPECT_FALSE(shellOpen(QStringLiteral("  ")));
  EXPECT_FALSE(shellOpen(dir.path() + QStringLiteral("/none.xyz")));
  EXPECT_FALSE(shellOpenIn(nullptr, QStringLiteral("x.txt"), QString(), dir.path() + QStringLiteral("/no")));
  EXPECT_TRUE(shellOpenParams(QStringLiteral("/bin/true"), QStringLiteral("a b")));
  // The hook replaces the real start, and its return value is taken as the shell error code. The
  // previous hook is put back so later calls start programs for real.
  const auto previous = installShellStartHook([](auto &, auto &, auto &, auto &) { return 31; });
  EXPECT_FALSE(shellOpen(QStringLiteral("bild.qqq ")));
  installShellStartHook(previous);
  const auto &r = ui->records();
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].message.kind, mtError);
  EXPECT_EQ(r[0].message.text.toUtf8(),
            (QStringLiteral("Fehler beim Ausführen von \"") + dir.path() +
             QStringLiteral("/none.xyz\":\r\n\r\nThe specified file was not found."))
                .toUtf8());
  EXPECT_EQ(r[1].message.text, QStringLiteral("Fehler beim Ausführen von \"x.txt\" in \"") + dir.path() +
                                   QStringLiteral("/no\":\r\n\r\nThe specified path was not found."));
  EXPECT_EQ(r[2].message.text,
            QStringLiteral("Fehler beim Ausführen von \"bild.qqq\":\r\n\r\n"
                           "There is no application associated with the given filename extension."));
  // A code without a known text gives an empty string.
  EXPECT_EQ(shellErrorText(33), QString());
}

// The hook captures the message instead of starting a mail program. answer is captured by
// reference, so changing it changes what later sends report. The attachment arrives with slashes.
// The empty body produces no argument, and the recipient follows "--". A refusal returns false,
// while mailNotSupported raises an Exception with the German text.
TEST(MailRoutinesTest, HandsOverTheMessage) {
  MailMessage seen;
  TMailResult answer = mailHandedOver;
  const auto previous = installMailerHook([&](const MailMessage &m) {
    seen = m;
    return answer;
  });
  EXPECT_TRUE(SendMapiMail(QStringLiteral("a@b.de"), QStringLiteral("Betreff"), QString(),
                           QStringLiteral("C:\\out\\x.zip")));
  EXPECT_EQ(seen.attachment, QStringLiteral("C:/out/x.zip"));
  EXPECT_EQ(mailProgramArguments(seen),
            (QStringList{QStringLiteral("--subject"), QStringLiteral("Betreff"), QStringLiteral("--attach"),
                         QStringLiteral("C:/out/x.zip"), QStringLiteral("--"), QStringLiteral("a@b.de")}));
  answer = mailRefused;
  EXPECT_FALSE(SendMapiMail(QString(), QString(), QString(), QString()));
  answer = mailNotSupported;
  try {
    SendMapiMail(QString(), QString(), QString(), QString());
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message().toUtf8(), QByteArray("MAPI wird auf diesem System nicht unterst\xc3\xbctzt."));
  }
  installMailerHook(previous);
}

TEST(MailRoutinesTest, ViewerMessageOnlyWhenOneListens) {
  // The process id keeps the socket name unique per run. Without a listener the send returns
  // false. With one, the peer must receive exactly localMessageBytes(1, text). The loop reads
  // until that many bytes have arrived or a one-second wait times out.
  const QString name = QStringLiteral("KAVOR SQL Log test ") + QString::number(QCoreApplication::applicationPid());
  EXPECT_FALSE(SendCopyDataMessage(name, QStringLiteral("x"), 1, true));
  QLocalServer server;
  ASSERT_TRUE(server.listen(localMessageSocket(name)));
  EXPECT_TRUE(SendCopyDataMessage(name, QStringLiteral("interne Warnung: ä"), 1, true));
  ASSERT_TRUE(server.waitForNewConnection(1000));
  QLocalSocket *peer = server.nextPendingConnection();
  const QByteArray expected = localMessageBytes(1, QStringLiteral("interne Warnung: ä"));
  while (peer->bytesAvailable() < expected.size() && peer->waitForReadyRead(1000)) {}
  EXPECT_EQ(peer->readAll(), expected);
}

}  // namespace
