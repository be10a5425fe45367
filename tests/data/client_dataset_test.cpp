// The client dataset over provider "p0" on the embedded engine: framework
// field classes, the callback lists, the lock counter, Locate and Lookup
// on missing keys, the lookup datasets built before the first open, the
// delivered row count, the debug dump and the recording of refused rows.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QStringList>

#include "data/client_dataset.h"
#include "data/field_classes.h"
#include "data/ora_error_code.h"
#include "embedded_p0.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "warning_viewer.h"

namespace {

// Records which of its callbacks ran, with which sender.
struct Listener {
  void first(QObject *sender) { calls << QStringLiteral("first"); senders << sender; }
  void second(QObject *sender) { calls << QStringLiteral("second"); senders << sender; }
  // Stores each value as text, so a Null value is recorded as "".
  void scrolled(QObject *, const Variant &value) { values << value.ToString(); }
  QStringList calls;
  QList<QObject *> senders;
  QStringList values;
};

// Builds T with three rows. A1 has every column filled, including a GROSS beyond the 32-bit range
// and a NOTIZ containing "\n". '5' and '-1' are text IDs, and the '-1' row has NAME NULL. openAll
// orders by NR, so RecNo 1 to 3 follow NR 1 to 3.
class ClientDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.exec(QStringLiteral(
        "create table T (ID varchar2(32) primary key, NR number(5), GROSS number(12), "
        "NAME varchar2(40), BETRAG number(10,2), DATUM date, NOTIZ clob, BILD blob)"));
    env.exec(QStringLiteral(
        "insert into T (ID, NR, GROSS, NAME, BETRAG, DATUM, NOTIZ) values "
        "('A1', 1, 100000000000, 'Anna', 2.5, to_date('01.03.2024', 'dd.mm.yyyy'), 'erste\nzweite')"));
    env.exec(QStringLiteral("insert into T (ID, NR, NAME) values ('5', 2, 'Bernd')"));
    env.exec(QStringLiteral("insert into T (ID, NR, NAME) values ('-1', 3, null)"));
  }
  void openAll() {
    cds.setObjectName(QStringLiteral("cdsT"));
    env.open(cds, QStringLiteral("select * from T order by NR"));
  }

  EmbeddedP0 env;
  TnmqClientDataSet cds;
};

// nmqFieldClass returns a factory for each type. The blob-like types share TnmqBlobField, ftMemo
// and ftOraClob share TnmqMemoField, and ftFixedChar gets the string class. Each field is made
// with no owner and freed by unique_ptr.
TEST(FieldClassTest, EveryPlatformTypeHasItsFrameworkClass) {
  const struct {
    TFieldType type;
    const char *className;
  } cases[] = {
      {ftString, "TnmqStringField"},     {ftFixedChar, "TnmqStringField"},
      {ftSmallint, "TnmqSmallintField"}, {ftInteger, "TnmqIntegerField"},
      {ftWord, "TnmqWordField"},         {ftBoolean, "TnmqBooleanField"},
      {ftFloat, "TnmqFloatField"},       {ftCurrency, "TnmqCurrencyField"},
      {ftBCD, "TnmqBCDField"},           {ftDate, "TnmqDateField"},
      {ftTime, "TnmqTimeField"},         {ftDateTime, "TnmqDateTimeField"},
      {ftBytes, "TnmqBytesField"},       {ftVarBytes, "TnmqVarBytesField"},
      {ftAutoInc, "TnmqAutoIncField"},   {ftBlob, "TnmqBlobField"},
      {ftFmtMemo, "TnmqBlobField"},      {ftParadoxOle, "TnmqBlobField"},
      {ftDBaseOle, "TnmqBlobField"},     {ftTypedBinary, "TnmqBlobField"},
      {ftOraBlob, "TnmqBlobField"},      {ftMemo, "TnmqMemoField"},
      {ftOraClob, "TnmqMemoField"},      {ftGraphic, "TnmqGraphicField"},
      {ftWideString, "TnmqWideStringField"}, {ftLargeint, "TnmqLargeIntField"},
      {ftGuid, "TnmqGuidField"},
  };
  for (const auto &c : cases) {
    const TFieldClass create = nmqFieldClass(c.type);
    ASSERT_NE(create, nullptr) << FieldTypeName(c.type).toStdString();
    std::unique_ptr<TField> field(create(nullptr));
    EXPECT_EQ(field->ClassName(), QLatin1String(c.className)) << FieldTypeName(c.type).toStdString();
  }
  EXPECT_EQ(nmqFieldClass(ftADT), nullptr);  // the platform chooses
}

