// LoginUser and the kvd_s50 routines on the embedded engine: the outcomes of
// the checks with their texts, the parameters of a successful login, the
// admin levels, bound names, and that a failed login changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include "controls/button_edit.h"
#include "controls/db_grid.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "data/datasource.h"
#include "data/match_control.h"
#include "data/temp_datasource.h"
#include "forms/login_dialogs.h"
#include "forms/login_user.h"
#include "forms/match_dialog.h"
#include "foundation/context_values.h"
#include "foundation/md5_hex.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/warning_lines.h"

namespace {

// The password digest as the login stores and compares it. The schema's placeholders are replaced
// with these digests.
QString digest(const char *password) { return Md5HexUpperTrim(QString::fromUtf8(password)); }

// Each test gets an embedded in-memory database with the kvd_s50 tables and their related tables
// filled. The login outputs are fixture members, so each test can read them after login().
class LoginUserTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // The SQL log on, so the test of secrets reads what a log would hold.
    c = newConnection(QStringLiteral(":memory:"), "ProtUse=1\r\nProt2File=1\r\nshowDatarequestSql=1\r\n");
    // true and false select how the connection opens. The ASSERT stops SetUp when the connection
    // fails to open.
    ASSERT_TRUE(c->openConnection(true, false));
    // kvd_s50 holds clients (skz 1), groups (skz 2) and users (skz 3) in one table. A user's
    // s50_sid00 names its client and s50_sid0 names its group. For example, ADMIN belongs to
    // client 1 (SYSTEM) and group 10, and CHEF belongs to MUSTER (3) and group 10. kvd_s5001 links
    // users to the roles in kvd_s52. The deleted flags on role 52 and on the link to 53 keep those
    // two roles out.
    QString schema = QStringLiteral(
        "create table kvd_s50 (id integer primary key, sid integer, code varchar(40), bez varchar(80), skz integer, "
        "deleted integer default 0, s50_sid00 integer, s50_sid0 integer, s52_sid integer, passwort varchar(32), "
        "d0102_id varchar(20), begin_date date, end_date date, params varchar(200), d0101_id varchar(20), "
        "fb varchar(20) default '%');\n"
        "create table kvd_d0101 (id varchar(20), skz integer, glo_a24_sid integer, kom_tel varchar(20), "
        "kom_fax varchar(20), kom_mobil varchar(20), kom_email varchar(40), kom_internet varchar(40), kom_sonst varchar(20));\n"
        "create table glo_a24 (sid integer, iso varchar(3), bez varchar(40), deleted integer default 0);\n"
        "create table kvd_d010200 (id varchar(20), d0101_id varchar(20), d0102_id varchar(20), code varchar(20), "
        "kuerzel varchar(5), kom_tel varchar(20), kom_fax varchar(20), kom_mobil varchar(20), kom_email varchar(40), "
        "kom_internet varchar(40), kom_sonst varchar(20));\n"
        "create table kvd_d0102 (id varchar(20), bez varchar(40));\n"
        "create table kvd_s52 (sid integer, bez varchar(40), deleted integer default 0);\n"
        "create table kvd_s5001 (s50_sid integer, s52_sid integer, deleted integer default 0);\n"
        // Clients, groups, users.
        "insert into kvd_s50 (id, sid, code, bez, skz, d0101_id, params) values (1, 1, 'SYSTEM', 'System', 1, 'D1', 'sys');\n"
        "insert into kvd_s50 (id, sid, code, bez, skz, d0101_id) values (2, 2, 'kavor-Nord', 'Nord', 1, 'D2');\n"
        "insert into kvd_s50 (id, sid, code, bez, skz, d0101_id, params) values (3, 3, 'MUSTER', 'Muster AG', 1, 'D3', 'm=1');\n"
        "insert into kvd_s50 (id, sid, code, bez, skz) values (4, 4, 'MUELLER', 'Müller KG', 1);\n"
        "insert into kvd_s50 (id, sid, code, skz) values (10, 10, 'system', 2);\n"
        "insert into kvd_s50 (id, sid, code, skz) values (11, 11, 'Nutzer', 2);\n"
        "insert into kvd_s50 (id, sid, code, bez, skz, s50_sid00, s50_sid0, passwort) values "
        "(100, 100, 'ADMIN', 'Admin', 3, 1, 10, '%ADMIN1%');\n"
        "insert into kvd_s50 (id, sid, code, bez, skz, s50_sid00, s50_sid0, s52_sid, passwort, d0102_id, params) values "
        "(101, 101, 'O''NEIL', 'Otto Neil', 3, 3, 11, 50, '%geheim%', 'U1', 'p=2');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort, end_date) values "
        "(102, 102, 'ALT', 3, 3, 11, '%GEHEIM%', '2024-03-06');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort, begin_date) values "
        "(103, 103, 'NEU', 3, 3, 11, '%GEHEIM%', '2024-03-08');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort, begin_date, end_date) values "
        "(104, 104, 'FRUEH', 3, 3, 11, '%GEHEIM%', '1999-12-31', '1999-01-01');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort) values "
        "(105, 105, 'CHEF', 3, 3, 10, '%GEHEIM%');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort) values "
        "(106, 106, 'KADMIN', 3, 2, 11, '%GEHEIM%');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort) values "
        "(107, 107, 'SYS', 3, 1, 10, '%GEHEIM%');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort) values (108, 108, 'LEER', 3, 3, 11, '');\n"
        "insert into kvd_s50 (id, sid, code, skz, s50_sid00, s50_sid0, passwort, deleted) values "
        "(109, 109, 'WEG', 3, 3, 11, '%GEHEIM%', 1);\n"
        "insert into kvd_d0101 values ('D3', 7, 5, '030 1', '030 2', '0170', 'info@muster.de', 'muster.de', 'x');\n"
        "insert into glo_a24 (sid, iso, bez) values (5, 'AT', 'Österreich');\n"
        "insert into kvd_d010200 values ('E1', 'D3', 'U1', 'VK', 'V', '0815', null, null, null, null, null);\n"
        "insert into kvd_d0102 values ('U1', 'Verkauf');\n"
        "insert into kvd_s52 values (50, 'Zeta', 0);\n"
        "insert into kvd_s52 values (51, 'Alpha', 0);\n"
        "insert into kvd_s52 values (52, 'Mitte', 1);\n"
        "insert into kvd_s52 values (53, 'Beta', 0);\n"
        "insert into kvd_s5001 values (101, 50, 0);\n"
        "insert into kvd_s5001 values (101, 51, 0);\n"
        "insert into kvd_s5001 values (101, 52, 0);\n"
        "insert into kvd_s5001 values (101, 53, 1);\n");
    // Most digests are stored in upper case, but O'NEIL's is stored in lower case. This checks
    // that the password comparison ignores the case of the stored digest.
    schema.replace(QStringLiteral("%ADMIN1%"), digest("admin1"))
        .replace(QStringLiteral("%GEHEIM%"), digest("geheim"))
        .replace(QStringLiteral("%geheim%"), digest("geheim").toLower());  // stored in either case
    // exec_script answers an empty text on success. Comparing it as std::string prints the
    // engine's error if the script fails.
    ASSERT_EQ(c->exec_script(schema).toStdString(), "");
  }

  // Resets the outputs before every login. clientSid and userSid start as "7", so a refusal that
  // left them untouched would fail the empty-sid checks.
  bool login(const QString &client, const QString &user, const QString &password) {
    alias.clear();
    clientSid = QStringLiteral("7");
    userSid = QStringLiteral("7");
    roleSid.clear();
    return LoginUser(c.get(), user, password, QString(), client, alias, clientSid, userSid, roleSid, false);
  }
  // Reads a global login parameter by name, as the tests expect LoginUser to leave it.
  QString glo(const char *name) const { return gloParamStr(QLatin1String(name)); }
  QStringList boxes() { return ::boxTexts(ui.ui()); }

  // Owned by the fixture and opened in SetUp. Every login and every kvd_s50 routine in these tests
  // runs on this connection.
  std::unique_ptr<TnmqODACConnection> c;
  QString alias, clientSid, userSid, roleSid;
};

