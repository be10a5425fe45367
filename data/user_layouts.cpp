// Per-user layouts in kvd_s5010: loaded from the table cache's copy of the
// layout rows, saved through a data request on provider "p0".
#include "data/user_layouts.h"

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/sql_surgery.h"
#include "data/table_cache.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/date_parsing.h"
#include "foundation/string_routines.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Takes the text by value and doubles each single quote, so it can stand inside a '...' SQL
// literal: ab'c becomes ab''c; the caller's string is untouched.
QString quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }
bool blank(const QString &text) { return text.trimmed().isEmpty(); }
// The layout rows' base statement is passed both to attach the cached copy and, after a save, to
// refresh it.
QString layoutSql() { return gloParamStr(QStringLiteral("GloS5010_SQL")); }
QString objectSql() { return gloParamStr(QStringLiteral("GloS0104_SQL")); }

// The owner conditions both routines share; s1711_SID only when asked for.
QStringList ownerConditions(int skz, const QString &code, const QString &s5200Sid, const QString &s1711Sid,
                            bool withS1711) {
  // Only the given parts become conditions: skz only when positive, code and the SIDs only when
  // not blank; code is quoted, the SIDs go in unquoted. Example: skz 2, code "A", s5200Sid "",
  // s1711Sid "7", withS1711 false gives "skz = 2" and "code = 'A'".
  QStringList conditions;
  if (skz > 0) conditions << QStringLiteral("skz = ") + QString::number(skz);
  if (!blank(code)) conditions << QStringLiteral("code = '") + quoted(code) + QLatin1Char('\'');
  if (!blank(s5200Sid)) conditions << QStringLiteral("s5200_SID = ") + s5200Sid;
  if (withS1711 && !blank(s1711Sid)) conditions << QStringLiteral("s1711_SID = ") + s1711Sid;
  return conditions;
}

// upd_date of the object with that code, from the table cache's copy.
TDateTime objectDate(TnmqDatasource *ds, const QString &code) {
  TnmqCacheControl *cache = CacheMan();
  // No cache or a failed attach yields 0, which loadUserLayout takes as "no definition date" and
  // so accepts any row.
  if (!cache || cache->AttachCachedDataSet(ds, objectSql(), QString()) != 0) return 0;
  TDateTime date = 0;
  // Only the first row matching the code counts; no matching object leaves the date at 0.
  if (ds->setFilter(QStringLiteral("code = '") + quoted(code) + QLatin1Char('\'')) && !ds->eof())
    date = ds->asDateTime(QStringLiteral("upd_date"));
  // The filter is cleared before the data set goes back to the cache, so it is not left filtered.
  ds->ClearFilters(true);
  cache->ReleaseCachedDataSet(ds);
  return date;
}

// The date the owner's definition last changed; 0 when the kind has none.
// bySid: the report definition is always found by its SID ("-1" when blank).
TDateTime definitionDate(TnmqCustomConnection *connection, TnmqDatasource *ds, int skz, const QString &code,
                         const QString &s1711Sid, bool bySid) {
  // skz 2 takes the date from the cached object rows by code, skz 1 from kvd_s1711, every other
  // kind has none.
  if (skz == 2) return objectDate(ds, code);
  if (skz != 1) return 0;
  QString key = blank(s1711Sid) ? QStringLiteral("-1") : s1711Sid;
  QString keyField = QStringLiteral("sid");
  // Without bySid, a blank or negative SID falls back to looking up by code: s1711Sid "" becomes
  // "-1" and then the code on field "code"; "-5" also goes to the code; "12" stays a lookup of sid
  // 12.
  if (!bySid && (key.trimmed() == QLatin1String("-1") || key.trimmed().startsWith(QLatin1Char('-')))) {
    key = code;
    keyField = QStringLiteral("code");
  }
  const QString text = dbLookup(connection, QStringLiteral("kvd_s1711"), QString(), key, keyField,
                                QStringLiteral("upd_date"), QStringLiteral(";"));
  return strToDateByMask(text, QStringLiteral("dd.mm.yyyy hh:nn:ss"));
}

}  // namespace