// The engine's columns map as follows: number(5) to Integer, number(12) to LargeInt, number(10,2)
// to Float, date to DateTime, clob to Memo and blob to Blob. InternalRecordCount keeps the 3
// delivered rows, and the memo's "\n" is read back as "\r\n".
TEST_F(ClientDataSetTest, FieldsFromTheEngineAreFrameworkFieldsAndTheDeliveredCountIsKept) {
  openAll();
  const struct {
    const char *field;
    const char *className;
  } cases[] = {{"ID", "TnmqStringField"},   {"NR", "TnmqIntegerField"},
               {"GROSS", "TnmqLargeIntField"}, {"BETRAG", "TnmqFloatField"},
               {"DATUM", "TnmqDateTimeField"}, {"NOTIZ", "TnmqMemoField"},
               {"BILD", "TnmqBlobField"}};
  for (const auto &c : cases)
    EXPECT_EQ(cds.FieldByName(QLatin1String(c.field))->ClassName(), QLatin1String(c.className));
  EXPECT_EQ(cds.InternalRecordCount(), 3);
  EXPECT_EQ(cds.FieldByName(QStringLiteral("NOTIZ"))->AsString(), QStringLiteral("erste\r\nzweite"));
}

// Callbacks run in the order of their keys, not the order they were added: "frm.m" runs before
// "frm.z". Adding an existing key throws and sends an internal warning. The sender is always the
// dataset.
TEST_F(ClientDataSetTest, AfterOpenCallbacksRunInKeyOrderAndADuplicateKeyRaises) {
  Listener listener;
  cds.AddAfterOpen(QStringLiteral("frm.z"), TNotifyEvent(&listener, &Listener::first));
  cds.AddAfterOpen(QStringLiteral("frm.m"), TNotifyEvent(&listener, &Listener::second));
  {
    ViewerStub viewer;
    EXPECT_THROW(cds.AddAfterOpen(QStringLiteral("frm.z"), TNotifyEvent(&listener, &Listener::second)),
                 Exception);
    EXPECT_TRUE(viewer.received(internalWarningBytes(QStringLiteral("AddAfterOpen faild (frm.z)"))));
  }
  openAll();
  EXPECT_EQ(listener.calls, QStringList({"second", "first"}));
  EXPECT_EQ(listener.senders, QList<QObject *>({&cds, &cds}));

  // Removing needs the registered code; a stranger's code keeps the entry.
  {
    ViewerStub viewer;
    // The code given does not match the one registered for "frm.z", so only a warning is sent and
    // the entry stays. Removing "frm.m" with its own code leaves only "first" to run on the next
    // open.
    cds.DelAfterOpen(QStringLiteral("frm.z"), TNotifyEvent(&listener, &Listener::second));
    EXPECT_TRUE(viewer.received(internalWarningBytes(
        QStringLiteral("DelAfterOpen: fAfterOpenList : CallbackEvent not valid frm.z"))));
  }
  cds.DelAfterOpen(QStringLiteral("frm.m"), TNotifyEvent(&listener, &Listener::second));
  cds.DelAfterOpen(QStringLiteral("unbekannt"), TNotifyEvent(&listener, &Listener::first));
  listener.calls.clear();
  cds.Close();
  cds.Open();
  EXPECT_EQ(listener.calls, QStringList({"first"}));
}

// The probe reads the registry count inside the after-close callback. The 0 it sees shows that the
// field left the registry before the callbacks ran. Adding the same field callback twice still
// registers the field once.
TEST_F(ClientDataSetTest, AfterCloseCallbacksRunAfterTheDefaultFieldsLeftTheRegistry) {
  Listener listener;
  int registeredAtClose = -1;
  struct Probe {
    TnmqClientDataSet *cds;
    int *seen;
    void closed(QObject *) { *seen = cds->RegisteredFieldCount(); }
  } probe{&cds, &registeredAtClose};
  cds.AddAfterClose(QStringLiteral("probe"), TNotifyEvent(&probe, &Probe::closed));
  openAll();
  auto *name = dynamic_cast<TnmqStringField *>(cds.FieldByName(QStringLiteral("NAME")));
  ASSERT_NE(name, nullptr);
  name->AddCallBack(TFieldCallBack(&listener, &Listener::scrolled));
  name->AddCallBack(TFieldCallBack(&listener, &Listener::scrolled));  // registered once
  EXPECT_EQ(cds.RegisteredFieldCount(), 1);
  cds.Close();
  EXPECT_EQ(registeredAtClose, 0);
}