// Each case starts with an empty box record and GloError preset to "vorher", then checks the
// result, the one box, GloError and the cleared sids.
TEST_F(LoginUserTest, EachCheckRefusesWithItsText) {
  // Unknown, deleted and foreign users all get the same box, and only GloError tells them apart.
  // FRUEH passes in spite of its dates. Client, user name and password match without regard to
  // case, and the password is matched after trimming (" Geheim "). A quote or ';' in the name
  // matches no row.
  const struct {
    const char *client, *user, *password;
    bool ok;
    const char *box;    // the one box shown, empty for none
    const char *error;  // GloError after a refusal
  } cases[] = {
      {"NIX", "ADMIN", "admin1", false, "Der Mandant 'NIX' wurde nicht gefunden.", "vorher"},
      {"MUSTER", "WER", "geheim", false, "Die Anmeldeinformationen sind nicht gültig.",
       "Der Anmeldename \"WER\" wurde nicht gefunden."},
      {"MUSTER", "WEG", "geheim", false, "Die Anmeldeinformationen sind nicht gültig.",
       "Der Anmeldename \"WEG\" wurde nicht gefunden."},
      {"MUSTER", "ADMIN", "admin1", false, "Die Anmeldeinformationen sind nicht gültig.",
       "Der Anmeldename \"ADMIN\" wurde nicht gefunden."},  // another client's user
      {"MUSTER", "ALT", "geheim", false, "Die Gültigkeit des Anmeldenamen \"ALT\" ist abgelaufen.",
       "Die Gültigkeit des Anmeldenamen \"ALT\" ist abgelaufen."},
      {"MUSTER", "NEU", "geheim", false, "Die Gültigkeit des Anmeldenamen \"NEU\" ist abgelaufen.",
       "Die Gültigkeit des Anmeldenamen \"NEU\" ist abgelaufen."},
      {"MUSTER", "FRUEH", "geheim", true, "", ""},
      {"MUSTER", "CHEF", "falsch", false, "Die Anmeldeinformationen sind nicht gültig.", "Das Passwort ist falsch."},
      {"MUSTER", "LEER", "", false, "Die Anmeldeinformationen sind nicht gültig.", "Das Passwort ist falsch."},
      {"muster", "o'neil", " Geheim ", true, "", ""},
      {"MUSTER", "O'NEIL;X", "geheim", false, "Die Anmeldeinformationen sind nicht gültig.",
       "Der Anmeldename \"O'NEIL;X\" wurde nicht gefunden."},
      {"MUSTER", "X' or '1'='1", "", false, "Die Anmeldeinformationen sind nicht gültig.",
       "Der Anmeldename \"X' or '1'='1\" wurde nicht gefunden."},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.user);
    ui->clear();
    // The preset shows which checks write GloError. The unknown client leaves "vorher" in place,
    // while every later refusal replaces it with its reason.
    setGloParamStr(QStringLiteral("GloError"), QStringLiteral("vorher"));
    EXPECT_EQ(login(QString::fromUtf8(t.client), QString::fromUtf8(t.user), QString::fromUtf8(t.password)), t.ok);
    // An empty box text in the table means that no box may be shown at all.
    EXPECT_EQ(boxes(), *t.box ? QStringList{QString::fromUtf8(t.box)} : QStringList());
    if (!t.ok) {
      EXPECT_EQ(glo("GloError"), QString::fromUtf8(t.error));
    }
    // A refusal must empty both sids, even though login() preset them to "7".
    if (!t.ok) {
      EXPECT_EQ(userSid, QString());
      EXPECT_EQ(clientSid, QString());
    }
  }
}

