// The mail hand-over through xdg-email.
#include "platform/mailer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Function-local static: the slot exists on first use, and while it is empty sendMailMessage runs
// xdg-email itself.
MailerHook &hook() {
  static MailerHook h;
  return h;
}

}  // namespace

// Option and value are separate arguments, so QProcess hands texts with blanks or quotes over
// unchanged; empty parts add nothing.
QStringList mailProgramArguments(const MailMessage &message) {
  QStringList args;
  if (!message.subject.isEmpty()) args << QStringLiteral("--subject") << message.subject;
  if (!message.body.isEmpty()) args << QStringLiteral("--body") << message.body;
  if (!message.attachment.isEmpty()) args << QStringLiteral("--attach") << message.attachment;
  // "--" keeps a recipient that begins with "-" from being read as an option.
  if (!message.recipient.isEmpty()) args << QStringLiteral("--") << message.recipient;
  return args;
}

TMailResult sendMailMessage(const MailMessage &message) {
  if (hook()) return hook()(message);
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return mailNotSupported;
  QProcess process;
  process.start(program, mailProgramArguments(message));
  // Not starting counts as not supported; -1 waits without limit for the mail program to exit, and
  // only a normal exit with code 0 counts as handed over.
  if (!process.waitForStarted() || !process.waitForFinished(-1)) return mailNotSupported;
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? mailHandedOver
                                                                                  : mailRefused;
}

MailerHook installMailerHook(MailerHook h) {
  MailerHook previous = std::move(hook());
  hook() = std::move(h);
  return previous;
}
