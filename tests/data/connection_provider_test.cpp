// The provider "p0" of the Oracle connection end to end on the embedded
// engine: a request with parameters fills a client dataset, its changes go
// back with the system columns filled, a join saves only the main table,
// and a request whose parameters do not fit fails its open.
#include <QRegularExpression>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/field.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Turns a QString into a std::string so that gtest can print both sides of a failed comparison as
// text.
std::string s(const QString &text) { return text.toStdString(); }

const QString kSchema = QStringLiteral(
    "create table KVD_T02 (id varchar2(32) primary key, name varchar2(40), menge number(5),"
    " ins_user varchar2(20), upd_user varchar2(20), ins_date date, upd_date date);\r\n"
    "insert into KVD_T02 (id, name, menge, ins_user, upd_user) values ('A1', 'alpha', 1, 'X', 'X');\r\n"
    "insert into KVD_T02 (id, name, menge, ins_user, upd_user) values ('B2', 'beta', 2, 'X', 'X');\r\n"
    "create table kvd_g01 (gid varchar2(32) primary key, bez varchar2(40));\r\n"
    "insert into kvd_g01 values ('A1', 'gruppe a');\r\n");

class Provider : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Each test gets a fresh in-memory database. The client dataset is tied to the connection and
    // to its provider p0.
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    ASSERT_EQ(s(c->exec_script(kSchema)), "");
    cds.SetRemoteServer(c.get());
    cds.SetProviderName(QStringLiteral("p0"));
  }

  // What a data request does with the provider: parameters pending, the
  // statement sent, the answer as the command text, then the open.
  void request(const QString &sql, const QList<QPair<QString, QString>> &params) {
    // As in every request in these tests, an empty name and value go first, before the named
    // parameters.
    c->AddRequestParam(QString(), QString());
    for (const auto &[name, value] : params) c->AddRequestParam(name, value);
    // DataRequest answers with the command text, and Open uses that text to fetch the rows.
    cds.SetCommandText(cds.DataRequest(Variant(sql)).ToString());
    cds.Open();
  }

  // One value of a row, read back through the connection.
  QString dbValue(const QString &column, const QString &id) {
    const QString error = c->open_sql(QStringLiteral("select ") + column + QStringLiteral(" as v from KVD_T02 where id = '") +
                                      id + QStringLiteral("'"));
    if (!error.isEmpty() || c->OpenSqlQuery()->IsEmpty()) return QStringLiteral("<none>");
    return c->OpenSqlQuery()->FieldByName(QStringLiteral("V"))->AsString();
  }

  std::unique_ptr<TnmqODACConnection> c;
  TClientDataSet cds;
};

}  // namespace

TEST_F(Provider, FetchAndApplyFillTheSystemColumns) {
  // The login is stored in upper case in the user columns, so meier is written as MEIER.
  c->SetLoginText(QStringLiteral("meier"));
  request(QStringLiteral("select * from KVD_T02 where menge >= :m order by id"), {{QStringLiteral("M"), QStringLiteral("1")}});
  ASSERT_EQ(cds.RecordCount(), 2);
  // The table to update is taken from the FROM clause of the request.
  EXPECT_EQ(s(c->UpdatingTable()), "KVD_T02");

  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), QStringLiteral("A1"), {}));
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("alpha2"));
  cds.Post();
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), QStringLiteral("B2"), {}));
  cds.Delete();
  cds.Append();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("neu"));
  cds.FieldByName(QStringLiteral("MENGE"))->SetAsInteger(3);
  cds.Post();
  // ApplyUpdates returns the number of errors. 0 means the edit, the delete and the insert all
  // reached the table.
  ASSERT_EQ(cds.ApplyUpdates(-1), 0);

  EXPECT_EQ(s(dbValue(QStringLiteral("name"), QStringLiteral("A1"))), "alpha2");
  EXPECT_EQ(s(dbValue(QStringLiteral("upd_user"), QStringLiteral("A1"))), "MEIER");
  EXPECT_EQ(s(dbValue(QStringLiteral("ins_user"), QStringLiteral("A1"))), "X");  // a change is no insert
  EXPECT_EQ(s(dbValue(QStringLiteral("to_char(upd_date, 'dd.mm.yyyy hh24:mi:ss')"), QStringLiteral("A1"))),
            "07.03.2024 14:05:09");
  EXPECT_EQ(s(dbValue(QStringLiteral("id"), QStringLiteral("B2"))), "<none>");

  ASSERT_EQ(s(c->open_sql(QStringLiteral("select * from KVD_T02 where name = 'neu'"))), "");
  TDataSet *inserted = c->OpenSqlQuery();
  ASSERT_EQ(inserted->RecordCount(), 1);
  // The appended row had no ID, so one was filled in as 32 upper-case hex digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                  .match(inserted->FieldByName(QStringLiteral("ID"))->AsString())
                  .hasMatch());
  EXPECT_EQ(s(inserted->FieldByName(QStringLiteral("INS_USER"))->AsString()), "MEIER");
  EXPECT_EQ(s(inserted->FieldByName(QStringLiteral("UPD_USER"))->AsString()), "MEIER");
  // The insert fills the insert user and date as well as the update user.
  EXPECT_EQ(s(inserted->FieldByName(QStringLiteral("INS_DATE"))->AsString()), "07.03.2024 14:05:09");
}

