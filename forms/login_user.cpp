// LoginUser and the kvd_s50 routines of the login dialogs.
#include "forms/login_user.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/server_procedures.h"
#include "data/sql_surgery.h"
#include "data/statements.h"
#include "data/default_connection.h"
#include "data/temp_datasource.h"
#include "foundation/context_values.h"
#include "foundation/md5_hex.h"
#include "foundation/message_output.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// 31.12.1999: validity dates up to that day are no limit.
constexpr double kNoDateLimit = 36525.0;

// The values travel to the request as one ";"-separated list, so a value
// holding ";" could not be bound as one; such a value matches no row.
bool requestRows(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &sql, const QString &comment,
                 const QStringList &values) {
  for (const QString &v : values)
    if (v.contains(QLatin1Char(';'))) return false;
  // Every caller reuses one datasource for several queries in a row, so the dataset is reset
  // before each request.
  resetDataset(ds->DataSet(), false);
  // Only a return of 0 counts as success. The values go as one string, so {"MAYER", "42"} is
  // passed as "MAYER;42".
  if (data_request(connection, ds, sql, comment, values.join(QLatin1Char(';')), true) != 0) return false;
  // The callers then read the first row through field(), so an inactive or empty result is
  // reported as no match.
  return ds->DataSet() && ds->DataSet()->Active() && !ds->DataSet()->IsEmpty();
}

// A column the result lacks reads as an empty string rather than failing, so a missing column and
// an empty value look the same.
QString field(TnmqDatasource *ds, const char *name) {
  TField *f = ds->DataSet()->FindField(QLatin1String(name));
  return f ? f->AsString() : QString();
}

// Trimmed text that is empty or "-1" holds nothing. Negative numbers hold nothing, and text that
// is not a number holds a value. For example, " 12 " gives true, "-3" gives false and "ABC" gives
// true.
bool holdsValue(const QString &id) {
  const QString t = id.trimmed();
  if (t.isEmpty() || t == QLatin1String("-1")) return false;
  bool ok = false;
  const double n = t.toDouble(&ok);
  return !ok || n >= 0;
}

// The global parameters of a login, kept until every check has passed.
class PendingGlobals {
 public:
  // Names compare case-sensitively. A name already present gets its value replaced in place, and a
  // new one is appended.
  void set(const QString &name, const Variant &value) {
    for (auto &p : values_)
      if (p.first == name) {
        p.second = value;
        return;
      }
    values_.append({name, value});
  }
  // A name not set in this login falls back to the current global parameter. Reads before writeAll
  // therefore see the old value for anything not yet looked up.
  QString get(const QString &name) const {
    for (const auto &p : values_)
      if (p.first == name) return p.second.ToString();
    return gloParamStr(name);
  }
  // Values are written in the order they were first set. Without a context nothing is written, and
  // no error is raised.
  void writeAll() const {
    if (TnmqContext *context = nmqContext())
      for (const auto &p : values_) context->SetGloParam(p.first, p.second);
  }

 private:
  // A list rather than a map, so writeAll keeps the order in which names were first set.
  QList<QPair<QString, Variant>> values_;
};


// Only the checks of the user name, validity and password name a reason.
bool failLogin(const QString &reason) {
  // Always returns false so a caller can write "return failLogin(...)". An empty reason leaves
  // GloError as it was.
  if (!reason.isEmpty()) setGloParamStr(QStringLiteral("GloError"), reason);
  return false;
}

// Only a return of 0 from connect counts as success. An exception it throws is shown as an error
// and becomes false.
bool connectOnlyLogin(TnmqCustomConnection *connection, const QString &user, const QString &password,
                      const QString &database) {
  try {
    return connection->connect(user, password, database) == 0;
  } catch (const Exception &e) {
    showError(e.Message());
    return false;
  }
}

