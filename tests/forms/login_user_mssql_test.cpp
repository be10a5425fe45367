// The application login on MS SQL Server, through the recording driver: the
// server's version is asked with its own query and its answer becomes the
// database version of the login.
#include <gtest/gtest.h>

#include "forms/login_user.h"
#include "foundation/context_values.h"
#include "foundation/md5_hex.h"
#include "tests/box_texts.h"
#include "tests/data/sql_server_fixture.h"

namespace {

// Wraps a UTF-8 literal as a text DbValue, which keeps the scripted answer rows below short.
DbValue text(const char *value) { return DbValue(QString::fromUtf8(value)); }

// The recording driver answers each statement whose text matches a registered pattern. LoginUser
// must send the ProductVersion query and store the answer as GloDBVersion, with the part before
// the first dot as GloDBVersionMain ("15.0.2000.5" gives "15").
TEST_F(SqlServerTest, LoginUserReadsTheServersVersion) {
  const QStringList user{QStringLiteral("sid"),     QStringLiteral("s50_sid0"),   QStringLiteral("s52_sid"),
                         QStringLiteral("passwort"), QStringLiteral("d0102_id"),  QStringLiteral("code"),
                         QStringLiteral("bez"),      QStringLiteral("begin_date"), QStringLiteral("end_date"),
                         QStringLiteral("params")};
  // The user row's password column holds the digest of "geheim", so the login below with "geheim"
  // passes the password check.
  const DbValue digest(Md5HexUpperTrim(QStringLiteral("geheim")));
  db->addAnswer(QStringLiteral("ServerProperty"),
                DbScriptAnswer::withRows({QStringLiteral("version")}, {{text("15.0.2000.5")}}));
  // The client, then the system client (GetS50SID), then the system user.
  db->addAnswer(QStringLiteral("GetS50SID"),
                DbScriptAnswer::withRows({QStringLiteral("sid")}, {{DbValue(qint64(3))}}));
  // A second answer for the same GetS50SID pattern. Following the order in the comment above, the
  // first answer gives the client sid 3 and this one gives the system client sid 1.
  db->addAnswer(QStringLiteral("GetS50SID"),
                DbScriptAnswer::withRows({QStringLiteral("sid")}, {{DbValue(qint64(1))}}));
  // The system user lookup. Its sid 100 becomes the system user of the login.
  db->addAnswer(QStringLiteral("select sid\\s+from kvd_s50"),
                DbScriptAnswer::withRows({QStringLiteral("sid")}, {{DbValue(qint64(100))}}));
  // The user row, in the column order of the user list: sid 105, group 10, role 0, then the stored
  // digest, with code and name "CHEF" and "Chef".
  db->addAnswer(QStringLiteral("s50_sid0\\s+,s52_sid"),
                DbScriptAnswer::withRows(user, {{DbValue(qint64(105)), DbValue(qint64(10)), DbValue(qint64(0)), digest,
                                                 DbValue(), text("CHEF"), text("Chef"), DbValue(), DbValue(), DbValue()}}));

  QString alias, clientSid, userSid, roleSid;
  // If the login is refused, the message prints every recorded statement and every shown box, so
  // an unanswered pattern shows up in the output.
  ASSERT_TRUE(LoginUser(mssql.get(), QStringLiteral("chef"), QStringLiteral("geheim"), QString(),
                        QStringLiteral("MUSTER"), alias, clientSid, userSid, roleSid, false))
      << db->statements().join(QLatin1Char('\n')).toStdString() << boxTexts(ui.ui()).join('\n').toStdString();
  EXPECT_EQ(userSid, QStringLiteral("105"));

  QStringList sent;
  // Trimmed, because the exact comparison below must ignore whitespace around the generated SQL.
  for (const QString &statement : db->statements()) sent << statement.trimmed();
  EXPECT_TRUE(sent.contains(QStringLiteral("SELECT CAST(ServerProperty('ProductVersion') AS VARCHAR(10)) version")))
      << sent.join(QLatin1Char('\n')).toStdString();
  // No statement may read the Oracle NLS parameters or touch the recycle bin, in any letter case,
  // because these do not exist on SQL Server.
  for (const QString &statement : sent) {
    EXPECT_FALSE(statement.contains(QLatin1String("NLS_DATABASE_PARAMETERS"))) << statement.toStdString();
    EXPECT_FALSE(statement.contains(QLatin1String("recyclebin"), Qt::CaseInsensitive)) << statement.toStdString();
  }
  EXPECT_EQ(gloParamStr(QStringLiteral("GloDBVersion")), QStringLiteral("15.0.2000.5"));
  EXPECT_EQ(gloParamStr(QStringLiteral("GloDBVersionMain")), QStringLiteral("15"));
}

}  // namespace
