// Listing the files of a folder by a wildcard mask.
#include "platform/file_listing.h"

#include <QHash>
#include <QRegularExpression>

namespace {

constexpr qsizetype kKeptMasks = 32;

const QRegularExpression &compiledMask(const QString &mask) {
  thread_local QHash<QString, QRegularExpression> kept;
  auto it = kept.constFind(mask);
  if (it == kept.constEnd()) {
    if (kept.size() >= kKeptMasks) kept.clear();
    it = kept.insert(mask, QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
  }
  return *it;
}

}  // namespace

QStringList filesMatching(const QDir &dir, const QString &mask, QDir::Filters filters, QDir::SortFlags sort) {
  QStringList names = QDir(dir.path()).entryList(filters, sort);
  if (mask == QLatin1String("*")) return names;
  const QRegularExpression &matcher = compiledMask(mask);
  names.removeIf([&matcher](const QString &name) { return !matcher.match(name).hasMatch(); });
  return names;
}