// Only MSSQL and Oracle get a version query. For any other database the version globals are left
// unset and only the GloRunDB step runs.
void readDatabaseVersion(TnmqCustomConnection *connection, TnmqDatasource *ds, PendingGlobals &glo) {
  QString sql;
  if (connection->IsMSSQL())
    sql = QStringLiteral("SELECT CAST(ServerProperty('ProductVersion') AS VARCHAR(10)) version");
  else if (connection->IsOracle())
    sql = QStringLiteral("SELECT VALUE as version FROM NLS_DATABASE_PARAMETERS WHERE parameter = 'NLS_RDBMS_VERSION'");
  if (!sql.isEmpty() && data_request_noparams(connection, ds, sql, QString(), true) == 0 && !ds->DataSet()->IsEmpty()) {
    const QString version = field(ds, "version").trimmed();
    const QString main = version.section(QLatin1Char('.'), 0, 0);
    glo.set(QStringLiteral("GloDBVersion"), version);
    glo.set(QStringLiteral("GloDBVersionMain"), main);
    if (connection->IsOracle() && main.toInt() > 9) connection->exec_sql(QStringLiteral("ALTER SESSION SET recyclebin = OFF"));
  }
  // The GloRunDB script runs whenever it is not blank, even when the version query failed or was
  // skipped.
  const QString runDb = gloParamStr(QStringLiteral("GloRunDB"));
  if (!runDb.trimmed().isEmpty()) ExecSqlScriptEx(connection, runDb);
}

// The six communication parameters from a row; onlySet keeps those the row
// leaves empty.
void takeCommunication(TnmqDatasource *ds, PendingGlobals &glo, bool onlySet) {
  // Each pair is a global parameter name and the column it is read from.
  static const char *const pairs[][2] = {{"GloKom_EMail", "KOM_EMAIL"},     {"GloKom_Internet", "KOM_INTERNET"},
                                         {"GloKom_Telefon", "KOM_TEL"},     {"GloKom_Telefax", "KOM_FAX"},
                                         {"GloKom_Mobil", "KOM_MOBIL"},     {"GloKom_Weitere", "KOM_SONST"}};
  for (const auto &p : pairs) {
    const QString value = field(ds, p[1]);
    // With onlySet, an empty column keeps what is already pending. For example, the client's
    // KOM_TEL stays in GloKom_Telefon when the staff entry has none.
    if (!onlySet || !value.isEmpty()) glo.set(QLatin1String(p[0]), value);
  }
}

}  // namespace

// The length difference is folded into diff and both byte strings are walked to the longer length,
// padding with 0. So "AB" against "ABC" fails on the length term, not by stopping early.
bool SameDigest(const QString &a, const QString &b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  unsigned diff = unsigned(x.size() ^ y.size());
  const qsizetype n = qMax(x.size(), y.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char cx = i < x.size() ? uchar(x[i]) : 0, cy = i < y.size() ? uchar(y[i]) : 0;
    diff |= unsigned(cx ^ cy);
  }
  return diff == 0;
}

void GetS50SID(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &kind,
               const QString &loginName, const QString &clientSid, QString &sid) {
  // sid is emptied first, so every early return leaves it empty.
  sid.clear();
  bool isNumber = false;
  // The kind must be an integer text, so " 3 " gives 3 and "x" returns at once. Being a number,
  // skz can go into the statement text.
  const int skz = kind.trimmed().toInt(&isNumber);
  if (!isNumber) return;
  QString sql = QStringLiteral("select sid from kvd_s50 \r\nwhere \r\n  (upper(code) = :code) and \r\n  (deleted = 0) and "
                               "\r\n  (skz = ") +
                QString::number(skz) + QLatin1Char(')');
  // The login name is upper-cased to match upper(code) in the statement.
  QStringList values{loginName.toUpper()};
  // Only kind 1 is looked up without a client; any other kind is limited to the rows of clientSid.
  if (skz != 1) {
    if (clientSid.isEmpty()) {
      showError(QStringLiteral("MandantSID ist leer."));
      return;
    }
    sql = sqlAddWhere(sql, QStringLiteral("s50_sid00 = :mandant_sid"), false);
    values << clientSid;
  }
  // When several rows match, the SID of the row the dataset stands on is taken.
  if (requestRows(connection, datasource, sql, QStringLiteral("GetS50SID"), values)) sid = field(datasource, "sid");
}

void LookupS50Field(TnmqCustomConnection *connection, TnmqDatasource *, const QString &sid, const QString &fields,
                    QString &result) {
  result.clear();
  // An empty SID skips the lookup and leaves result empty.
  if (sid.isEmpty()) return;
  result = dbLookup(connection, QStringLiteral("KVD_S50"), QString(), sid, QStringLiteral("sid"), fields,
                    QStringLiteral(";"));
}

