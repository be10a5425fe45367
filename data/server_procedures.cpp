// Server procedures, the role's object, and the information texts.
#include "data/server_procedures.h"

#include "data/custom_connection.h"
#include "data/statements.h"
#include "data/table_cache.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_info.h"
#include "foundation/macro_services.h"
#include "foundation/message_output.h"
#include "foundation/token_routines.h"

namespace {

// The line break placed between the lines of every statement built here.
const QString kCrLf = QStringLiteral("\r\n");

// Doubles each single quote so the code can sit inside a '...' literal: O'Neil becomes O''Neil.
QString quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

// The n-th (1-based) blank-separated word of the n-th comma-separated part.
QString versionWord(const QString &version, int part) {
  // For version "V 5.2, Build 17", part 1 gives "5.2" and part 2 gives "17": the second
  // blank-separated word of the trimmed comma part.
  return getToken(getToken(version, QStringLiteral(","), part).trimmed(), QStringLiteral(" "), 2);
}

}  // namespace

bool initDBSessionGlobals(TnmqCustomConnection *connection) {
  if (!connection || !connection->Connected()) return false;
  // An answer of 0 from the script runner counts as success.
  return ExecSqlScriptEx(connection, initGlobalsStatement(connection->IsMSSQL())) == 0;
}

bool setDBObjCode(TnmqCustomConnection *connection, const QString &code) {
  // The stored code is compared before the connection is checked, so repeating the same code needs
  // neither a connection nor a round trip.
  if (gloParamStr(QStringLiteral("GloDB_ObjCode")) == code) return true;
  if (!connection || !connection->Connected()) return false;
  if (!execSqlCommit(connection, objCodeStatement(connection->IsMSSQL()), {code})) return false;
  // GloDB_ObjCode is set only after the committed call succeeded, so a failed call keeps the old
  // value and the next call with that code tries again.
  nmqContext()->SetGloParamStr(QStringLiteral("GloDB_ObjCode"), code);
  return true;
}

bool setDBHistTrigger(TnmqCustomConnection *connection, bool enabled) {
  if (!connection || !connection->Connected()) return false;
  return ExecSqlScriptEx(connection, histTriggerStatement(connection->IsMSSQL(), enabled)) == 0;
}

QString initGlobalsStatement(bool msSql) {
  // The ::GloMandantSID:: and ::GloUserSID:: tokens stay in the text for the script runner to
  // expand; Oracle gets the same call as an anonymous block.
  if (msSql) return QStringLiteral("EXEC dbo.init_globalvars ::GloMandantSID::, ::GloUserSID::;");
  return QStringLiteral("BEGIN") + kCrLf + QStringLiteral("  nmq_sys.init_globalvars(::GloMandantSID::, ::GloUserSID::);") +
         kCrLf + QStringLiteral("END;");
}

QString objCodeStatement(bool msSql) {
  if (msSql) return QStringLiteral("EXEC dbo.set_objcode :code");
  return QStringLiteral("BEGIN") + kCrLf + QStringLiteral("  Nmq_sys.set_objcode( :code );") + kCrLf +
         QStringLiteral("END;");
}

QString histTriggerStatement(bool msSql, bool enabled) {
  const QString flag = enabled ? QStringLiteral("1") : QStringLiteral("0");
  if (msSql) return QStringLiteral("EXEC dbo. set_EnabledHistTrigger ") + flag;
  return QStringLiteral("BEGIN") + kCrLf + QStringLiteral("  Nmq_sys. set_EnabledHistTrigger( ") + flag +
         QStringLiteral(" );") + kCrLf + QStringLiteral("END;");
}

QString roleObjectStatement(const QString &code) {
  // The active role stays a token to be expanded later, while the code is put in as a quoted
  // literal; only rows not marked deleted in both tables count.
  return QStringLiteral("select S5200.SID") + kCrLf + QStringLiteral("FROM") + kCrLf + QStringLiteral("  KVD_S5200 S5200") +
         kCrLf + QStringLiteral(" ,KVD_S5201 S5201") + kCrLf + QStringLiteral("WHERE") + kCrLf +
         QStringLiteral("      S5200.SID = S5201.S5200_SID") + kCrLf +
         QStringLiteral("  AND S5201.S52_SID = ::GloUserActiveRole::") + kCrLf + QStringLiteral("  AND S5200.CODE = '") +
         quoted(code) + QLatin1Char('\'') + kCrLf + QStringLiteral("  AND S5201.DELETED = 0") + kCrLf +
         QStringLiteral("  AND S5200.DELETED = 0");
}

void getRoleObjectSID(TnmqCustomConnection *, const QString &code, QString &sid) {
  // Preset so that every path, including one without a remote dataset, answers "-1" unless a SID
  // is found.
  sid = QStringLiteral("-1");
  std::unique_ptr<TMacroDataset> dataset = macroServices().CreateRemoteDataset();
  if (!dataset) return;
  // A request answering 0 with at least one row means the role grants the object; an error or an
  // empty result falls back to the table cache.
  if (dataset->data_request(roleObjectStatement(code), QString(), QStringLiteral("Objekt SID holen")) == 0 &&
      !dataset->Eof()) {
    sid = dataset->asString(QStringLiteral("SID"));
  } else {
    sid = macroServices().CacheLookup(QStringLiteral("KVD_VS5200_STD"), QString(), code, QStringLiteral("code"),
                                      QStringLiteral("sid"), QStringLiteral(";"));
  }
  // A blank SID from the cache also becomes "-1".
  if (sid.trimmed().isEmpty()) sid = QStringLiteral("-1");
}

QString getUserDisplayName() {
  QString stars;
  // Checked from the highest right down and the first match wins: with GloIsSuperAdmin and
  // GloIsAdmin both on the answer ends in "**".
  if (gloParamBool(QStringLiteral("GloIsKAVORAdmin"), false))
    stars = QStringLiteral("***");
  else if (gloParamBool(QStringLiteral("GloIsSuperAdmin"), false))
    stars = QStringLiteral("**");
  else if (gloParamBool(QStringLiteral("GloIsAdmin"), false))
    stars = QStringLiteral("*");
  // The blank is always added, so a plain user's name ends in a trailing blank.
  return gloParamStr(QStringLiteral("GloUser")) + QLatin1Char(' ') + stars;
}

QString getVersionInfoText() {
  const QString version = gloParamStr(QStringLiteral("GloVersion"));
  return QStringLiteral("Version : ") + versionWord(version, 1) + kCrLf + QStringLiteral("Stand   : ") +
         versionWord(version, 2) + kCrLf + QStringLiteral("Datei   : ") + fileDateText(QString()) + kCrLf +
         QStringLiteral("Dateiversion: ") + fileVersionText(QString());
}

bool gloCacheClearAll() {
  try {
    // A missing cache manager counts as success; only an Exception is caught and reported.
    if (TnmqCacheControl *cache = CacheMan()) cache->ClearAll();
    return true;
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("gloCacheClearAll()"));
    return false;
  }
}