// O'NEIL of MUSTER has every related row filled, so one successful login exercises each lookup
// that fills a global parameter.
TEST_F(LoginUserTest, ASuccessfulLoginFillsTheUsersParameters) {
  ASSERT_TRUE(login(QStringLiteral("MUSTER"), QStringLiteral("O'NEIL"), QStringLiteral("geheim")));
  EXPECT_EQ(userSid, QStringLiteral("101"));
  EXPECT_EQ(clientSid, QStringLiteral("3"));
  // The role is the user's own s52_sid.
  EXPECT_EQ(roleSid, QStringLiteral("50"));
  // The alias is the connection's database name, here the in-memory one.
  EXPECT_EQ(alias, QStringLiteral(":memory:"));
  const struct {
    const char *name, *value;
  } expected[] = {
      {"GloUserSID", "101"},           {"GloMandantSID", "3"},         {"GloGroupSID", "11"},
      {"GloUser", "O'NEIL"},           {"GloUserName", "Otto Neil"},   {"GloUserCaption", "O'NEIL (Otto Neil)"},
      {"GloUserParams", "p=2"},        {"GloMandantParams", "m=1"},    {"GloS52_SID", "50"},
      {"GloUserRoles", "51,50"},       {"GloSystemMandantSID", "1"},   {"GloSystemUserSID", "100"},
      {"GloMD_D0101_ID", "D3"},        {"GloMD_D0101_SKZ", "7"},       {"GloStaat", "AT"},
      {"GloStaat_Bez", "Österreich"},  {"GloD0102_ID", "U1"},          {"GloD010200_ID", "E1"},
      {"GloD010200_CODE", "VK"},       {"GloD010200_KZ", "V"},         {"sGloUserName", "Verkauf"},
      {"GloKom_Telefon", "0815"},      {"GloKom_Telefax", "030 2"},    {"GloKom_EMail", "info@muster.de"},
      {"GloEMailTo", "info@muster.de"}, {"GloDBVersion", "11.2.0.4.0"}, {"GloDBVersionMain", "11"},
  };
  // The user roles are "51,50": Alpha before Zeta, with the deleted role 52 and the deleted link
  // to 53 left out. The fax comes from kvd_d0101 because the unit row kvd_d010200 holds null
  // there, while the phone comes from the unit row. On failure the parameter's name is printed.
  for (const auto &e : expected) EXPECT_EQ(glo(e.name), QString::fromUtf8(e.value)) << e.name;
  // The second argument is the opposite of the expected value, so a missing GloIsAdmin cannot pass
  // as false.
  EXPECT_FALSE(gloParamBool(QStringLiteral("GloIsAdmin"), true));
  EXPECT_TRUE(boxes().isEmpty());
}

