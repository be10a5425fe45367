// Delivery of exported files: open, pack or mail, and the XML mail
// description for the mail script.
#include "replication/export/export_delivery.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_routines.h"
#include "foundation/mail_routines.h"
#include "foundation/message_output.h"
#include "foundation/path_routines.h"
#include "foundation/process_routines.h"
#include "foundation/temp_folder.h"
#include "platform/exceptions.h"
#include "replication/file/archives.h"

// Default for mailerProgram(). mailDirectly looks up a copy of the stored path, so whatever
// findFileOnAnyDrive does to its argument leaves this value and the stored path unchanged.
const QString kMailerProgram = QStringLiteral("c:\\postme\\mailtoex.exe");

namespace {

// One path shared by setMailerProgram and mailDirectly. It starts as kMailerProgram on first use
// and keeps any later change for the rest of the run.
QString &mailerProgram() {
  static QString path = kMailerProgram;
  return path;
}

QString createdText(const QString &file) {
  return QStringLiteral("Die Datei ") + file + QStringLiteral(" wurde erstellt.");
}

// The caller's address under GloEMailAllowEMailTo, else the configured one.
QString address(const QString &given, const char *configured) {
  // The caller's address wins only when both hold. With GloEMailAllowEMailTo set but an empty
  // given address, the configured one is still used; with the flag off, a given address is
  // ignored.
  return gloParamBool("GloEMailAllowEMailTo") && !given.isEmpty() ? given : gloParamStr(configured);
}

// The mail script's command line split into program and arguments; "%1"
// becomes the description's file inside each argument, so a blank in its
// path stays within one argument.
bool startMailScript(const QString &xmlFile) {
  // The third part of splitCommandLine is not used. The program itself also gets "%1" replaced,
  // and it is started in its own folder.
  QString program, parameters, unused;
  splitCommandLine(gloParamStr("GloEMailScriptApp"), program, parameters, unused);
  program.replace(QStringLiteral("%1"), xmlFile);
  QStringList arguments = QProcess::splitCommand(parameters);
  for (QString &argument : arguments) argument.replace(QStringLiteral("%1"), xmlFile);
  return startProgramWithArguments(program, arguments, getFilePath(unixPath(program)));
}

bool mailThroughScript(QString file, bool interactive, bool deleteAfterPacking,
                       const QString &recipient, const QString &subject, const QString &body,
                       const QString &sender, const QString &replyTo, bool packFirst) {
  // zipFile gets the local copy of file. Whatever name it leaves there is the attachment written
  // into the description; a failed pack ends here before any address is checked.
  if (packFirst && !zipFile(file, interactive, deleteAfterPacking, true, false)) return false;
  const QString to = address(recipient, "GloEMailTo");
  const QString from = address(sender, "GloEMailFrom");
  const QString adminHint =
      QStringLiteral(" Benachrichtigen Sie bitte Ihren System-Administrator zur Aktualisierung Ihres Systems.");
  // The sender is checked first, so when both addresses are empty only the sender's message is
  // shown.
  if (from.isEmpty() || to.isEmpty()) {
    showError((from.isEmpty() ? QStringLiteral("Die Absender-EMail-Adresse ist leer.")
                              : QStringLiteral("Die Empfänger-EMail-Adresse ist leer.")) +
              adminHint);
    return false;
  }
  QString xmlFile;
  // copyMail2XML shows its own error box on failure, so nothing more is reported here.
  if (!copyMail2XML(xmlFile, gloParamStr("GloEMailScriptTemplate"), from, to, subject, body, file, replyTo))
    return false;
  // The description holds the mail's addresses and texts: the script that
  // was started reads it, one that was not leaves none behind.
  if (startMailScript(xmlFile)) return true;
  QFile::remove(xmlFile);
  return false;
}

bool mailDirectly(QString file, const QString &leadText, bool interactive, bool deleteAfterPacking,
                  const QString &recipient, QString subject, QString body, bool packFirst) {
  // Answering No ends the mail before anything is packed. A non-empty lead text is set off from
  // the question by a blank line.
  if (interactive) {
    const QString lead = leadText.isEmpty() ? QString() : leadText + QStringLiteral("\r\n\r\n");
    if (!askYesNo(lead + QStringLiteral("Falls Sie MS Outlook oder PostMe verwenden können Sie die Datei ") +
                  QStringLiteral("gleich als EMail versenden. Wollen Sie die Datei als EMail versenden?")))
      return false;
  }
  if (packFirst && !zipFile(file, interactive, deleteAfterPacking, true, false)) return false;
  file = shortPathName(file);
  // The blanks are replaced only in subject and body; recipient and file are used as given. For
  // example "Daten vom Montag" becomes "Daten_vom_Montag".
  subject.replace(QLatin1Char(' '), QLatin1Char('_'));
  body.replace(QLatin1Char(' '), QLatin1Char('_'));
  QString mailer = mailerProgram();
  if (findFileOnAnyDrive(mailer)) {
    const QString command = QStringLiteral("mailto:") + recipient + QStringLiteral("?Attach=") + file +
                            QStringLiteral("&Subject=") + subject + QStringLiteral("&Body=") + body;
    // Once the mailer is found, its start decides the result, and the desktop mail program is not
    // tried.
    return startProgramWithArguments(mailer, {command}, getFilePath(mailer));
  }
  try {
    // Exceptions from the desktop mail program are reported under the name sendFileMail() and
    // answer false.
    return SendMapiMail(recipient, subject, body, file);
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("sendFileMail()"));
    return false;
  }
}