bool SetS50Passw(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &loginName,
                 const QString &newPassword, const QString &clientSid) {
  // Without a client the user row cannot be told apart from those of other clients, so the call
  // stops with the error.
  if (clientSid.isEmpty()) {
    showError(QStringLiteral("MandantSID ist leer."));
    return false;
  }
  const QString sql = QStringLiteral(
      "select id, sid, passwort from kvd_s50 \r\nwhere \r\n  (upper(code) = :code) and \r\n  (s50_sid00 = :mandant_sid) and "
      "\r\n  (deleted = 0) and \r\n  (skz = 3)");
  // No matching user row gives false, and no message is shown.
  if (!requestRows(connection, datasource, sql, QStringLiteral("SetS50Passw"), {loginName.toUpper(), clientSid}))
    return false;
  TDataSet *ds = datasource->DataSet();
  // Only the row the dataset stands on is edited. The digest comes from Md5HexUpperTrim, the same
  // function LoginUser applies to a typed password before comparing.
  ds->Edit();
  ds->FieldByName(QStringLiteral("passwort"))->SetAsString(Md5HexUpperTrim(newPassword));
  ds->Post();
  // The edit is only sent to the database here; a nonzero result from apply_updates gives false.
  return apply_updates(connection, datasource, QStringLiteral("J")) == 0;
}

bool StoreNewPassword(TnmqCustomConnection *connection, const QString &loginName, const QString &newPassword,
                      const QString &clientSid) {
  // A null connection gives false before any datasource is made.
  if (!connection) return false;
  // The temporary datasource lives only for this call.
  TempDatasource temp(connection);
  return SetS50Passw(connection, temp.get(), loginName, newPassword, clientSid);
}

