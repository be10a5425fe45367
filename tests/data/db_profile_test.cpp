// The database profile on KVD_S50 of the embedded engine: the blob it
// saves and loads, what it never saves, its misuse texts, and the
// application context's profiles once the factory is installed.
#include <QFile>

#include "connection_test_fixture.h"
#include "data/db_profile.h"
#include "data/ora_session.h"
#include "foundation/internal_warning.h"
#include "foundation/nmq_exceptions.h"

#include "../foundation/profile_golden.h"

namespace {

// Installs itself as the warning sink for its lifetime and restores the previous sink on
// destruction, so nested instances must end in reverse order.
class WarningLines : public TInternalWarningSink {
 public:
  WarningLines() : previous_(setInternalWarningSink(this)) {}
  ~WarningLines() override { setInternalWarningSink(previous_); }
  void InternalWarning(const QString &line, bool) override { lines << line.trimmed(); }
  QStringList lines;

 private:
  TInternalWarningSink *previous_;
};

// Every test starts with a KVD_S50 holding one row, SID 17, whose blob columns are NULL.
class DBProfileTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    conn = newConnection(QStringLiteral(":memory:"));
    ASSERT_EQ(conn->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
    ASSERT_EQ(conn->exec_sql(QStringLiteral(
                  "create table KVD_S50 (SID number(10) primary key, ID varchar2(32), DELETED number(5) default 0, "
                  "PROFILEVERSION date, PROFILEDATA blob, PARAMVERSION date, PARAMDATA blob, UPD_USER varchar2(40), "
                  "UPD_DATE date)")),
              QString());
    ASSERT_EQ(conn->exec_sql(QStringLiteral("insert into KVD_S50 (SID, ID) values (17, 'U17')")), QString());
  }
  // Inserts a new row with ID "U" plus the SID and puts the blob into the named column. The column
  // name is pasted into the SQL, so only literal names are passed.
  void putBlob(int sid, const char *column, const QByteArray &blob) {
    auto st = conn->Session()->Connection().prepare(QStringLiteral("insert into KVD_S50 (SID, ID, ") +
                                                    QLatin1String(column) + QStringLiteral(") values (?, ?, ?)"));
    ASSERT_TRUE(st && st->bindValue(0, DbValue(sid)) && st->bindValue(1, DbValue(QStringLiteral("U") + QString::number(sid))) &&
                st->bindValue(2, DbValue(blob)) && st->execute());
  }
  DbValue column(int sid, const char *name) {
    auto st = conn->Session()->Connection().prepare(QStringLiteral("select ") + QLatin1String(name) +
                                                    QStringLiteral(" from KVD_S50 where SID = ") +
                                                    QString::number(sid));
    // The marker value lets a missing row be told apart from a NULL column.
    if (!st || !st->execute() || !st->next()) return DbValue(QStringLiteral("<no row>"));
    return st->value(0);
  }
  // Builds a closed profile bound to the fixture's connection and the given user SID.
  std::unique_ptr<TnmqDBProfile> profile(int sid) {
    auto p = std::make_unique<TnmqDBProfile>();
    p->setObjectName(QStringLiteral("Einstellungen"));
    p->SetConnection(conn.get());
    p->SetUserSID(sid);
    return p;
  }

  std::unique_ptr<TnmqODACConnection> conn;
};

// Opening over a NULL PROFILEDATA gives no entries. Close(false) writes the blob and the version,
// and VersionValue then matches the stored version.
TEST_F(DBProfileTest, SavesTheBlobAndLoadsItBack) {
  auto p = profile(17);
  EXPECT_TRUE(p->Open());
  EXPECT_EQ(p->Entries().Count(), 0);  // PROFILEDATA is NULL
  p->WriteBool(QStringLiteral("Grid"), QStringLiteral("Width"), QString(), true);
  p->Close(false);
  EXPECT_EQ(column(17, "PROFILEDATA").toBytes(), goldenProfileBlob("bool_true.bin"));
  EXPECT_EQ(column(17, "PROFILEVERSION").toText(), QStringLiteral("2024-03-07 14:05:09"));
  EXPECT_DOUBLE_EQ(p->VersionValue(), EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0));

  putBlob(18, "PROFILEDATA", goldenProfileBlob("mixed.bin"));
  auto q = profile(18);
  q->Open();
  EXPECT_EQ(q->ReadString(QStringLiteral("Maske"), QStringLiteral("Filter"), QStringLiteral("a;b"), {}),
            QStringLiteral("Größe"));
  q->WriteInteger(QStringLiteral("Grid"), QStringLiteral("Height"), QString(), 7);
  q->Close(false);
  QByteArray expected = goldenProfileBlob("mixed.bin");
  // The expected blob is the golden one with the first match of the old four bytes swapped for the
  // bytes of the written 7.
  expected.replace(QByteArray("\xfe\xff\xff\xff", 4), QByteArray("\x07\x00\x00\x00", 4));
  EXPECT_EQ(column(18, "PROFILEDATA").toBytes(), expected);  // 0x00 bytes stored whole
}

