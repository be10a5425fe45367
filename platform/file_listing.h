// Listing the files of a folder by a wildcard mask.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <vector>

// The names in dir that the mask ("*.part", "$*.tmp") matches, case-free
// as QDir's name filters match. QDir compiles its filters anew for every
// listing; the masks in use are kept compiled here.
QStringList filesMatching(const QDir &dir, const QString &mask, QDir::Filters filters,
                          QDir::SortFlags sort = QDir::NoSort);

// Whether the name matches the mask as filesMatching matches it.
bool nameMatchesMask(const QString &name, const QString &mask);

// The names in the open folder folderFd, "." and ".." left out, as the
// file system gives them (unsorted). The descriptor stays open and
// shares its read position with the listing. False when the folder
// cannot be read.
bool folderEntryNames(int folderFd, std::vector<QByteArray> &names);