namespace {

// What the user's row gave the login.
struct TLoginUserRow {
  // storedDigest is trimmed and upper-cased when read.
  QString sid, roleSid, storedDigest;
  // Dates are day numbers as doubles, and 0 stands for a null column.
  double beginDate = 0, endDate = 0;
};

// The client by its code: its row, communication and country into glo.
// False when it is missing (shown).
bool readClient(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &clientCode, QString &clientSid,
                QString &clientCodeFound, QString &clientParams, PendingGlobals &glo) {
  // Kind "1" looks the client up by its code without a client SID.
  GetS50SID(connection, ds, QStringLiteral("1"), clientCode, QString(), clientSid);
  if (clientSid.isEmpty()) {
    const QString text = QStringLiteral("Der Mandant '") + clientCode + QStringLiteral("' wurde nicht gefunden.");
    showInfo(text);
    return false;
  }
  QString clientRow;
  // The three fields come back joined with ";". section(..., 2) keeps the rest whole, so
  // "17;MUSTER;a;b" gives id 17, code MUSTER and params "a;b".
  LookupS50Field(connection, ds, clientSid, QStringLiteral("D0101_ID;code;params"), clientRow);
  const QString d0101Id = clientRow.section(QLatin1Char(';'), 0, 0);
  clientCodeFound = clientRow.section(QLatin1Char(';'), 1, 1);
  clientParams = clientRow.section(QLatin1Char(';'), 2);
  glo.set(QStringLiteral("GloMD_D0101_ID"), d0101Id);
  // A missing kvd_d0101 row leaves the communication and country values unset, but the client
  // still counts as found.
  if (requestRows(connection, ds,
                  QStringLiteral("select skz, GLO_A24_SID, \r\n  kom_tel, kom_fax, kom_mobil, kom_email, kom_internet, "
                                 "kom_sonst \r\nfrom kvd_d0101 \r\nwhere \r\n  (ID = :id)"),
                  QString(), {d0101Id})) {
    glo.set(QStringLiteral("GloMD_D0101_SKZ"), field(ds, "skz"));
    glo.set(QStringLiteral("GloEMailTo"), field(ds, "kom_email"));
    // The client's six communication values overwrite whatever is pending, including empty ones.
    takeCommunication(ds, glo, false);
    // The country query reuses ds, so every kvd_d0101 column needed is read before it runs.
    const QString countrySid = field(ds, "GLO_A24_SID");
    QString iso, bez;
    if (requestRows(connection, ds, QStringLiteral("select iso, bez from GLO_A24 where sid = :sid"), QString(),
                    {countrySid})) {
      iso = field(ds, "iso");
      bez = field(ds, "bez");
    }
    // An empty country value keeps the pending one rather than clearing it.
    if (!iso.isEmpty()) glo.set(QStringLiteral("GloStaat"), iso);
    if (!bez.isEmpty()) glo.set(QStringLiteral("GloStaat_Bez"), bez);
  }
  return true;
}

// The system client and its super administrator; False when he is missing
// (shown).
bool readSystemUser(TnmqCustomConnection *connection, TnmqDatasource *ds, PendingGlobals &glo) {
  QString systemClient;
  GetS50SID(connection, ds, QStringLiteral("1"), gloParamStr(QStringLiteral("GloDBAMandant")), QString(), systemClient);
  // A missing system client becomes "-1", so the user query below binds "-1" rather than an empty
  // value.
  if (systemClient.isEmpty()) systemClient = QStringLiteral("-1");
  glo.set(QStringLiteral("GloSystemMandantSID"), systemClient);
  QString systemUser;
  if (requestRows(connection, ds,
                  QStringLiteral("select sid \r\nfrom kvd_s50 \r\nwhere \r\n  (upper(code) = :code) and \r\n  (S50_SID00 = "
                                 ":mandant_sid) and \r\n  (deleted = 0) and \r\n  (skz = 3)"),
                  QString(), {gloParamStr(QStringLiteral("GloDBAUser")).toUpper(), systemClient}))
    systemUser = field(ds, "sid");
  glo.set(QStringLiteral("GloSystemUserSID"), systemUser);
  // An empty SID fails holdsValue, so a missing super administrator stops the login.
  if (!holdsValue(systemUser)) {
    const QString text = QStringLiteral(
        "Der Benutzer 'Super-Admin' wurde nicht gefunden. Das System kann nicht gestartet werden.Benachrichtigen Sie "
        "bitte Ihren System-Administrator.");
    showError(text);
    return false;
  }
  return true;
}

// The user's staff entry, its name and the user's roles.
void readUserDetails(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &userSid, PendingGlobals &glo) {
  // Both IDs are read through glo, so the values readUser and readClient set in this login are
  // used before they are written.
  const QString d0102 = glo.get(QStringLiteral("GloD0102_ID"));
  const QString d0101 = glo.get(QStringLiteral("GloMD_D0101_ID"));
  // The staff entry is only looked up when both IDs hold values.
  if (holdsValue(d0102) && holdsValue(d0101) &&
      requestRows(connection, ds,
                  QStringLiteral("select id, code, kuerzel, \r\n  kom_tel, kom_fax, kom_mobil, kom_email, kom_internet, "
                                 "kom_sonst from kvd_d010200 \r\nwhere \r\n  (d0101_id = :d0101_id) and \r\n  "
                                 "(d0102_id = :d0102_id)"),
                  QString(), {d0101, d0102})) {
    glo.set(QStringLiteral("GloD010200_ID"), field(ds, "id"));
    glo.set(QStringLiteral("GloD010200_CODE"), field(ds, "code"));
    glo.set(QStringLiteral("GloD010200_KZ"), field(ds, "kuerzel"));
    takeCommunication(ds, glo, true);
    // A staff email replaces the client's GloEMailTo; an empty one keeps the client's.
    if (!field(ds, "kom_email").isEmpty()) glo.set(QStringLiteral("GloEMailTo"), field(ds, "kom_email"));
  }
  if (holdsValue(d0102) &&
      requestRows(connection, ds, QStringLiteral("select bez from kvd_d0102 where id = :id"), QString(), {d0102}))
    glo.set(QStringLiteral("sGloUserName"), field(ds, "bez"));
  QStringList roles;
  if (requestRows(connection, ds,
                  QStringLiteral("select s5001.s52_sid \r\nfrom \r\n  kvd_s5001 s5001 \r\n ,kvd_s52 s52 \r\nwhere \r\n     "
                                 "s5001.s52_sid = s52.sid \r\n and s5001.s50_sid = :s50_sid\r\n and s5001.deleted = 0 "
                                 " and s52.deleted = 0 order by s52.bez"),
                  QString(), {userSid})) {
    TDataSet *r = ds->DataSet();
    // The roles are collected from every row, in the order the statement sorts them (by role
    // name).
    for (r->First(); !r->Eof(); r->Next()) roles << r->Fields()[0]->AsString();
  }
  // "0" stands for no roles; otherwise the SIDs are joined with ",".
  glo.set(QStringLiteral("GloUserRoles"), roles.isEmpty() ? QStringLiteral("0") : roles.join(QLatin1Char(',')));
}

// The user's row of the client: its values into row and glo. row.sid stays
// empty when there is none.
void readUser(TnmqCustomConnection *connection, TnmqDatasource *ds, const QString &user, const QString &clientSid,
              const QString &clientCodeFound, const QString &clientParams, PendingGlobals &glo, TLoginUserRow &row) {
  if (requestRows(connection, ds,
                  QStringLiteral("select \r\n  sid \r\n ,s50_sid0 \r\n ,s52_sid \r\n ,passwort \r\n ,d0102_id \r\n ,code \r\n "
                                 ",bez \r\n ,begin_date \r\n ,end_date \r\n ,params \r\nfrom kvd_s50 \r\nwhere \r\n      "
                                 "(upper(code) = :code) \r\n  and (S50_SID00 = :mandant_sid) \r\n  and (deleted = 0) \r\n  "
                                 "and (skz = 3)"),
                  QString(), {user.toUpper(), clientSid})) {
    TDataSet *d = ds->DataSet();
    row.sid = field(ds, "sid");
    // Trimmed and upper-cased, so it compares with the upper-case digest LoginUser builds.
    row.storedDigest = field(ds, "passwort").trimmed().toUpper();
    row.roleSid = field(ds, "s52_sid");
    TField *begin = d->FindField(QStringLiteral("begin_date"));
    TField *end = d->FindField(QStringLiteral("end_date"));
    // A missing or null date becomes 0, which is below kNoDateLimit and so sets no limit.
    row.beginDate = begin && !begin->IsNull() ? double(begin->AsDateTime()) : 0.0;
    row.endDate = end && !end->IsNull() ? double(end->AsDateTime()) : 0.0;
    const QString code = field(ds, "code"), bez = field(ds, "bez");
    const QString groupSid = field(ds, "s50_sid0");
    glo.set(QStringLiteral("GloUserSID"), row.sid);
    glo.set(QStringLiteral("GloGroupSID"), groupSid);
    glo.set(QStringLiteral("GloD0102_ID"), field(ds, "d0102_id"));
    glo.set(QStringLiteral("GloUser"), code);
    glo.set(QStringLiteral("GloUserName"), bez);
    glo.set(QStringLiteral("GloUserCaption"), code + QStringLiteral(" (") + bez + QLatin1Char(')'));
    glo.set(QStringLiteral("GloUserParams"), field(ds, "params"));
    glo.set(QStringLiteral("GloMandantParams"), clientParams);
    glo.set(QStringLiteral("GloMandantSID"), clientSid);
    glo.set(QStringLiteral("GloS52_SID"), row.roleSid);
    QString groupCode;
    LookupS50Field(connection, ds, groupSid, QStringLiteral("code"), groupCode);
    // The user counts as system when the code of its group row is "SYSTEM" in any case, ignoring
    // surrounding blanks.
    const bool isSystem = groupCode.trimmed().compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0;
    // A super administrator must also be a system user of the client whose code equals
    // GloDBAMandant, in any case.
    const bool superAdmin =
        isSystem && clientCodeFound.compare(gloParamStr(QStringLiteral("GloDBAMandant")), Qt::CaseInsensitive) == 0;
    glo.set(QStringLiteral("GloIsSystem"), Variant(isSystem));
    // GloIsAdmin takes the same value as GloIsSystem.
    glo.set(QStringLiteral("GloIsAdmin"), Variant(isSystem));
    glo.set(QStringLiteral("GloIsSuperAdmin"), Variant(superAdmin));
    glo.set(QStringLiteral("GloIsSuperAdmin0"), Variant(superAdmin));
    // GloIsKAVORAdmin is true for any client whose trimmed code starts with "KAVOR", in any case.
    glo.set(QStringLiteral("GloIsKAVORAdmin"),
            Variant(clientCodeFound.trimmed().startsWith(QLatin1String("KAVOR"), Qt::CaseInsensitive)));
    // The details are read only when the user row was found.
    readUserDetails(connection, ds, row.sid, glo);
  }
}

}  // namespace