// CHEF is in group 10 ('system'), so he gets the system and admin levels. SYS is in client SYSTEM
// (sid 1), which also makes him super admin. KADMIN's client is 'kavor-Nord', typed here in upper
// case, which gives only the KAVOR admin level.
TEST_F(LoginUserTest, TheGroupAndTheClientGiveTheAdminLevels) {
  const struct {
    const char *client, *user;
    bool system, super, kavor;
  } cases[] = {
      {"MUSTER", "CHEF", true, false, false},
      {"SYSTEM", "SYS", true, true, false},
      {"KAVOR-NORD", "KADMIN", false, false, true},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.user);
    ASSERT_TRUE(login(QString::fromUtf8(t.client), QString::fromUtf8(t.user), QStringLiteral("geheim")));
    // Each read passes the negation of the expected value as its second argument, so a parameter
    // that was never set fails the check.
    EXPECT_EQ(gloParamBool(QStringLiteral("GloIsSystem"), !t.system), t.system);
    EXPECT_EQ(gloParamBool(QStringLiteral("GloIsAdmin"), !t.system), t.system);
    EXPECT_EQ(gloParamBool(QStringLiteral("GloIsSuperAdmin"), !t.super), t.super);
    EXPECT_EQ(gloParamBool(QStringLiteral("GloIsSuperAdmin0"), !t.super), t.super);
    EXPECT_EQ(gloParamBool(QStringLiteral("GloIsKAVORAdmin"), !t.kavor), t.kavor);
    // None of these users has a kvd_s5001 link, so the roles list is "0".
    EXPECT_EQ(glo("GloUserRoles"), QStringLiteral("0"));
    EXPECT_EQ(glo("GloUserName"), QString::fromUtf8(t.user));  // no bez: the code
  }
}

TEST_F(LoginUserTest, AMissingSystemUserStopsTheLogin) {
  // Deleting ADMIN (sid 100), the system user, makes the system user lookup fail after the user's
  // own checks have passed.
  ASSERT_EQ(c->exec_sql(QStringLiteral("update kvd_s50 set deleted = 1 where sid = 100")), QString());
  EXPECT_FALSE(login(QStringLiteral("MUSTER"), QStringLiteral("CHEF"), QStringLiteral("geheim")));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral(
                         "Der Benutzer 'Super-Admin' wurde nicht gefunden. Das System kann nicht gestartet "
                         "werden.Benachrichtigen Sie bitte Ihren System-Administrator.")});
}