// Copies the template, replacing the mail's texts and the attachment's
// path. False when the root is not "email".
bool writeMailDescription(QXmlStreamReader &in, QXmlStreamWriter &out,
                          const QMap<QString, QString> &texts, const QString &attachment) {
  // depth counts the elements still open in the output. The root's start raises it to 1, so depth
  // 1 means a direct child of the root; open holds their names in order.
  int depth = 0;
  QString parent;
  QStringList open;
  while (!in.atEnd()) {
    switch (in.readNext()) {
      case QXmlStreamReader::StartDocument: out.writeStartDocument(QStringLiteral("1.0")); break;
      case QXmlStreamReader::StartElement: {
        const QString name = in.name().toString();
        // Only the first element is checked. Returning here leaves a partly written output, which
        // copyMail2XML deletes.
        if (depth == 0 && name.compare(QStringLiteral("email"), Qt::CaseInsensitive) != 0) return false;
        QXmlStreamAttributes attributes = in.attributes();
        out.writeStartElement(in.qualifiedName().toString());
        // Only an attachment directly inside attachments is changed. Its other attributes are kept
        // in order, and any old path is dropped and added again last, e.g. name="x" path="old"
        // becomes name="x" path=<attachment>.
        if (name == QStringLiteral("attachment") && !open.isEmpty() && open.last() == QStringLiteral("attachments")) {
          QXmlStreamAttributes kept;
          for (const auto &a : attributes)
            if (a.qualifiedName() != QStringLiteral("path")) kept.append(a);
          kept.append(QStringLiteral("path"), attachment);
          attributes = kept;
        }
        out.writeAttributes(attributes);
        // Exact, case-sensitive names under the root: the element's whole content, children
        // included, becomes the text. skipCurrentElement consumes its end tag, so it is closed
        // here and never pushed on open. An empty text leaves the element empty.
        if (depth == 1 && texts.contains(name)) {
          out.writeCharacters(texts.value(name));
          in.skipCurrentElement();
          out.writeEndElement();
          break;
        }
        open << name;
        ++depth;
        break;
      }
      case QXmlStreamReader::EndElement:
        out.writeEndElement();
        open.removeLast();
        --depth;
        break;
      case QXmlStreamReader::Characters:
        if (in.isCDATA()) out.writeCDATA(in.text().toString());
        else if (!in.isWhitespace() || depth > 0) out.writeCharacters(in.text().toString());
        break;
      case QXmlStreamReader::Comment: out.writeComment(in.text().toString()); break;
      case QXmlStreamReader::ProcessingInstruction:
        out.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                       in.processingInstructionData().toString());
        break;
      case QXmlStreamReader::EndDocument: out.writeEndDocument(); break;
      default: break;
    }
  }
  // A malformed template ends the loop with an error and answers false even though the output was
  // partly written.
  return !in.hasError();
}

}  // namespace

