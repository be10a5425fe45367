// TSqlParams: parsing placeholders (the "::" pairing scan with its nesting
// stack, or the split at another delimiter), looking them up and writing
// their values back; ReplaceSqlParams on top of it.
#include "foundation/sql_params.h"

#include "foundation/string_routines.h"
#include "platform/string_list.h"

namespace {

const QString kColons = QStringLiteral("::");
const QString kNestOpen = QStringLiteral("<:");
const QString kNestClose = QStringLiteral(":>");

QString argumentOf(const QString &raw) {
  const int bracket = raw.indexOf(QLatin1Char('('));
  if (bracket < 0) return QString();
  QString arg = crLfToBlank(raw.mid(bracket + 1)).trimmed();
  if (arg.endsWith(QLatin1Char(')'))) arg.chop(1);
  return arg;
}

bool containsIgnoringCase(const QStringList &list, const QString &text) {
  return list.contains(text, Qt::CaseInsensitive);
}

}  // namespace

TSqlParams::TSqlParams(const QString &text, const QString &delimiter)
    : source_(text), delimiter_(delimiter) {}

bool TSqlParams::HasParams(const QString &text) const {
  return (!delimiter_.isEmpty() && text.contains(delimiter_, Qt::CaseInsensitive)) ||
         text.contains(kNestOpen);
}

int TSqlParams::Parse() {
  if (parsed_) return Count();
  parsed_ = true;
  if (!HasParams(source_)) return 0;
  QStringList found;
  if (delimiter_ == kColons) {
    collectColonForm(found);
    for (int i = found.size() - 1; i >= 0; --i) addPlaceholder(found[i]);
  } else {
    collectSplitForm(found);
    for (const QString &raw : found) addPlaceholder(raw.toUpper());
  }
  return Count();
}

// Pairs of the previous and the current character; a pair that closes a
// placeholder uses up its colon, so the next pair starts afresh.
void TSqlParams::collectColonForm(QStringList &found) const {
  int open = -1;  // index after an open "::"
  QList<int> nesting;
  QChar prev;
  bool havePrev = false;
  for (int i = 0; i < source_.size(); ++i) {
    const QChar c = source_[i];
    if (havePrev) {
      const QString pair = QString(prev) + c;
      const int before = i - 1;  // index of the pair's first character
      if (pair == kColons) {
        if (open < 0) {
          open = i + 1;
        } else {
          found << source_.mid(open, qMax(0, before - open));
          open = -1;
          havePrev = false;
          continue;
        }
      } else if (pair == kNestOpen) {
        nesting.append(i + 1);
      } else if (pair == kNestClose && !nesting.isEmpty()) {
        const int start = nesting.takeLast();
        found << source_.mid(start, qMax(0, before - start));
        havePrev = false;
        continue;
      }
    }
    prev = c;
    havePrev = true;
  }
}

void TSqlParams::collectSplitForm(QStringList &found) const {
  const QStringList pieces = source_.split(delimiter_);
  for (int i = 1; i < pieces.size(); i += 2) found << pieces[i];
}

void TSqlParams::addPlaceholder(const QString &raw) {
  if (containsIgnoringCase(raw_, raw)) return;
  raw_ << raw;
  names_ << raw.trimmed();
  args_ << argumentOf(raw);
  values_ << QString();
}

bool TSqlParams::IndexOf(const QString &name, int &index) const {
  index = -1;
  const QString wanted = name.trimmed().toUpper();
  if (wanted.isEmpty()) return false;
  for (const QString &candidate : {wanted, QStringLiteral("#") + wanted}) {
    for (int i = 0; i < names_.size(); ++i) {
      if (names_[i].compare(candidate, Qt::CaseInsensitive) == 0) {
        index = i;
        return true;
      }
    }
  }
  index = -1;
  return false;
}

bool TSqlParams::SetValue(const QString &name, const QString &value) {
  int index = -1;
  if (!IndexOf(name, index)) return false;
  values_[index] = value;
  return true;
}

bool TSqlParams::SetValueAt(int index, const QString &value) {
  if (index < 0 || index >= values_.size()) return false;
  values_[index] = value;
  return true;
}

void TSqlParams::replaceOne(int index, bool namesGiven, QString &result) const {
  const QString &raw = raw_[index];
  const QString &value = values_[index];
  result = strReplace(result, delimiter_ + raw + delimiter_, value, true, true);
  result = strReplace(result, kNestOpen + raw + kNestClose, value, false, true);
  if (namesGiven && !value.isEmpty())
    result = strReplace(result, delimiter_ + QLatin1Char('#') + raw + delimiter_, value, false, true);
}

// A placeholder written "#NAME" is found under its plain name as well, but
// only a value fills it: with none it stays for the caller to drop its line.
bool TSqlParams::isWanted(int index, const QStringList &wanted) const {
  if (containsIgnoringCase(wanted, raw_[index])) return true;
  const QString &name = names_[index];
  return name.startsWith(QLatin1Char('#')) && !values_[index].isEmpty() &&
         containsIgnoringCase(wanted, name.mid(1));
}

void TSqlParams::Replace(const QString *text, const QString &names, QString &result) {
  result = text ? *text : source_;
  if (HasParams(result)) {
    const bool namesGiven = !names.isEmpty();
    const QStringList wanted = names.split(QLatin1Char(';'));
    for (int i = 0; i < raw_.size(); ++i) {
      if (namesGiven && !isWanted(i, wanted)) continue;
      if (values_[i] == SqlParamKeepMark) continue;
      replaceOne(i, namesGiven, result);
    }
  }
  lastResult_ = result;
}

void ReplaceSqlParams(const QString &text, const TStringList *list, QString &result) {
  result = text;
  if (!list || (!text.contains(kColons) && !text.contains(kNestOpen))) return;
  TSqlParams params(text, kColons);
  params.Parse();
  for (int i = 0; i < list->Count(); ++i) {
    const QString &line = list->Strings(i);
    const int eq = line.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? line : line.left(eq);
    const QString value = eq < 0 ? QString() : line.mid(eq + 1);
    // An empty name list means "every placeholder" to Replace: a line
    // without a name would empty the placeholders later lines should fill.
    if (name.isEmpty()) continue;
    params.SetValue(name, value);
    params.Replace(&result, name, result);
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 2) {
      const QString shorter = name.mid(name.indexOf(QLatin1Char('.')) + 1);
      params.SetValue(shorter, value);
      params.Replace(&result, shorter, result);
    }
  }
}
