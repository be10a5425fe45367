// The application login of a user of table kvd_s50 and the reads and
// writes of its rows that the login dialogs use. Names, client codes and
// SIDs reach the database only as bound values; no password or digest is
// written to any log or shown.
#pragma once

#include <QString>

class TnmqCustomConnection;
class TnmqDatasource;

// The SID of the undeleted kvd_s50 row of that kind ("1" client, "3" user)
// whose code equals the login name ignoring case; for any kind but "1"
// within the client clientSid, which must be given (else the error
// "MandantSID ist leer."). sid is emptied first and stays empty when no row
// matches.
void GetS50SID(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &kind,
               const QString &loginName, const QString &clientSid, QString &sid);

// The ";"-separated fields of the kvd_s50 row with that SID, joined with
// ";"; empty for an empty SID.
void LookupS50Field(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &sid,
                    const QString &fields, QString &result);

// Stores the digest of the new password for the user of that login name in
// the client clientSid (an empty one: the error "MandantSID ist leer.").
// True when the change was saved.
bool SetS50Passw(TnmqCustomConnection *connection, TnmqDatasource *datasource, const QString &loginName,
                 const QString &newPassword, const QString &clientSid);

// SetS50Passw over a temporary datasource of the connection.
bool StoreNewPassword(TnmqCustomConnection *connection, const QString &loginName, const QString &newPassword,
                      const QString &clientSid);

// The application login. With connectOnly only the connection's own login
// runs (its exception shown as an error). Otherwise the client, the system
// user and the user are looked up, the user's validity and password are
// checked (against passwordDigest when given, else against the digest of
// password) and, only when every check passed, the global parameters of the
// logged-in user are written; a failed login leaves them as they were
// except GloError, which names the reason. On failure clientSid and userSid
// are emptied.
bool LoginUser(TnmqCustomConnection *connection, const QString &user, const QString &password,
               const QString &database, const QString &clientCode, QString &alias, QString &clientSid,
               QString &userSid, QString &roleSid, bool connectOnly, const QString &passwordDigest = {});

// Two digests equal, compared without an early end so the time taken does
// not tell how much of a guess was right.
bool SameDigest(const QString &a, const QString &b);
