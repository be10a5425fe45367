// The folder import's entries in the import log KVD_D91.
#include "replication/bookkeeping/import_log.h"

#include <algorithm>

#include <QFileInfo>

#include "data/data_request.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/exceptions.h"

namespace {

// The file's name as the log keeps it.
QString loggedName(const QString &fileName) { return QFileInfo(fileName).completeBaseName(); }

// Whether the table is there with the columns written here; a missing
// table raises while its columns are read.
bool hasLogTable(TnmqCustomConnection *connection) {
  try {
    return TableHasFields(connection, QStringLiteral("KVD_D91"),
                          QStringLiteral("ID;TV_OWN;TV_POS;TV_LVL;CODE;BEZ;MLEVEL;INFO_1;INFO_4;INS_DATE;UPD_DATE")) == 0;
  } catch (const Exception &) {
    return false;
  }
}

// A place as the note keeps it: "header;row", the byte offsets in
// decimal; empty when unknown.
QString placeText(const TImportPlace &place) {
  if (!place.known()) return QString();
  return QString::number(place.header) + QLatin1Char(';') + QString::number(place.row);
}

// The place a note keeps; unknown where it keeps none or not in that form.
TImportPlace placeOf(const QString &text) {
  const QStringList parts = text.split(QLatin1Char(';'));
  bool header = false, row = false;
  TImportPlace place;
  if (parts.size() != 2) return place;
  place.header = parts[0].toLongLong(&header);
  place.row = parts[1].toLongLong(&row);
  return header && row && place.known() ? place : TImportPlace{};
}

// How far a WHERE's rows got as the note keeps it: the rowid in decimal,
// then ";" and the row's key where it has one; empty for none.
QString selectedPlaceText(const TSelectedPlace &selected) {
  if (selected.rowid <= 0) return QString();
  const QString rowid = QString::number(selected.rowid);
  return selected.keyed ? rowid + QLatin1Char(';') + selected.key : rowid;
}

// The place a note keeps; none where it keeps none or not in that form.
TSelectedPlace selectedPlaceOf(const QString &text) {
  const qsizetype split = text.indexOf(QLatin1Char(';'));
  bool number = false;
  TSelectedPlace selected;
  selected.rowid = text.left(split).toLongLong(&number);
  if (!number || selected.rowid <= 0) return {};
  selected.keyed = split >= 0;
  if (selected.keyed) selected.key = text.mid(split + 1);
  return selected;
}

}  // namespace

TImportLog::TImportLog(TnmqCustomConnection *connection)
    : connection_(connection), available_(hasLogTable(connection)) {}

