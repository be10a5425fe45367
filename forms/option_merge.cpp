// Option lines: reading, and the object and role merge.
#include "forms/option_merge.h"

#include <QRegularExpression>
#include <QStringList>

#include "foundation/small_text_routines.h"
#include "platform/string_list.h"

namespace {

struct Option {
  QString name;
  QString value;
};

// Splits on CRLF, LF or CR and cuts everything from "--" onward, even inside a value. Lines
// without "=", or that start with it, are skipped. For example, " Color = 1 -- x" gives Color and
// 1. Duplicates are kept, and findOption returns the first one.
QList<Option> parseOptions(const QString &lines) {
  QList<Option> options;
  for (QString line : lines.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    const int comment = int(line.indexOf(QLatin1String("--")));
    if (comment >= 0) line.truncate(comment);
    const int equals = int(line.indexOf(QLatin1Char('=')));
    if (equals <= 0) continue;
    const QString name = line.left(equals).trimmed();
    if (!name.isEmpty()) options.append({name, line.mid(equals + 1).trimmed()});
  }
  return options;
}

const Option *findOption(const QList<Option> &options, const QString &name) {
  for (const Option &option : options)
    if (option.name.compare(name, Qt::CaseInsensitive) == 0) return &option;
  return nullptr;
}

}  // namespace

QString optionValue(const QString &lines, const QString &name, const QString &def) {
  const QList<Option> options = parseOptions(lines);
  const Option *found = findOption(options, name);
  return found ? found->value : def;
}

bool optionBool(const QString &lines, const QString &name, bool def) {
  const QString value = optionValue(lines, name);
  // "10" gives true, while "0" and "yes" give false.
  return isEmpty(value) ? def : value.startsWith(QLatin1Char('1'));
}

int optionInt(const QString &lines, const QString &name, int def) {
  const QString value = optionValue(lines, name);
  if (isEmpty(value)) return def;
  bool ok = false;
  const int number = value.toInt(&ok);
  // A value that is not a number gives 0, not def. For example, "abc" gives 0.
  return ok ? number : 0;
}

// The output keeps the object's order and names. An empty role value does not override, and names
// that exist only in the role are dropped.
QString mergeRoleOptions(const QString &objectOptions, const QString &roleOptions) {
  const QList<Option> role = parseOptions(roleOptions);
  QStringList merged;
  for (Option option : parseOptions(objectOptions)) {
    const Option *override = findOption(role, option.name);
    if (override && !override->value.isEmpty()) option.value = override->value;
    merged << option.name + QLatin1Char('=') + option.value;
  }
  return merged.join(QStringLiteral("\r\n"));
}

void applyMergedOptions(TStringList &params, const QString &merged) {
  // Empty values never overwrite params.
  for (const Option &option : parseOptions(merged))
    if (!option.value.isEmpty()) params.SetValues(option.name, option.value);
}
