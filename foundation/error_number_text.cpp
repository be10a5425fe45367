// The table of error texts.
#include "foundation/error_number_text.h"

#include <cstdlib>

namespace {

// One table row: an error number and its German text, held as a UTF-8 literal that is converted on
// each lookup.
struct ErrorText {
  int number;
  const char *text;
};

// Searched linearly, so the order of rows does not matter; numbers absent here, such as 7, fall
// through to the unknown-number text.
const ErrorText kTexts[] = {
    {0, "Kein Fehler"},
    {1, "Ungültiger DOS-Funktionscode"},
    {2, "Datei nicht gefunden"},
    {3, "Pfad nicht gefunden"},
    {4, "Zu viele Dateien geöffnet"},
    {5, "Zugriff auf Datei verweigert"},
    {6, "Ungültiges Datei-Handle"},
    {12, "Ungültiger Zugriffscode"},
    {15, "Ungültiges Laufwerk"},
    {16, "Aktuelles Verzeichnis kann nicht gelöscht werden"},
    {17, "Umbenennen über Laufwerke hinweg nicht erlaubt"},
    {18, "Keine weiteren Dateien"},
    {32, "Zugriff verweigert"},
    {100, "Lesefehler von Diskette/Platte"},
    {101, "Schreibfehler auf Diskette/Platte"},
    {102, "Dateivariable ist keiner Datei zugeordnet"},
    {103, "Datei nicht geöffnet"},
    {104, "Datei nicht für Eingabe geöffnet"},
    {105, "Datei nicht für Ausgabe geöffnet"},
    {106, "Ungültiges numerisches Format"},
    {150, "Diskette ist schreibgeschützt"},
    {151, "Peripheriegerät nicht bekannt/nicht angeschlossen"},
    {152, "Laufwerk nicht bereit"},
    {154, "CRC-Fehler in Daten"},
    {156, "Seek-Fehler auf Diskette/Platte"},
    {157, "Unbekanntes Sektorformat"},
    {158, "Sektor nicht gefunden"},
    {159, "Drucker hat kein Papier"},
    {160, "Fehler beim Schreiben auf Peripheriegerät"},
    {161, "Fehler beim Lesen von einem Peripheriegerät"},
    {162, "Hardware-Fehler"},
    {200, "Division durch Null"},
    {201, "Bereichsüberschreitung"},
    {202, "Stack-Überlauf"},
    {203, "Heap-Überlauf"},
    {204, "Ungültige Zeiger-Operation"},
    {205, "Überlauf bei Gleitkomma-Operation"},
    {206, "Unterlauf bei Gleitkomma-Operation"},
    {207, "Fehler bei Gleitkomma-Operation"},
    {208, "Overlay-Manager nicht installiert"},
    {209, "Lesefehler bei Overlay-Datei"},
    {210, "Objekt nicht initialisiert"},
    {211, "Aufruf einer abstrakten Methode"},
    {212, "Fehler bei Stream-Registrierung"},
    {213, "Collection-Index außerhalb des gültigen Bereichs"},
    {214, "Collection-Überlauf"},
    {215, "Arithmetik-Überlauf"},
    {216, "Schutzfehler"},
};

}  // namespace

// The sign is dropped before the search. For example, -2 and 2 both give "Datei nicht gefunden",
// while the smallest int widens to 2147483648, which has no row.
QString ErrorNumberText(int errorNumber) {
  // Widened first: the absolute value of the smallest int does not fit.
  const long long number = std::llabs(static_cast<long long>(errorNumber));
  // The first row whose number matches wins.
  for (const ErrorText &entry : kTexts)
    if (entry.number == number) return QString::fromUtf8(entry.text);
  return QStringLiteral("Unbekannte Fehlernummer");
}

// lastIndexOf answers -1 when c is absent, so adding 1 gives 0 then and turns a 0-based index into
// a 1-based position. For example, 'c' in "abc" gives 2 + 1 = 3, and an empty text gives 0.
int lastCharPos(QChar c, const QString &text) { return static_cast<int>(text.lastIndexOf(c)) + 1; }