// Locks nest: after two Lock calls the first Unlock still holds back notifications. The last
// Unlock sends one AfterScroll and one field callback for the current row, row 3 with NAME NULL.
// An Unlock at count 0 sends them once more and leaves the count at 0.
TEST_F(ClientDataSetTest, LockHoldsBackScrollNotificationsUntilTheLastUnlock) {
  int scrolls = 0;
  cds.AfterScroll = [&](TDataSet *) { ++scrolls; };
  openAll();
  Listener listener;
  auto *name = dynamic_cast<TnmqStringField *>(cds.FieldByName(QStringLiteral("NAME")));
  name->AddCallBack(TFieldCallBack(&listener, &Listener::scrolled));
  scrolls = 0;
  cds.Lock();
  cds.Lock();
  cds.Next();
  cds.Next();
  cds.Unlock();
  EXPECT_EQ(scrolls, 0);
  EXPECT_TRUE(listener.values.isEmpty());
  cds.Unlock();
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(listener.values, QStringList({""}));  // the row with NAME NULL
  cds.Unlock();  // already at 0: runs once more
  EXPECT_EQ(scrolls, 2);
  EXPECT_EQ(cds.LockCount(), 0);
  // Without a lock, First notifies at once ("Anna"), and Delete moves to the next row and notifies
  // with "Bernd".
  cds.First();
  EXPECT_EQ(listener.values.last(), QStringLiteral("Anna"));
  cds.Delete();  // the field follows the new current row
  EXPECT_EQ(listener.values.last(), QStringLiteral("Bernd"));
}

// On a text ID field, "-1", "", "  " and "-5" count as missing keys. They are not searched, so
// Locate returns false and stays on record 3 even though a row with ID '-1' exists. The field name
// is matched without regard to case ("id").
TEST_F(ClientDataSetTest, LocateSkipsMissingKeysOnATextIdOnly) {
  openAll();
  cds.Last();
  for (const char *key : {"-1", "", "  ", "-5"}) {
    EXPECT_FALSE(cds.Locate(QStringLiteral("ID"), QString::fromLatin1(key), {})) << key;
    EXPECT_EQ(cds.RecNo(), 3) << key;
  }
  EXPECT_TRUE(cds.Locate(QStringLiteral("id"), QStringLiteral("5"), {}));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bernd"));

  // Another key field, or an ID that is no text field, is searched as asked.
  EXPECT_TRUE(cds.Locate(QStringLiteral("NR"), QStringLiteral("3"), {}));
  TnmqClientDataSet numbers;
  env.open(numbers, QStringLiteral("select NR as ID from T"));
  // Here ID is the numeric NR column (1, 2, 3), so -1 is searched and simply not found.
  EXPECT_FALSE(numbers.Locate(QStringLiteral("ID"), QStringLiteral("-1"), {}));
  EXPECT_TRUE(numbers.Locate(QStringLiteral("ID"), QStringLiteral("2"), {}));
}

TEST_F(ClientDataSetTest, LookupWithANullKeyOnOneFieldGivesNull) {
  openAll();
  // The row with NAME NULL would match a Null key.
  EXPECT_TRUE(cds.Lookup(QStringLiteral("NAME"), Variant::Null(), QStringLiteral("ID")).IsNull());
  EXPECT_EQ(cds.Lookup(QStringLiteral("NAME"), QStringLiteral("Bernd"), QStringLiteral("ID")).ToString(),
            QStringLiteral("5"));
}

// Persistent fields are set up before the first open, with two lookups into LAENDER on different
// key pairs. Opening builds one shared lookup dataset, a child of cds on provider p0. Its command
// selects the key and result columns of both lookups, in the order the lookups were added. The
// second lookup's different keys raise a warning that names its object name, cdsKURZ.
TEST_F(ClientDataSetTest, LookupFieldsOfOneTableShareOneLookupDataSet) {
  env.exec(QStringLiteral("create table LAENDER (CODE varchar2(3), NR number(5), BEZ varchar2(20), NAME varchar2(20))"));
  env.exec(QStringLiteral("insert into LAENDER values ('A', 1, 'Österreich', 'AT')"));
  // Persistent fields: the data fields and two lookups into one table.
  auto *id = new TnmqStringField(&cds);
  id->SetFieldName(QStringLiteral("ID"));
  id->SetSize(32);
  id->SetDataSet(&cds);
  auto *nr = new TnmqIntegerField(&cds);
  nr->SetFieldName(QStringLiteral("NR"));
  nr->SetDataSet(&cds);
  auto lookupField = [&](const char *name, const char *keys, const char *lookupKeys,
                         const char *result) {
    auto *field = new TnmqStringField(&cds);
    field->setObjectName(QStringLiteral("cds") + QLatin1String(name));
    field->SetFieldName(QLatin1String(name));
    field->SetFieldKind(fkLookup);
    field->SetSize(20);
    field->SetKeyFields(QLatin1String(keys));
    field->SetLookupKeyFields(QLatin1String(lookupKeys));
    field->SetLookupResultField(QLatin1String(result));
    field->SetLookupTableName(QStringLiteral("LAENDER"));
    field->SetDataSet(&cds);
    return field;
  };
  TnmqStringField *land = lookupField("LAND", "ID", "CODE", "BEZ");
  TnmqStringField *kurz = lookupField("KURZ", "NR", "NR", "NAME");
  ViewerStub viewer;
  openAll();
  ASSERT_NE(land->LookupDataSet(), nullptr);
  EXPECT_EQ(land->LookupDataSet(), kurz->LookupDataSet());
  auto *lookup = qobject_cast<TnmqClientDataSet *>(land->LookupDataSet());
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->CommandText(), QStringLiteral("select CODE, BEZ, NR, NAME from LAENDER"));
  EXPECT_EQ(lookup->ProviderName(), QStringLiteral("p0"));
  EXPECT_EQ(lookup->LookupTableName(), QStringLiteral("LAENDER"));
  EXPECT_EQ(lookup->parent(), &cds);
  EXPECT_TRUE(viewer.received(internalWarningBytes(
      QStringLiteral("LookupInit : auf Tabelle wird mit unterschiedlichen KeyFields verwiesen cdsKURZ"))));
  EXPECT_TRUE(cds.LookupsInitialised());
}

