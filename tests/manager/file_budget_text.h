// The error row's text of a file its budget of ImportFileTimeout stopped,
// as a condition on the run protocol's prot: by the import's processor
// time, or, where a machine too busy to give the import that time kept it
// waiting for a core, by the wall clock's ceiling (ten times the setting).
// Either way the file waits with the budget's error row; which one comes
// first is the machine's load, not the program's behaviour.
#pragma once

#include <QString>

// tail: the LIKE pattern after the text's closing ")", "%" for anything.
inline QString fileBudgetSpentLike(int seconds, const QString &tail = QStringLiteral("%")) {
  return QStringLiteral("(prot like '%länger gedauert als die %1 Sekunden, die einer Datei zustehen (Einstellung "
                        "ImportFileTimeout)%3' or prot like '%länger gedauert als die %2 Sekunden, die einer Datei auch "
                        "auf einem ausgelasteten Rechner höchstens zustehen (das 10fache der Einstellung "
                        "ImportFileTimeout)%3')")
      .arg(seconds)
      .arg(seconds * 10)
      .arg(tail);
}