TEST_F(Provider, SystemColumnsFollowTheSwitches) {
  c->SetLoginText(QStringLiteral("meier"));
  // With the update date switched off, a change still writes upd_user but leaves upd_date empty.
  c->Settings()->RecordUpdateDate = false;
  request(QStringLiteral("select * from KVD_T02 where id = :id"), {{QStringLiteral("ID"), QStringLiteral("A1")}});
  ASSERT_EQ(cds.RecordCount(), 1);
  cds.Edit();
  cds.FieldByName(QStringLiteral("MENGE"))->SetAsInteger(9);
  cds.Post();
  ASSERT_EQ(cds.ApplyUpdates(-1), 0);
  EXPECT_EQ(s(dbValue(QStringLiteral("upd_user"), QStringLiteral("A1"))), "MEIER");
  EXPECT_EQ(s(dbValue(QStringLiteral("upd_date"), QStringLiteral("A1"))), "");

  // With the system fields off, the new login is not written. upd_user keeps the earlier user,
  // while menge is still saved.
  c->SetSystemFields(QStringLiteral("0"));
  c->SetLoginText(QStringLiteral("schulz"));
  cds.Edit();
  cds.FieldByName(QStringLiteral("MENGE"))->SetAsInteger(10);
  cds.Post();
  ASSERT_EQ(cds.ApplyUpdates(-1), 0);
  EXPECT_EQ(s(dbValue(QStringLiteral("menge"), QStringLiteral("A1"))), "10");
  EXPECT_EQ(s(dbValue(QStringLiteral("upd_user"), QStringLiteral("A1"))), "MEIER");
}

TEST_F(Provider, JoinSavesOnlyTheMainTable) {
  // Only the columns of the main table KVD_T02 are written. BEZ belongs to kvd_g01, so its edits
  // are dropped.
  request(QStringLiteral("select t.id, t.name, t.menge, g.bez from KVD_T02 t, kvd_g01 g where g.gid = t.id"), {});
  ASSERT_EQ(cds.RecordCount(), 1);
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("mit gruppe"));
  cds.FieldByName(QStringLiteral("BEZ"))->SetAsString(QStringLiteral("nicht zu speichern"));
  cds.Post();
  cds.Append();
  cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("C3"));
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("drei"));
  cds.FieldByName(QStringLiteral("BEZ"))->SetAsString(QStringLiteral("egal"));
  cds.Post();
  ASSERT_EQ(cds.ApplyUpdates(-1), 0);

  EXPECT_EQ(s(dbValue(QStringLiteral("name"), QStringLiteral("A1"))), "mit gruppe");
  EXPECT_EQ(s(dbValue(QStringLiteral("name"), QStringLiteral("C3"))), "drei");
  ASSERT_EQ(s(c->open_sql(QStringLiteral("select bez from kvd_g01"))), "");
  EXPECT_EQ(c->OpenSqlQuery()->RecordCount(), 1);
  // The group table keeps its single row and its original text.
  EXPECT_EQ(s(c->OpenSqlQuery()->FieldByName(QStringLiteral("BEZ"))->AsString()), "gruppe a");
}

// A request whose parameters cannot be set must not open with them left
// empty: the open fails with the recorded error.
TEST_F(Provider, RequestWithUnfitParametersFailsItsOpen) {
  const QString sql = QStringLiteral("select * from KVD_T02 where id = :id and menge = :m");
  // Four values go with two placeholders, so setDatasetSql fails inside DataRequest and the error
  // is recorded.
  c->AddRequestParam(QString(), QString());
  c->AddRequestParam(QStringLiteral("ID"), QStringLiteral("A1"));
  c->AddRequestParam(QStringLiteral("M"), QStringLiteral("1"));
  c->AddRequestParam(QStringLiteral("X"), QStringLiteral("2"));
  cds.SetCommandText(cds.DataRequest(Variant(sql)).ToString());
  EXPECT_TRUE(c->LastErrorText().startsWith(
      QStringLiteral("DataRequest: qProvider\r\nsetDatasetSql (qProvider): abweichende Parameterzahl :")))
      << s(c->LastErrorText());
  try {
    // Open raises the recorded error text instead of running the statement with the placeholders
    // left empty.
    cds.Open();
    ADD_FAILURE() << "opened";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), c->LastErrorText());
  }
  EXPECT_FALSE(cds.Active());

  // After the failure a request whose values fit opens normally, so the failed request left
  // nothing behind.
  request(sql, {{QStringLiteral("ID"), QStringLiteral("A1")}, {QStringLiteral("M"), QStringLiteral("1")}});
  EXPECT_EQ(cds.RecordCount(), 1);
}

TEST_F(Provider, FurtherProviderServesItsOwnQuery) {
  TDataSetProvider *added = c->AddProvider(QStringLiteral("p1"));
  // Providers are found without regard to case, and each has its own dataset.
  EXPECT_EQ(c->GetProvider(QStringLiteral("P1")), added);
  EXPECT_NE(added->DataSet(), c->Provider()->DataSet());
  request(QStringLiteral("select * from KVD_T02 where id = :id"), {{QStringLiteral("ID"), QStringLiteral("A1")}});
  TClientDataSet other;
  other.SetRemoteServer(c.get());
  other.SetProviderName(QStringLiteral("p1"));
  c->AddRequestParam(QString(), QString());
  // The second client asks p1 with no parameters and gets both rows, while the first client keeps
  // its single row from p0.
  other.SetCommandText(other.DataRequest(Variant(QStringLiteral("select * from KVD_T02 order by id"))).ToString());
  other.Open();
  EXPECT_EQ(other.RecordCount(), 2);
  EXPECT_EQ(cds.RecordCount(), 1);
}