// A successful SYS login first sets every parameter. Two refused logins afterwards, one with a
// wrong password and one for an expired user, must leave all parameters as they were, except
// GloError and GloLastSQL.
TEST_F(LoginUserTest, AFailedLoginLeavesEveryGlobalParameterAsItWas) {
  ASSERT_TRUE(login(QStringLiteral("SYSTEM"), QStringLiteral("SYS"), QStringLiteral("geheim")));
  // Snapshots the name and value of each stored parameter in the storer's order, so the
  // element-wise comparison also notices added or reordered items.
  const auto snapshot = [this] {
    QStringList values;
    const TGloParams &items = storer.ParamStorer().Items();
    for (int i = 0; i < items.Count(); ++i)
      // GloError names the reason; GloLastSQL is the data layer's trace.
      if (items.Items(i)->Name != QLatin1String("GloError") && items.Items(i)->Name != QLatin1String("GloLastSQL"))
        values << items.Items(i)->Name + QLatin1Char('=') + items.Items(i)->Value.ToString();
    return values;
  };
  const QStringList before = snapshot();
  EXPECT_FALSE(login(QStringLiteral("MUSTER"), QStringLiteral("O'NEIL"), QStringLiteral("falsch")));
  EXPECT_FALSE(login(QStringLiteral("MUSTER"), QStringLiteral("ALT"), QStringLiteral("geheim")));
  const QStringList after = snapshot();
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  // The flags and the user sid are still those of SYS.
  EXPECT_TRUE(gloParamBool(QStringLiteral("GloIsSuperAdmin"), false));
  EXPECT_EQ(glo("GloUserSID"), QStringLiteral("107"));
}

// The fixture's log options and the SQL trace write into dir. After a wrong password, a good login
// and a password change, the new log bytes, the boxes and the warnings must hold neither the plain
// passwords nor their digests.
TEST_F(LoginUserTest, NoPasswordOrDigestReachesALogOrABox) {
  // The trailing slash is added because the trace writes into this path.
  setGloParamStr(QStringLiteral("GloTempPath"), dir.path() + QLatin1Char('/'));
  setGloParamStr(QStringLiteral("GloSQLtraceOn"), QStringLiteral("True"));
  WarningLines warnings;
  // The fixture's own inserts hold digests; only what the login adds counts.
  QMap<QString, qint64> logged;
  // Records each file's size before the logins, so only the bytes appended by the logins are
  // searched.
  for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString name = it.next();
    logged[name] = QFileInfo(name).size();
  }
  EXPECT_FALSE(login(QStringLiteral("MUSTER"), QStringLiteral("CHEF"), QStringLiteral("Falsch123")));
  ASSERT_TRUE(login(QStringLiteral("MUSTER"), QStringLiteral("CHEF"), QStringLiteral("geheim")));
  ASSERT_TRUE(StoreNewPassword(c.get(), QStringLiteral("CHEF"), QStringLiteral("Neu456"), QStringLiteral("3")));
  QByteArray everything = (boxes() + warnings.lines).join(QLatin1Char('\n')).toUtf8();
  QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile f(files.next());
    // mid skips the bytes that were already there. A file created by the logins is not in the map,
    // gets 0 and is read whole.
    if (f.open(QIODevice::ReadOnly)) everything += f.readAll().mid(logged.value(f.fileName()));
  }
  // Without logged statements the absence checks below would pass for nothing, so this guards that
  // logging actually happened.
  ASSERT_TRUE(everything.contains("kvd_s50"));  // the statements were logged
  // Each password is checked as typed and in upper case, because the login works with the
  // upper-cased password.
  for (const char *secret : {"FALSCH123", "Falsch123", "GEHEIM", "geheim", "NEU456", "Neu456"})
    EXPECT_FALSE(everything.contains(secret)) << secret;
  for (const char *password : {"Falsch123", "geheim", "Neu456"}) {
    // The text is upper-cased because digests may be stored in either case. On a hit, about 300
    // bytes before it are printed to show where it came from.
    const qsizetype at = everything.toUpper().indexOf(digest(password).toUtf8());
    EXPECT_EQ(at, -1) << password << everything.mid(qMax<qsizetype>(0, at - 300), 400).toStdString();
  }
}

