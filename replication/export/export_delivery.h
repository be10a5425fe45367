// What happens to an exported file afterwards: opened with its program,
// packed into an archive, or mailed (through the mail script with an XML
// mail description, the mailer program, or the desktop's mail program).
#pragma once

#include <QString>

// The mailer program as configured on the machines that use it; only the
// part behind the drive is looked up (findFileOnAnyDrive).
extern const QString kMailerProgram;  // "c:\postme\mailtoex.exe"

// The path sendFileMail looks the mailer up under (kMailerProgram until
// changed). Tests point it at a program of their own; answers the path it
// replaces.
QString setMailerProgram(const QString &path);

// Opens the file (openIt), or mails it (packOrMail and mail: packed first,
// the packed file deleted) or packs it beside itself with its sidecar
// (packOrMail alone), otherwise only confirms it. A missing file gives
// False (interactive: with the box of checkFileExists). Interactive shows
// "Die Datei " + name + " wurde erstellt." for the file or the archive.
bool deliverExportFile(const QString &fileName, bool openIt, bool packOrMail, bool mail,
                       bool interactive);

// Mails the file. With GloEMailUseScript: the XML description written by
// copyMail2XML is handed to the program of GloEMailScriptApp ("%1" in it
// stands for the description's file), recipient and sender taken from the
// caller only under GloEMailAllowEMailTo. Otherwise, interactive, the user
// is asked first; the mailer program gets one argument
// "mailto:to?Attach=file&Subject=s&Body=b" (blanks of subject and body as
// "_"), and without it the desktop's mail program takes the mail. An empty
// subject becomes the file's name + " an " (" von " under
// GloEMailAllowEMailTo) + GloUserName, an empty body "anbei...". True when
// the mail was handed on.
bool sendFileMail(const QString &fileName, const QString &leadText, bool interactive,
                  bool deleteAfterPacking, const QString &recipient, const QString &subject,
                  const QString &body, const QString &sender, const QString &replyTo,
                  bool packFirst);

// Writes the mail description from the template (root "email", any case):
// the texts of "from", "replyto", "to", "subject", "body" under the root and
// the attribute "path" of "attachment" in "attachments", XML version "1.0",
// into a new temporary file with ".xml", whose name xmlFileName receives.
// A missing template, another root or a failed write give False with an
// error box.
bool copyMail2XML(QString &xmlFileName, const QString &templateFile, const QString &sender,
                  const QString &recipient, const QString &subject, const QString &body,
                  const QString &attachment, const QString &replyTo);
