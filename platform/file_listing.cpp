// Listing the files of a folder by a wildcard mask.
#include "platform/file_listing.h"

#include <QRegularExpression>

#include "platform/kept_results.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QRegularExpression &compiledMask(const QString &mask) {
  // Each thread has its own store; the lambda compiles the mask case-free as a wildcard.
  thread_local TKeptResults<QString, QRegularExpression, 32> kept;
  return kept.get(mask, [&mask] { return QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive); });
}

}  // namespace

bool nameMatchesMask(const QString &name, const QString &mask) {
  // The "*" mask never touches the store.
  return mask == QLatin1String("*") || compiledMask(mask).match(name).hasMatch();
}

QStringList filesMatching(const QDir &dir, const QString &mask, QDir::Filters filters, QDir::SortFlags sort) {
  // A fresh QDir on the path ignores any name filters set on dir.
  QStringList names = QDir(dir.path()).entryList(filters, sort);
  if (mask == QLatin1String("*")) return names;
  const QRegularExpression &matcher = compiledMask(mask);
  // Filtering after the sort keeps the sorted order.
  names.removeIf([&matcher](const QString &name) { return !matcher.match(name).hasMatch(); });
  return names;
}

bool folderEntryNames(int folderFd, std::vector<QByteArray> &names) {
  // A copy of the descriptor: closedir closes what fdopendir took.
  const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  // The copy shares its read position with folderFd, hence the rewind below: an earlier listing
  // would leave that position at the end.
  DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return false;
  }
  ::rewinddir(dir);
  while (const dirent *entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    // Names are appended, and what names held before stays.
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}
