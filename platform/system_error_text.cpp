// German texts of system error numbers.
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace {

struct ErrnoText {
  int number;
  const char *text;
};

const ErrnoText kTexts[] = {
    {ENOSPC, "Der Datenträger ist voll"},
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
  return QStringLiteral("Systemfehler ") + QString::number(errnoValue) + QStringLiteral(": ") +
         QString::fromLocal8Bit(std::strerror(errnoValue));
}
