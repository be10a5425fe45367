// Database utility routines.
#include "data/db_utils.h"

#include <QUuid>

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }
