// Listing the files of a folder by a wildcard mask.
#include "platform/file_listing.h"

#include <QRegularExpression>

#include "platform/kept_results.h"

namespace {

const QRegularExpression &compiledMask(const QString &mask) {
  thread_local TKeptResults<QString, QRegularExpression, 32> kept;
  return kept.get(mask, [&mask] { return QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive); });
}

}  // namespace

QStringList filesMatching(const QDir &dir, const QString &mask, QDir::Filters filters, QDir::SortFlags sort) {
  QStringList names = QDir(dir.path()).entryList(filters, sort);
  if (mask == QLatin1String("*")) return names;
  const QRegularExpression &matcher = compiledMask(mask);
  names.removeIf([&matcher](const QString &name) { return !matcher.match(name).hasMatch(); });
  return names;
}
