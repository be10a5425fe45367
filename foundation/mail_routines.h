// Sending a mail through the desktop's mail program, and the message to the
// separate SQL-log viewer window.
#pragma once

#include <QString>

// Hands recipient (as name and address), subject, body and one attached
// file to the mail program, whose compose window the user sees; empty
// arguments are left out. Raises Exception "MAPI wird auf diesem System
// nicht unterstützt." when there is no mail program. True when the mail
// was handed over; a refused or cancelled mail gives False.
bool SendMapiMail(const QString &recipient, const QString &subject, const QString &body,
                  const QString &attachment);
// Sends the text with its data tag to the viewer listening under the name
// target (its window caption, or with byCaption False its window class
// name). False, with nothing sent and nothing shown, when no viewer
// listens.
bool SendCopyDataMessage(const QString &target, const QString &text, int dataTag, bool byCaption);
