// German texts of system error numbers.
#include "platform/system_error_text.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <cerrno>
#include <cstring>

namespace {

// One error number with its text; both tables here use this row type.
struct ErrnoText {
  int number;
  const char *text;
};

const ErrnoText kTexts[] = {
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {EDQUOT, "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
    {EFBIG, "Die Datei überschreitet die zulässige Größe"},
    {EACCES, "Keine Berechtigung"},
    {EPERM, "Keine Berechtigung"},
    {EROFS, "Der Datenträger ist schreibgeschützt"},
    {EIO, "Ein- oder Ausgabefehler des Datenträgers"},
    {ENOENT, "Die Datei oder das Verzeichnis wurde nicht gefunden"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Verzeichnis"},
    {EISDIR, "Der Name bezeichnet ein Verzeichnis"},
    {EEXIST, "Der Name ist schon vergeben"},
    {ENOTEMPTY, "Das Verzeichnis ist nicht leer"},
    {ELOOP, "Der Name ist eine symbolische Verknüpfung"},
    {ENAMETOOLONG, "Der Name ist zu lang"},
    {EXDEV, "Ziel und Quelle liegen auf verschiedenen Datenträgern"},
    {EBUSY, "Die Datei oder das Verzeichnis ist in Gebrauch"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien"},
    {ENOMEM, "Nicht genug Arbeitsspeicher"},
};

}  // namespace

QString systemErrorText(int errnoValue) {
  for (const ErrnoText &entry : kTexts)
    if (entry.number == errnoValue) return QString::fromUtf8(entry.text);
  // A number without a row reads "Systemfehler <n>: " followed by the C library's message, decoded
  // in the locale's encoding.
  return QStringLiteral("Systemfehler ") + QString::number(errnoValue) + QStringLiteral(": ") +
         QString::fromLocal8Bit(std::strerror(errnoValue));
}

// An errno of 0 means the failure left no number, and it is read as EIO.
QString lastSystemErrorText() { return systemErrorText(errno != 0 ? errno : EIO); }

int systemErrorOf(const QFileDevice &file) {
  // errno is saved before errorString, translate and strerror can overwrite it.
  const int pending = errno;
  const QString text = file.errorString().trimmed();
  // Qt words these four itself; every other the C library does.
  static const ErrnoText qtTexts[] = {{EACCES, "Permission denied"},
                                      {EMFILE, "Too many open files"},
                                      {ENOENT, "No such file or directory"},
                                      {ENOSPC, "No space left on device"}};
  // Without a recorded Qt error, the saved errno answers directly.
  if (file.error() != QFileDevice::NoError) {
    for (const ErrnoText &entry : qtTexts)
      if (text == QLatin1String(entry.text)) return entry.number;
    // A file to be saved says these in the language of Qt's translations.
    if (text == QCoreApplication::translate("QSaveFile", "Filename refers to a directory")) return EISDIR;
    // Qt puts the file name into this text, so the translation is filled in the same way before
    // the comparison.
    if (text == QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(file.fileName()))
      return EACCES;
    // The first number whose trimmed strerror text equals the error text is taken.
    for (int number = 1; number < 134; ++number)  // the numbers Linux has
      if (text == QString::fromLocal8Bit(std::strerror(number)).trimmed()) return number;
  }
  // A text that matched nothing falls back to the saved errno, and to EIO when that was 0.
  return pending != 0 ? pending : EIO;
}
