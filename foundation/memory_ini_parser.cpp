// TMemoryIniParser: the in-memory ini text and its continued values.
#include "foundation/memory_ini_parser.h"

TMemoryIniParser::TMemoryIniParser(const QString &text) { SetText(text); }

void TMemoryIniParser::ReadText(const QString &section, const QString &ident, QString &value,
                                const QString &defaultValue) const {
  value = ReadString(section, ident, QString());
  if (value.isEmpty()) {
    // Continuation keys are read only when the plain key is empty; counting stops at the first
    // missing number, so key#1 and key#3 without key#2 give only key#1.
    for (int n = 1; ValueExists(section, ident + QLatin1Char('#') + QString::number(n)); ++n)
      value += ReadString(section, ident + QLatin1Char('#') + QString::number(n), QString()) +
               QStringLiteral("\r\n");
  }
  // Each continued part adds CR LF, so the default applies only when the key is empty and key#1 is
  // missing.
  if (value.isEmpty()) value = defaultValue;
}