QString setMailerProgram(const QString &path) {
  const QString previous = mailerProgram();
  mailerProgram() = path;
  return previous;
}

bool deliverExportFile(const QString &fileName, bool openIt, bool packOrMail, bool mail,
                       bool interactive) {
  // Interactive calls check through checkFileExists. Others test quietly and only answer false.
  if (interactive ? !checkFileExists(fileName) : !QFileInfo::exists(fileName)) return false;
  if (openIt) {
    shellOpen(fileName);
    return true;
  }
  if (packOrMail && mail)
    return sendFileMail(fileName, createdText(fileName), interactive, true, {}, {}, {}, {}, {}, true);
  if (packOrMail) {
    QString archive = fileName;
    // archive holds the name the packing leaves in it, which is the name the message shows.
    const bool packed = zipFile(archive, false, true, true, true);
    if (packed && interactive) showInfo(createdText(archive));
    return packed;
  }
  if (interactive) showInfo(createdText(fileName));
  return QFileInfo::exists(fileName);
}

bool sendFileMail(const QString &fileName, const QString &leadText, bool interactive,
                  bool deleteAfterPacking, const QString &recipient, const QString &subject,
                  const QString &body, const QString &sender, const QString &replyTo,
                  bool packFirst) {
  THourGlass wait;
  QString theSubject = subject;
  // The word between file name and user depends only on GloEMailAllowEMailTo, not on whether a
  // recipient was given.
  if (theSubject.isEmpty())
    theSubject = getFileName(fileName) +
                 (gloParamBool("GloEMailAllowEMailTo") ? QStringLiteral(" von ") : QStringLiteral(" an ")) +
                 gloParamStr("GloUserName");
  const QString theBody = body.isEmpty() ? QStringLiteral("anbei...") : body;
  if (gloParamBool("GloEMailUseScript"))
    return mailThroughScript(fileName, interactive, deleteAfterPacking, recipient.trimmed(), theSubject,
                             theBody, sender.trimmed(), replyTo, packFirst);
  return mailDirectly(fileName, leadText, interactive, deleteAfterPacking, recipient.trimmed(), theSubject,
                      theBody, packFirst);
}

bool copyMail2XML(QString &xmlFileName, const QString &templateFile, const QString &sender,
                  const QString &recipient, const QString &subject, const QString &body,
                  const QString &attachment, const QString &replyTo) {
  // Cleared first so that every failure leaves the caller an empty name.
  xmlFileName.clear();
  if (!checkFileExists(templateFile)) return false;
  QFile source(templateFile);
  bool written = false;
  if (source.open(QIODevice::ReadOnly)) {
    // Made for its owner alone under its final name: it carries the
    // mail's addresses, texts and the attachment's path.
    const QString name = getTempFileName({}, QStringLiteral(".xml"));
    QFile target(name);
    if (!name.isEmpty() && target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QXmlStreamReader in(&source);
      QXmlStreamWriter out(&target);
      out.setAutoFormatting(false);
      const QMap<QString, QString> texts{{QStringLiteral("from"), sender},     {QStringLiteral("replyto"), replyTo},
                                         {QStringLiteral("to"), recipient},    {QStringLiteral("subject"), subject},
                                         {QStringLiteral("body"), body}};
      // All three must hold: the template copied with a root "email", the writer free of errors,
      // and the flush done.
      written = writeMailDescription(in, out, texts, attachment) && !out.hasError() && target.flush();
      target.close();
      // Closing can fail too; only a file that closed without error is handed to the caller.
      written = written && target.error() == QFileDevice::NoError;
      if (written) xmlFileName = name;
      else target.remove();
    } else if (!name.isEmpty()) {
      // The name could not be opened for writing, so anything already under it is removed.
      QFile::remove(name);
    }
  }
  // Any failure, including a missing template or a wrong root, ends with this box; on success the
  // name is set and the file exists.
  if (xmlFileName.isEmpty() || !QFileInfo::exists(xmlFileName))
    showError(QStringLiteral("copyMail2XML: Ein unerwarteter Fehler in der XML Komponente ist aufgetreten.\r\n"
                             "Die EMail-Vorlage ") +
              templateFile + QStringLiteral(" ist wahrscheinlich ungültig."));
  return written;
}