// StoreNewPassword takes the user code, the new password and the client sid.
TEST_F(LoginUserTest, ANewPasswordIsStoredAsItsDigestForTheUserOfTheClient) {
  // " neu " is stored so that "NEU" logs in. The new password is trimmed and compared without
  // regard to case, just like the login password, and the old "geheim" stops working.
  ASSERT_TRUE(StoreNewPassword(c.get(), QStringLiteral("o'neil"), QStringLiteral(" neu "), QStringLiteral("3")));
  EXPECT_TRUE(login(QStringLiteral("MUSTER"), QStringLiteral("O'NEIL"), QStringLiteral("NEU")));
  EXPECT_FALSE(login(QStringLiteral("MUSTER"), QStringLiteral("O'NEIL"), QStringLiteral("geheim")));
  // Another client's user of that name does not exist: nothing saved.
  EXPECT_FALSE(StoreNewPassword(c.get(), QStringLiteral("O'NEIL"), QStringLiteral("x"), QStringLiteral("1")));
  // The record is cleared first, so only the box of the empty client sid is compared.
  ui->clear();
  // An empty client sid is refused with a box, before any lookup.
  EXPECT_FALSE(StoreNewPassword(c.get(), QStringLiteral("O'NEIL"), QStringLiteral("x"), QString()));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("MandantSID ist leer.")});
}

// GetS50SID takes a kind (skz), a code and a client sid, and writes the found sid into its last
// argument. A client ("1") is found by its code alone, while a user ("3") is only found inside the
// given client.
TEST_F(LoginUserTest, GetS50SIDFindsByNameAndKind) {
  TempDatasource ds(c.get());
  // sid starts as "alt", so each call can be seen to overwrite it, with an empty text when nothing
  // is found.
  QString sid = QStringLiteral("alt");
  GetS50SID(c.get(), ds.get(), QStringLiteral("1"), QStringLiteral("muster"), QString(), sid);
  EXPECT_EQ(sid, QStringLiteral("3"));
  GetS50SID(c.get(), ds.get(), QStringLiteral("3"), QStringLiteral("o'neil"), QStringLiteral("3"), sid);
  EXPECT_EQ(sid, QStringLiteral("101"));
  GetS50SID(c.get(), ds.get(), QStringLiteral("3"), QStringLiteral("o'neil"), QStringLiteral("1"), sid);
  EXPECT_EQ(sid, QString());
  // The client sid is bound as a value, so "3 or 1=1" finds nothing and shows no box.
  GetS50SID(c.get(), ds.get(), QStringLiteral("3"), QStringLiteral("CHEF"), QStringLiteral("3 or 1=1"), sid);
  EXPECT_EQ(sid, QString());
  EXPECT_TRUE(boxes().isEmpty());
  // A user lookup without a client sid shows the box instead of searching.
  GetS50SID(c.get(), ds.get(), QStringLiteral("3"), QStringLiteral("CHEF"), QString(), sid);
  EXPECT_EQ(sid, QString());
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("MandantSID ist leer.")});
  QString fields;
  // Reads the ';'-separated fields of the row with sid 101 and joins their values with ';' in the
  // same order.
  LookupS50Field(c.get(), ds.get(), QStringLiteral("101"), QStringLiteral("code;bez"), fields);
  EXPECT_EQ(fields, QStringLiteral("O'NEIL;Otto Neil"));
}

// ChangePassword checks the user name, then the old password, then logs in with it. Only after a
// successful login does it ask for the new password.
TEST_F(LoginUserTest, ThePasswordChangeChecksTheOldPasswordAndStoresTheNew) {
  TfrmLogin form;
  form.SetConnection(c.get());
  // With no user name, then no password, then a wrong one, each call stops with its own box.
  form.ChangePassword();
  form.edUserName->setText(QStringLiteral("CHEF"));
  form.ChangePassword();
  form.edMandant->setText(QStringLiteral("MUSTER"));
  form.edPassword->setText(QStringLiteral("FALSCH"));
  form.ChangePassword();
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("Geben Sie bitte einen Nutzernamen ein"),
                                  QStringLiteral("Geben Sie bitte Ihr bisheriges Passwort ein."),
                                  QStringLiteral("Die Anmeldeinformationen sind nicht gültig.")}));
  // Only the three boxes were recorded, so the refused login opened no new-password dialog.
  EXPECT_EQ(ui->records().size(), 3);  // no new-password dialog after the failed login

  ui->clear();
  form.edPassword->setText(QStringLiteral("GEHEIM"));
  QString caption;
  bool nameEnabled = true;
  // Answers the new-password dialog: it records the title and whether the name edit is enabled,
  // enters the same new password twice and presses OK.
  ui->queueDialog([&](QDialog &d) {
    auto &dialog = static_cast<TfrmLoginNew &>(d);
    caption = dialog.windowTitle();
    nameEnabled = dialog.edName->isEnabled();
    dialog.edPassw1->setText(QStringLiteral("NEU1"));
    dialog.edPassw2->setText(QStringLiteral("NEU1"));
    dialog.btnOk->click();
    return dialog.result();
  });
  form.ChangePassword();
  EXPECT_EQ(caption, QStringLiteral("Neues Passwort"));
  EXPECT_FALSE(nameEnabled);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Das neue Passwort wurde aktiviert.")});
  // After the change, the form's password edit holds the new password, and the globals belong to
  // CHEF of MUSTER.
  EXPECT_EQ(form.edPassword->text(), QStringLiteral("NEU1"));
  EXPECT_EQ(glo("GloUserSID"), QStringLiteral("105"));
  EXPECT_EQ(glo("GloMandantSID"), QStringLiteral("3"));
  // "neu1" in lower case logs in, because the password's case is ignored.
  EXPECT_TRUE(login(QStringLiteral("MUSTER"), QStringLiteral("CHEF"), QStringLiteral("neu1")));
}

