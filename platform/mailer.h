// Handing a mail to the desktop's mail program (the stand-in for the
// system's simple mail interface): the message goes to xdg-email as an
// argument list, never through a shell, and the user sees the mail
// program's compose window. Tests install a hook instead.
#pragma once

#include <QString>
#include <functional>

// Empty parts are left out.
struct MailMessage {
  QString recipient;
  QString subject;
  QString body;
  QString attachment;  // path of one file
};

enum TMailResult { mailHandedOver = 0, mailRefused = 1, mailNotSupported = -1 };

// Waits until the mail program has taken the message.
TMailResult sendMailMessage(const MailMessage &message);
// The arguments for xdg-email.
QStringList mailProgramArguments(const MailMessage &message);

using MailerHook = std::function<TMailResult(const MailMessage &message)>;
// Replaces sendMailMessage's work (tests); an empty hook restores it.
// Answers the hook it replaces.
MailerHook installMailerHook(MailerHook hook);