bool LoginUser(TnmqCustomConnection *connection, const QString &user, const QString &password,
               const QString &database, const QString &clientCode, QString &alias, QString &clientSid,
               QString &userSid, QString &roleSid, bool connectOnly, const QString &passwordDigest) {
  if (!connection) return false;
  // With connectOnly none of the lookups run, and no global parameter is touched, not even
  // GloError.
  if (connectOnly) return connectOnlyLogin(connection, user, password, database);

  if (!connection->Connected()) connection->SetConnected(true);
  TempDatasource temp(connection);
  TnmqDatasource *ds = temp.get();
  // GloUseSQLParams reaches the connection as "1" or "0", default "0".
  SetConnectionParam(connection, QStringLiteral("UseSQLParams"),
                     gloParamBool(QStringLiteral("GloUseSQLParams"), false) ? QStringLiteral("1") : QStringLiteral("0"));

  // Every failure below empties both SIDs before setting the reason.
  const auto fail = [&](const QString &reason) {
    userSid.clear();
    clientSid.clear();
    return failLogin(reason);
  };
  // A failed system time check gives no reason, so GloError stays as it was.
  if (!CheckSystemTime(connection)) return fail(QString());

  PendingGlobals glo;
  // GloUserSID is pending as "-1" until readUser finds the row.
  glo.set(QStringLiteral("GloUserSID"), QStringLiteral("-1"));
  clientSid.clear();
  // A SID handed in must not stand for a user that is not found.
  userSid.clear();
  // A given digest is used as it stands, so it must be upper case to match the upper-cased stored
  // one. The computed digest is upper-cased.
  const QString expected = passwordDigest.isEmpty() ? Md5HexUpperTrim(password).toUpper() : passwordDigest;

  // Values a previous login set are cleared, so they do not stay when this login's rows leave them
  // unset.
  for (const char *name : {"GloMD_D0101_SKZ", "GloEMailTo", "GloD010200_CODE", "GloD010200_KZ", "GloKom_EMail",
                           "GloKom_Internet", "GloKom_Telefon", "GloKom_Telefax", "GloKom_Mobil", "GloKom_Weitere"})
    glo.set(QLatin1String(name), QString());
  // The staff ID stays "-1" unless readUserDetails finds the staff entry.
  glo.set(QStringLiteral("GloD010200_ID"), QStringLiteral("-1"));

  readDatabaseVersion(connection, ds, glo);
  QString clientCodeFound, clientParams;
  if (!readClient(connection, ds, clientCode, clientSid, clientCodeFound, clientParams, glo)) return fail(QString());
  if (!readSystemUser(connection, ds, glo)) return fail(QString());
  TLoginUserRow row;
  // readUser fills row and glo. roleSid is only replaced when the user was found.
  readUser(connection, ds, user, clientSid, clientCodeFound, clientParams, glo, row);
  userSid = row.sid;
  if (!row.sid.isEmpty()) roleSid = row.roleSid;

  // The checks.
  if (userSid.isEmpty()) {
    showInfo(QStringLiteral("Die Anmeldeinformationen sind nicht gültig."));
    return fail(QStringLiteral("Der Anmeldename \"") + user + QStringLiteral("\" wurde nicht gefunden."));
  }
  // Dates are compared by whole days. A begin of 45000.5 counts as day 45000, so a login on day
  // 44999 is too early.
  const double today = double(Date());
  if ((row.beginDate > kNoDateLimit && today < int(row.beginDate)) ||
      (row.endDate > kNoDateLimit && today > int(row.endDate))) {
    const QString text = QStringLiteral("Die Gültigkeit des Anmeldenamen \"") + user + QStringLiteral("\" ist abgelaufen.");
    showInfo(text);
    return fail(text);
  }
  // No password means no manual login, so an empty digest never matches.
  if (expected.isEmpty() || !SameDigest(row.storedDigest, expected)) {
    showInfo(QStringLiteral("Die Anmeldeinformationen sind nicht gültig."));
    return fail(QStringLiteral("Das Passwort ist falsch."));
  }

  // Every check passed: the values become the login's.
  if (glo.get(QStringLiteral("GloUserName")).isEmpty()) glo.set(QStringLiteral("GloUserName"), glo.get(QStringLiteral("GloUser")));
  // Nothing pending reaches the global parameters before this point, so every failure above leaves
  // them untouched except for GloError.
  glo.writeAll();
  alias = GetDBAlias(connection);
  initDBSessionGlobals(connection);
  // The history trigger is only set for the default connection.
  if (connection == DefaultConnection())
    setDBHistTrigger(connection, gloParamBool(QStringLiteral("GloHistory"), false));
  connection->SetLoginText(userSid);
  SetConnectionParam(connection, QStringLiteral("username"), gloParamStr(QStringLiteral("GloUserName")));
  return true;
}