TEST_F(LoginUserTest, TheClientEditLooksUpClientsByCode) {
  TfrmLogin form;
  form.SetConnection(c.get());
  TnmqMatchEdit *client = form.edMandant;
  // Sets the text and emits textEdited, so the edit reacts as it does to typing.
  const auto type = [client](const QString &text) {
    client->setText(text);
    emit client->textEdited(text);
  };
  // One client begins so: taken without a dialog.
  type(QStringLiteral("SYS"));
  // Among the clients only SYSTEM begins with "SYS". The group 'system' has skz 2, so it is not a
  // candidate, and no dialog opens.
  client->DoMatch(false);
  EXPECT_EQ(client->Value(), QStringLiteral("SYSTEM"));
  EXPECT_EQ(client->text(), QStringLiteral("SYSTEM"));
  EXPECT_TRUE(ui->records().isEmpty()) << boxes().join('\n').toStdString();

  // Several: the dialog, titled and laid out for clients, answers.
  type(QStringLiteral("M"));
  // "M" matches MUSTER and MUELLER. The queued handler reads the dialog's title and visible
  // captions, locates MUSTER and confirms it.
  QString title;
  QStringList captions;
  ui->queueDialog([&](QDialog &d) {
    title = d.windowTitle();
    TnmqDBGrid *grid = MatchDialog()->gMatch;
    for (int i = 0; i < grid->ColumnCount(); ++i)
      if (grid->Columns(i)->Visible()) captions << grid->Columns(i)->Caption();
    EXPECT_EQ(GetMatchDataSource()->DataSet()->RecordCount(), 2);
    EXPECT_TRUE(GetMatchDataSource()->locate(QStringLiteral("code"), Variant(QStringLiteral("MUSTER"))));
    d.done(mrOk);
    return d.result();
  });
  // Runs the match with the two candidates, so the queued handler answers the dialog.
  client->DoMatch(false);
  EXPECT_EQ(title, QStringLiteral("Mandant auswählen"));
  EXPECT_EQ(captions, QStringList({QStringLiteral("Mandant"), QStringLiteral("Bezeichnung")}));
  EXPECT_EQ(client->text(), QStringLiteral("MUSTER"));

  // The client button searches for the edit's text and always asks.
  client->setText(QStringLiteral("SYS"));
  // Takes the number of candidates the dialog shows, to check that one candidate still opens it.
  int shown = 0;
  ui->queueDialog([&](QDialog &d) {
    shown = GetMatchDataSource()->DataSet()->RecordCount();
    d.done(mrOk);
    return d.result();
  });
  // Searches for the edit's text "SYS" and opens the dialog even though only one client matches.
  form.PickClient();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(client->Value(), QStringLiteral("SYSTEM"));

  // A quote is a letter of the search text, bound like every other.
  ui->clear();
  type(QStringLiteral("MU' OR 'X'='X"));
  // The quoted text is searched for as it stands, so it finds no client. The earlier value SYSTEM
  // stays.
  client->DoMatch(false);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("Es wurden keine Daten gefunden.")});
  EXPECT_EQ(client->Value(), QStringLiteral("SYSTEM"));
}

}  // namespace