void loadUserLayout(TnmqCustomConnection *connection, int skz, const QString &code, const QString &deflt,
                    const QString &s5200Sid, const QString &s1711Sid, const QString &userSid,
                    const QString &fieldName, QString &layout) {
  // Set first, so every early return leaves the default in place.
  layout = deflt;
  TnmqCacheControl *cache = CacheMan();
  if (!cache) return;
  TempDatasource temp(connection, false);
  TnmqDatasource *ds = temp.get();
  const QString user = blank(userSid) ? gloParamStr(QStringLiteral("GloUserSID")) : userSid;
  // Read before the layout rows are attached, because objectDate attaches and releases the same
  // temporary data set.
  const TDateTime defined = definitionDate(connection, ds, skz, code, s1711Sid, false);
  if (cache->AttachCachedDataSet(ds, layoutSql(), QString()) != 0) return;
  // A blank user adds no user condition; the owner conditions are then joined onto the filter.
  QString filter = blank(user) ? QString() : QStringLiteral("s50_SID = ") + user;
  for (const QString &condition : ownerConditions(skz, code, s5200Sid, s1711Sid, true))
    filter = sqlAndCondition(filter, condition, false);
  if (ds->setFilter(filter) && !ds->eof()) {
    // A row whose orig_date is earlier than the definition's date is ignored: with the definition
    // at day 100 and orig_date at day 99, deflt stays. defined 0 accepts any row.
    if (defined == 0 || ds->asDateTime(QStringLiteral("orig_date")) >= defined) layout = ds->asString(fieldName);
  }
  ds->ClearFilters(true);
  cache->ReleaseCachedDataSet(ds);
}

bool saveUserLayout(TnmqCustomConnection *connection, int skz, const QString &code, const QString &layout,
                    const QString &s5200Sid, const QString &s1711Sid) {
  TempDatasource temp(connection, false);
  TnmqDatasource *ds = temp.get();
  ds->nmqStandardFieldParams()->HasFieldSID = true;
  // bySid is true, so the kvd_s1711 date is always looked up by sid, with "-1" for a blank SID.
  const TDateTime defined = definitionDate(connection, ds, skz, code, s1711Sid, true);
  const QString userSid = gloParamStr(QStringLiteral("GloUserSID"));
  QString sql = QStringLiteral("select * from kvd_s5010 ") + kCrLf + QStringLiteral("where s50_sid = ") + userSid;
  // For STANDARD the s1711_SID condition is left out of the search, yet a given s1711Sid is still
  // written into the row below.
  const bool standard = code == QLatin1String("STANDARD");
  for (const QString &condition : ownerConditions(skz, code, s5200Sid, s1711Sid, !standard))
    sql = sqlAddWhere(sql, condition, false);
  // A failed request returns false before anything is changed.
  if (data_request(connection, ds, sql) != 0) return false;
  if (blank(layout)) {
    // A blank layout deletes the found row; with no row there is nothing to delete, but the
    // updates are still applied.
    if (!ds->eof()) ds->Delete(false);
  } else {
    // A new row gets the user's SID; an existing one is put into edit mode.
    if (ds->eof()) {
      ds->appendNmq();
      ds->asString(QStringLiteral("s50_SID"), userSid);
    } else {
      ds->edit();
    }
    // Owner fields are written under the same rules as ownerConditions, so parts that are not
    // given keep the found row's values.
    if (skz > 0) ds->asInteger(QStringLiteral("skz"), skz);
    if (!blank(code)) ds->asString(QStringLiteral("code"), code);
    if (!blank(s5200Sid)) ds->asString(QStringLiteral("s5200_SID"), s5200Sid);
    if (!blank(s1711Sid)) ds->asString(QStringLiteral("s1711_SID"), s1711Sid);
    ds->asString(QStringLiteral("bez"), blank(code) ? QStringLiteral("Userlayout") : code);
    ds->asString(QStringLiteral("layout"), layout);
    // Stamped with the definition's date, so loadUserLayout accepts this row until the definition
    // changes again.
    ds->asDateTime(QStringLiteral("orig_date"), defined);
    ds->post();
  }
  const bool saved = apply_updates(connection, ds, QStringLiteral("J")) == 0;
  // The cached layout rows are refreshed so later loads see the change; whether the refresh works
  // does not affect the result.
  if (TnmqCacheControl *cache = CacheMan(); cache && cache->AttachCachedDataSet(ds, layoutSql(), QString()) == 0) {
    ds->refresh();
    cache->ReleaseCachedDataSet(ds);
  }
  return saved;
}