bool TImportLog::Lists(const QString &fileName, const QString &md5, bool &listed, TFailureText &error) const {
  listed = false;
  if (!available_) return true;
  TempDatasource log(connection_);
  const QString sql = QStringLiteral(
      "select ID from KVD_D91 where MLEVEL = 1 and CODE = 'TRANSIMP_OK' and INFO_1 = :INFO_1 and INFO_4 = :INFO_4");
  if (data_request_bound(connection_, log.get(), sql, QString(), QStringList{loggedName(fileName), md5}) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  listed = log->RecordCount() > 0;
  return true;
}

bool TImportLog::Record(const QString &fileName, const QString &md5, TFailureText &error) const {
  if (!available_) return true;
  const QString sql = QStringLiteral(
      "insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_1, INFO_4, INS_DATE, UPD_DATE) "
      "values (:ID, '-1', 1, 0, 'TRANSIMP_OK', 'TransportImport erfolgreich', 1, :INFO_1, :INFO_4, sysdate, sysdate)");
  if (execSql(connection_, sql, QStringList{NewGuidString(), loggedName(fileName), md5})) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

bool TImportLog::Progress(const QString &fileName, const QString &md5, int &block, int &rows, TFailureText &error,
                          TImportPlace *place, TSelectedPlace *selected) const {
  block = rows = 0;
  if (place) *place = {};
  if (selected) *selected = {};
  if (!available_) return true;
  TempDatasource log(connection_);
  const QString sql = QStringLiteral(
      "select COUNT_1, COUNT_2, INFO_2, INFO_3 from KVD_D91 where INFO_1 = :INFO_1 and INFO_4 = :INFO_4 and "
      "CODE = 'TRANSIMP_PART' and MLEVEL = 1");
  if (data_request_bound(connection_, log.get(), sql, QString(), QStringList{loggedName(fileName), md5}) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  if (log->RecordCount() == 0) return true;
  log->first();
  block = log->asString(QStringLiteral("COUNT_1")).toInt();
  rows = log->asString(QStringLiteral("COUNT_2")).toInt();
  if (place) *place = placeOf(log->asString(QStringLiteral("INFO_2")));
  // Kept apart from INFO_2, which versions before it read as the place
  // alone: they restart the block's WHERE, this one goes on after it.
  if (selected && rows == 0) *selected = selectedPlaceOf(log->asString(QStringLiteral("INFO_3")));
  return true;
}

// A file's later notes change its first where it stands: a new row each
// time would write the table's and each index's pages again at every
// commit of the file's rows.
bool TImportLog::NoteProgress(const QString &fileName, const QString &md5, int block, int rows, TFailureText &error,
                              const TImportPlace &place, const TSelectedPlace &selected) const {
  if (!available_) return true;
  const QString name = loggedName(fileName);
  TempDatasource noted(connection_);
  if (data_request_bound(connection_, noted.get(),
                         QStringLiteral("select ID from KVD_D91 where INFO_1 = :INFO_1 and INFO_4 = :INFO_4 and "
                                        "CODE = 'TRANSIMP_PART' and MLEVEL = 1"),
                         QString(), QStringList{name, md5}) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  const QString sql =
      noted->RecordCount() > 0
          ? QStringLiteral("update KVD_D91 set INFO_2 = :INFO_2, INFO_3 = :INFO_3, COUNT_1 = :COUNT_1, "
                           "COUNT_2 = :COUNT_2, INS_DATE = sysdate, UPD_DATE = sysdate where INFO_1 = :INFO_1 and "
                           "INFO_4 = :INFO_4 and CODE = 'TRANSIMP_PART' and MLEVEL = 1")
          : QStringLiteral("insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_2, INFO_3, "
                           "COUNT_1, COUNT_2, INFO_1, INFO_4, INS_DATE, UPD_DATE) values (:ID, '-1', 1, 0, "
                           "'TRANSIMP_PART', 'TransportImport unterbrochen', 1, :INFO_2, :INFO_3, :COUNT_1, "
                           ":COUNT_2, :INFO_1, :INFO_4, sysdate, sysdate)");
  QStringList values{placeText(place), selectedPlaceText(selected), QString::number(block), QString::number(rows), name, md5};
  if (noted->RecordCount() == 0) values.prepend(NewGuidString());
  if (execSql(connection_, sql, values)) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

bool TImportLog::ForgetProgress(const QString &fileName, const QString &md5, TFailureText &error) const {
  if (!available_) return true;
  const QString sql = QStringLiteral(
      "delete from KVD_D91 where INFO_1 = :INFO_1 and INFO_4 = :INFO_4 and CODE = 'TRANSIMP_PART' and MLEVEL = 1");
  if (execSql(connection_, sql, QStringList{loggedName(fileName), md5})) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

bool TImportLog::KnowsMarker(const QString &identity, bool &known, TFailureText &error) const {
  known = false;
  if (!available_) return true;
  TempDatasource log(connection_);
  const QString sql =
      QStringLiteral("select ID from KVD_D91 where MLEVEL = 1 and CODE = 'TRANSIMP_MARK' and INFO_1 = :INFO_1");
  if (data_request_bound(connection_, log.get(), sql, QString(), QStringList{identity}) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  known = log->RecordCount() > 0;
  return true;
}

bool TImportLog::NoteMarker(const QString &identity, TFailureText &error) const {
  bool known = false;
  if (!available_ || identity.isEmpty()) return true;
  if (!KnowsMarker(identity, known, error)) return false;
  if (known) return true;
  const QString sql = QStringLiteral(
      "insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_1, INS_DATE, UPD_DATE) "
      "values (:ID, '-1', 1, 0, 'TRANSIMP_MARK', 'TransportImport kennzeichnet seine Dateien', 1, :INFO_1, sysdate, "
      "sysdate)");
  if (execSql(connection_, sql, QStringList{NewGuidString(), identity})) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

bool TImportLog::NameOf(const QString &shortName, QString &name, TFailureText &error) const {
  name.clear();
  if (!available_) return true;
  TempDatasource log(connection_);
  const QString sql =
      QStringLiteral("select INFO_4 from KVD_D91 where MLEVEL = 1 and CODE = 'TRANSIMP_NAME' and INFO_1 = :INFO_1");
  if (data_request_bound(connection_, log.get(), sql, QString(), QStringList{shortName}) != 0) {
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  if (log->RecordCount() > 0) name = log->asString(QStringLiteral("INFO_4"));
  return true;
}

bool TImportLog::NoteName(const QString &shortName, const QString &name, TFailureText &error) const {
  QString noted;
  if (!available_) return true;
  if (!NameOf(shortName, noted, error)) return false;
  if (noted == name) {
    // Kept as long as the file waits: the prune goes by this date.
    if (execSql(connection_,
                QStringLiteral("update KVD_D91 set INS_DATE = sysdate, UPD_DATE = sysdate where MLEVEL = 1 and "
                               "CODE = 'TRANSIMP_NAME' and INFO_1 = :INFO_1"),
                QStringList{shortName}))
      return true;
    error = gloFailure(QStringLiteral("GloReconcileText"));
    return false;
  }
  const QString sql = QStringLiteral(
      "insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_1, INFO_4, INS_DATE, UPD_DATE) "
      "values (:ID, '-1', 1, 0, 'TRANSIMP_NAME', 'TransportImport nimmt die Datei unter kurzem Namen', 1, :INFO_1, "
      ":INFO_4, sysdate, sysdate)");
  if (execSql(connection_, sql, QStringList{NewGuidString(), shortName, name})) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}

// Record's, NoteProgress's and NoteName's entries by their shape: the run
// protocol's loggers write their section names into REF_CODE0, these
// nothing. A short name's date is renewed at each run that finds its file
// still waiting, so it goes only that long after its file. A progress
// stays at least kProgressKeptDays, however short the setting: a file that
// waits between passes further apart than that would otherwise start again
// from its first row (an append without keys writing its rows twice).
bool pruneImportLog(TnmqCustomConnection *connection, int days, TFailureText &error) {
  const QString sql =
      QStringLiteral("delete from KVD_D91 where ((CODE in ('TRANSIMP_OK', 'TRANSIMP_NAME') and INS_DATE < ") +
      boundDateTimeSql(connection, QStringLiteral("BEFORE")) + QStringLiteral(") or (CODE = 'TRANSIMP_PART' and INS_DATE < ") +
      boundDateTimeSql(connection, QStringLiteral("PROGRESS_BEFORE")) +
      QStringLiteral(")) and MLEVEL = 1 and TV_OWN = '-1' and REF_CODE0 is null");
  const auto dateText = [](int age) { return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now() - age); };
  if (execSql(connection, sql, QStringList{dateText(days), dateText(std::max(days, kProgressKeptDays))})) return true;
  error = gloFailure(QStringLiteral("GloReconcileText"));
  return false;
}
