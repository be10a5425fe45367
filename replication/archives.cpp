// Packing, unpacking, splitting and joining of transport files.
#include "replication/archives.h"

// The name is given back as it stands.
QString zipFileName(const QString &fileName) { return fileName; }
// Each of these answers false, or 0 for splitFile, whatever it is passed, and reads or writes no
// file.
bool zipFiles(const QString &, const QString &, bool, bool, bool) { return false; }
bool zipFile(QString &, bool, bool, bool, bool) { return false; }
bool unzipToFolder(const QString &, const QString &, bool, bool) { return false; }
bool unzipFile(const QString &, const QString &, bool) { return false; }
int splitFile(const QString &, qint64, QStringList &, const QString &) { return 0; }
bool joinfiles(const QString &, const QString &) { return false; }
bool splitAndZipFile(QString &, const QString &, qint64) { return false; }
bool unzipAndJoinFiles(const QString &, const QString &) { return false; }