TEST_F(ClientDataSetTest, DumpWritesOneLinePerFieldWithItsChangeMark) {
  // DumpToDebug writes to stderr. An inactive dataset gives its header and "dataset not active".
  // An active one gives one line per field: name, "(*)" if changed, type and class, with the
  // values starting at one column. Strings are quoted, the memo shows only its text before the
  // line break, and a null blob shows (NULL).
  testing::internal::CaptureStderr();
  cds.setObjectName(QStringLiteral("cdsT"));
  cds.DumpToDebug();
  env.open(cds, QStringLiteral("select ID, NR, NAME, NOTIZ, BILD from T where ID = 'A1'"));
  cds.Edit();
  cds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Anne"));
  cds.DumpToDebug();
  const QString dump = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
  EXPECT_EQ(dump, QStringLiteral(
                      "DataSet cdsT (TnmqClientDataSet)\n"
                      "dataset not active\n"
                      "DataSet cdsT (TnmqClientDataSet)\n"
                      "ID [String/TnmqStringField]:            'A1'\n"
                      "NR [Integer/TnmqIntegerField]:          1\n"
                      "NAME(*) [String/TnmqStringField]:       'Anne'\n"
                      "NOTIZ [Memo/TnmqMemoField]:             'erste'\n"
                      "BILD [Blob/TnmqBlobField]:              (NULL)\n"));
}

// oraErrorCode takes the digits between "ORA-" (in any case) and a directly following colon,
// anywhere in the text. So "ORA-00001" gives 1. It gives 99 when no colon follows the digits,
// there are no digits, or there is no "ORA-" at all.
TEST(OraErrorCodeTest, TheNumberBeforeTheColon) {
  const struct {
    const char *text;
    int code;
  } cases[] = {{"ORA-00001: unique constraint violated", 1},
               {"ora-00942: table or view does not exist", 942},
               {"Fehler: ORA-01400: cannot insert NULL", 1400},
               {"ORA-12541 TNS:no listener", 99},
               {"ORA-: leer", 99},
               {"Fehler", 99}};
  for (const auto &c : cases) EXPECT_EQ(oraErrorCode(QLatin1String(c.text)), c.code) << c.text;
}

// The first appended row reuses the taken ID '5' and is refused with ORA-00001, while B2 is saved.
// ApplyUpdates(-1) returns the 1 refused row, which stays pending, and the reconcile values record
// its text and code 1.
TEST_F(ClientDataSetTest, ARefusedRowIsRecordedSkippedAndKeptWhileTheOthersSave) {
  TnmqContextStorer storer;
  CreateNmqContext(&storer);
  initGloVars();
  nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);  // recorded, no dialog
  openAll();
  cds.Append();
  cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("5"));  // taken
  cds.FieldByName(QStringLiteral("NR"))->SetAsInteger(7);
  cds.Post();
  cds.Append();
  cds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("B2"));
  cds.FieldByName(QStringLiteral("NR"))->SetAsInteger(8);
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(-1), 1);
  EXPECT_EQ(cds.ChangeCount(), 1);
  TnmqContext *context = nmqContext();
  EXPECT_TRUE(context->GetGloParam(QStringLiteral("GloReconcileText"), QString())
                  .startsWith(QStringLiteral("ORA-00001")));
  EXPECT_EQ(context->GetGloParamInt(QStringLiteral("GloReconcileCode"), 0), 1);
  TnmqClientDataSet check;
  // Reads the table directly to show that B2, with NR 8, was stored despite the refused row.
  env.open(check, QStringLiteral("select ID from T where NR = 8"));
  EXPECT_EQ(check.RecordCount(), 1);
}

}  // namespace