// Close(true) saves nothing but keeps the entries in memory. User -1 saves nothing and warns about
// nothing. A user with no row warns once and no row is created.
TEST_F(DBProfileTest, DiscardUserMinusOneAndMissingRowSaveNothing) {
  WarningLines warnings;
  auto p = profile(17);
  p->Open();
  p->WriteBool(QStringLiteral("S"), QStringLiteral("I"), QString(), true);
  p->Close(true);
  EXPECT_TRUE(column(17, "PROFILEDATA").isNull());
  EXPECT_TRUE(p->EntryExists(QStringLiteral("S"), QStringLiteral("I"), QString()));

  auto none = profile(-1);
  EXPECT_TRUE(none->Open());
  none->WriteBool(QStringLiteral("S"), QStringLiteral("I"), QString(), true);
  none->Close(false);
  EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join('|').toStdString();

  auto missing = profile(99);
  missing->Open();
  missing->WriteBool(QStringLiteral("S"), QStringLiteral("I"), QString(), true);
  missing->Close(false);
  EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("Kritischer Fehler: Benutzer für Profil nicht gefunden.")});
  EXPECT_EQ(column(99, "SID").toText(), QStringLiteral("<no row>"));
}

// Open without a connection raises. While open, the four setters below raise a text naming the
// property, while SetMaster and SetOverrideMaster are allowed.
TEST_F(DBProfileTest, MisuseRaisesItsTexts) {
  TnmqDBProfile p;
  try {
    p.Open();
    FAIL() << "no exception";
  } catch (const EnmqException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Fehlender Datenprovider"));
  }
  EXPECT_FALSE(p.Active());
  auto open = profile(17);
  open->Open();
  const std::pair<const char *, std::function<void()>> setters[] = {
      {"UserSID", [&] { open->SetUserSID(1); }},
      {"Connection", [&] { open->SetConnection(nullptr); }},
      {"DataField", [&] { open->SetDataField(QStringLiteral("X")); }},
      {"VersionField", [&] { open->SetVersionField(QStringLiteral("X")); }},
  };
  for (const auto &[name, set] : setters) {
    try {
      set();
      ADD_FAILURE() << name;
    } catch (const EnmqException &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Eigenschaft %1 kann nicht geändert werden, wenn Profil geöffnet ist.")
                                 .arg(QLatin1String(name)));
    }
  }
  open->SetMaster(nullptr);  // allowed while open
  open->SetOverrideMaster(true);
  conn.reset();  // the profile lets go of a destroyed connection
  EXPECT_EQ(open->Connection(), nullptr);
  open->Close(true);
}

// After installDBProfiles the context opens database profiles. The value read for user 17 comes
// from the row put at 338001, and the written parameter is saved only into PARAMDATA.
TEST_F(DBProfileTest, ContextProfilesOpenForTheUserOverTheTemplateUser) {
  putBlob(338001, "PROFILEDATA", goldenProfileBlob("mixed.bin"));
  installDBProfiles();
  {
    TnmqContextStorer context;
    context.SetConnection(conn.get());
    context.OpenUserProfiles(17, 17);
    Variant v;
    context.GetSetting(QStringLiteral("Maske"), QStringLiteral("Filter"), v, Variant(QString()),
                       QStringLiteral("a;b"));
    EXPECT_EQ(v.ToString(), QStringLiteral("Größe"));  // the template user's value shows through
    context.SetParam(QStringLiteral("Main"), QStringLiteral("Params"), Variant(QStringLiteral("x")),
                     QStringLiteral("Modus"));
    context.CloseProfiles(false);
  }
  // Clearing the factory keeps later tests from getting database profiles.
  setContextProfileFactory({});
  // The expected bytes contain zeros, so the array is built with an explicit length of 32.
  EXPECT_EQ(column(17, "PARAMDATA").toBytes(),
            QByteArray("\x11\x00\x00\x00Main;Params;Modus\x06\x02\x00\x00\x00x\x00" "\x00\x00\x00\x00", 32));
  EXPECT_TRUE(column(17, "PROFILEDATA").isNull());  // settings are never saved by the context
}

}  // namespace
