// Listing the files of a folder by a wildcard mask.
#pragma once

#include <QDir>
#include <QStringList>

// The names in dir that the mask ("*.part", "$*.tmp") matches, case-free
// as QDir's name filters match. QDir compiles its filters anew for every
// listing; the masks in use are kept compiled here.
QStringList filesMatching(const QDir &dir, const QString &mask, QDir::Filters filters,
                          QDir::SortFlags sort = QDir::NoSort);
