// Mail hand-over and the SQL-log viewer message.
#include "foundation/mail_routines.h"

#include "foundation/path_routines.h"
#include "platform/exceptions.h"
#include "platform/local_message.h"
#include "platform/mailer.h"

bool SendMapiMail(const QString &recipient, const QString &subject, const QString &body,
                  const QString &attachment) {
  MailMessage message;
  message.recipient = recipient;
  message.subject = subject;
  message.body = body;
  // The attachment path goes through unixPath before it is handed over.
  message.attachment = unixPath(attachment);
  const TMailResult result = sendMailMessage(message);
  // Only an unsupported system raises; every other result except mailHandedOver answers false.
  if (result == mailNotSupported)
    throw Exception(QStringLiteral("MAPI wird auf diesem System nicht unterstützt."));
  return result == mailHandedOver;
}

bool SendCopyDataMessage(const QString &target, const QString &text, int dataTag, bool) {
  // The last parameter is not used; only the target name, tag and text are passed on.
  return sendLocalMessage(target, dataTag, text);
}
