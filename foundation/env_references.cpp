// Environment references: expansion through TSqlParams with the "%"
// delimiter, ini reads with expansion, and the "Env" and "Run" sections.
#include "foundation/env_references.h"

#include <QProcessEnvironment>

#include "foundation/ini_routines.h"
#include "foundation/path_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/sql_params.h"
#include "foundation/system_information.h"
#include "platform/shell_start.h"
#include "platform/string_list.h"

namespace {

// The files come from a system whose variable names ignore case.
QString envValueIgnoringCase(const QString &name) {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (env.contains(name)) return env.value(name);
  for (const QString &key : env.keys())
    if (key.compare(name, Qt::CaseInsensitive) == 0) return env.value(key);
  return QString();
}

void entryNameValue(const QString &entry, QString &name, QString &value) {
  const int eq = entry.indexOf(QLatin1Char('='));
  name = eq < 0 ? entry : entry.left(eq);
  value = eq < 0 ? QString() : entry.mid(eq + 1);
}

}  // namespace

void ExpandEnvReferences(const QString &text, QString &result) {
  result = text;
  TSqlParams params(text, QStringLiteral("%"));
  if (params.Parse() == 0) return;
  for (int i = 0; i < params.Count(); ++i)
    params.SetValue(params.Name(i), envValueIgnoringCase(params.Name(i)));
  params.Replace(&text, QString(), result);
}

void ReadIniExpanded(const QString &iniFile, const QString &section, const QString &ident,
                     QString &value, const QString &defaultValue) {
  value = readIni(iniFile, section, ident, defaultValue);
  if (!isEmpty(value)) ExpandEnvReferences(value, value);
}

void ApplyEnvironmentSection(const QString &iniFile, const QString &envSection,
                             const QString &runSection) {
  TStringList entries;
  readIniSection(iniFile, envSection, entries, false);
  QString name, value, expanded;
  for (int i = 0; i < entries.Count(); ++i) {
    entryNameValue(entries[i], name, value);
    ExpandEnvReferences(value, expanded);
    setEnvVar(name, expanded);
  }
  if (runSection.isEmpty()) return;
  readIniSection(iniFile, runSection, entries, false);
  QString program, parameters, unused;
  for (int i = 0; i < entries.Count(); ++i) {
    entryNameValue(entries[i], name, value);
    splitCommandLine(value, program, parameters, unused);
    // The shell start itself, not shellOpenParams: a program that fails to
    // start at start-up is not reported.
    if (!program.isEmpty()) shellStart(QStringLiteral("open"), unixPath(program), parameters, QString());
  }
}
