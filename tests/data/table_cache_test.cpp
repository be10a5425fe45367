// The table cache on the embedded engine: look-ups by key loaded once and
// answered from memory, the bypass, cached datasets lent to datasources,
// and the lookup fields of a client dataset answered from the cache.
#include <QStringList>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/statements.h"
#include "data/field_classes.h"
#include "data/server_procedures.h"
#include "data/table_cache.h"
#include "foundation/internal_warning.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// Converts to std::string so that failures print as readable text.
std::string s(const QString &text) { return text.toStdString(); }

// The rows cover the cases below: a quote in a key, a row with deleted -1, two "DUP" rows told
// apart only by skz, a key holding macro-like text, a numeric sid key, and a KVD_S01 row naming
// KVD_A0101.
const QString kSchema = QStringLiteral(
    "create table kvd_a0101 (id varchar2(32), code varchar2(20), skz number(5), bez varchar2(40),"
    " kurz varchar2(10), deleted number(5));\r\n"
    "insert into kvd_a0101 values ('1', 'ABC', 1, 'Alpha', 'A', 0);\r\n"
    "insert into kvd_a0101 values ('2', 'O''Neil', 1, 'Ire', 'O', 0);\r\n"
    "insert into kvd_a0101 values ('3', 'INAKT', 1, 'Inaktiv', 'I', -1);\r\n"
    "insert into kvd_a0101 values ('4', 'DUP', 1, 'd1', 'D', 0);\r\n"
    "insert into kvd_a0101 values ('5', 'DUP', 2, 'd2', 'D', 0);\r\n"
    "insert into kvd_a0101 values ('6', '::GloUserSID:: ::#x', 9, 'Makro', 'M', 0);\r\n"
    "create table kvd_a0102 (id varchar2(32), sid number(10), bez varchar2(40), deleted number(5));\r\n"
    "insert into kvd_a0102 values ('Z', 12, 'Zwoelf', 0);\r\n"
    "create table KVD_S01 (ID varchar2(32), SID number(10), TABELLENNAME varchar2(30),"
    " TABELLENBEZ varchar2(80), DATA_CACHE_MOD number(5), DELETED number(5));\r\n"
    "insert into KVD_S01 values ('K1', 1, 'KVD_A0101', 'Anreden', 1, 0);\r\n");

// Records the internal warnings while installed.
class WarningRecorder : public TInternalWarningSink {
 public:
  // Installs itself and keeps the previous sink. The destructor puts that sink back, so recorders
  // can nest and none stays installed after its test.
  WarningRecorder() { previous_ = setInternalWarningSink(this); }
  ~WarningRecorder() override { setInternalWarningSink(previous_); }
  void InternalWarning(const QString &line, bool) override { lines << line; }
  // Compares line starts only, so a check need not know a warning's full text.
  bool saw(const QString &start) const {
    for (const QString &line : lines)
      if (line.startsWith(start)) return true;
    return false;
  }
  QStringList lines;

 private:
  TInternalWarningSink *previous_ = nullptr;
};

class TableCache : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    c = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(c->openConnection(true, false));
    // exec_script returns empty text on success, so any error text fails the setup and shows in
    // the output.
    ASSERT_EQ(s(c->exec_script(kSchema)), "");
    cache.SetConnection(c.get());
  }

  void exec(const QString &sql) { ASSERT_EQ(s(c->exec_script(sql)), ""); }

  // Calls Lookup with ";" as separator and both flags false. The return code is handed back
  // through code when asked for.
  QString lookup(const char *keyFields, const char *keyValues, const char *resultFields, int *code = nullptr,
                 const char *table = "kvd_a0101") {
    QString result;
    const int answer = cache.Lookup(QLatin1String(table), QLatin1String(keyFields), QString::fromUtf8(keyValues),
                                    QLatin1String(resultFields), QStringLiteral(";"), false, false, result);
    if (code) *code = answer;
    return result;
  }
  QString lookupValue(const char *keyFields, const char *keyValues, const char *resultFields) {
    return cache.LookupValue(QStringLiteral("kvd_a0101"), QLatin1String(keyFields), QString::fromUtf8(keyValues),
                             QLatin1String(resultFields), QStringLiteral(";"), false, false);
  }
  // Returns -1 when no item exists yet for kvd_a0101 keyed by code, so "never loaded" differs from
  // a count.
  int loads() const {
    TTableKeyItem *item = cache.FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code"));
    return item ? item->LoadCount : -1;
  }

  std::unique_ptr<TnmqODACConnection> c;
  TnmqCacheControl cache;
};

TEST_F(TableCache, ItemKeysIgnoreCaseAndBlanks) {
  // The key is upper-cased, trimmed, and stripped of blanks after ";", and table and fields are
  // joined by "-".
  EXPECT_EQ(TnmqCacheControl::ItemKey(QStringLiteral("kvd_a0101"), QStringLiteral("code")),
            QStringLiteral("KVD_A0101-CODE"));
  EXPECT_EQ(TnmqCacheControl::ItemKey(QStringLiteral(" KVD_A0101 "), QStringLiteral(" CODE; SKZ")),
            QStringLiteral("KVD_A0101-CODE;SKZ"));
  EXPECT_EQ(lookupValue("code", "ABC", "bez"), QStringLiteral("Alpha"));
  int code = 0;
  QString result;
  code = cache.Lookup(QStringLiteral(" KVD_A0101 "), QStringLiteral(" CODE "), QStringLiteral("ABC"),
                      QStringLiteral("bez"), QStringLiteral(";"), false, false, result);
  // 1 is the code for one matching row; the two-row case below returns 2.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(result, QStringLiteral("Alpha"));
  // The blank- and case-variant names found the same item, so no second load happened.
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(cache.CatalogueState(), 2);
}

TEST_F(TableCache, ASecondLookupAsksNoQueryAndAFurtherFieldReloads) {
  EXPECT_EQ(lookupValue("code", "ABC", "bez"), QStringLiteral("Alpha"));
  exec(QStringLiteral("update kvd_a0101 set bez = 'Neu' where code = 'ABC'"));
  int code = 0;
  // The update is not seen: the value comes from memory.
  EXPECT_EQ(lookup("code", "ABC", "bez", &code), QStringLiteral("Alpha"));
  EXPECT_EQ(code, 1);
  // Keys differing only in case share the entry.
  EXPECT_EQ(lookup("code", "abc", "bez", &code), QStringLiteral("Alpha"));
  EXPECT_EQ(loads(), 1);
  // A further result field loads the key again, in the order asked.
  EXPECT_EQ(lookup("code", "ABC", "kurz;bez", &code), QStringLiteral("A;Neu"));
  EXPECT_EQ(loads(), 2);
  // The key is given in lowercase and still drops the entry, so the next lookup reads the row
  // again.
  cache.ClearKeyValue(QStringLiteral("kvd_a0101"), QStringLiteral("code"), QStringLiteral("abc"));
  exec(QStringLiteral("update kvd_a0101 set bez = 'Neuer' where code = 'ABC'"));
  EXPECT_EQ(lookup("code", "ABC", "bez"), QStringLiteral("Neuer"));
  cache.ClearAll();
  EXPECT_EQ(cache.FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code")), nullptr);
}

TEST_F(TableCache, AnswersKeysInQuotesInactiveRowsAndSidKeys) {
  const struct {
    const char *table, *keyFields, *keyValues, *resultFields, *value;
  } cases[] = {
      {"kvd_a0101", "code", "O'Neil", "bez", "Ire"},            // bound parameter
      {"kvd_a0101", "code;skz", "O'Neil;1", "bez", "Ire"},      // literal, quote doubled
      {"kvd_a0101", "code;skz", "'DUP';2", "bez;kurz", "d2;D"},  // a quoted key value
      {"kvd_a0101", "code", "INAKT", "bez", "Inaktiv"},        // only an inactive row
      {"kvd_a0102", "sid", "12", "bez", "Zwoelf"},             // integer parameter
      {"kvd_a0101", "code", "FEHLT", "bez", ""},
  };
  // LookupValue returns the result text only; the last case has no matching row and gives empty
  // text.
  for (const auto &k : cases) {
    const QString value = cache.LookupValue(QLatin1String(k.table), QLatin1String(k.keyFields),
                                            QString::fromUtf8(k.keyValues), QLatin1String(k.resultFields),
                                            QStringLiteral(";"), false, false);
    EXPECT_EQ(value, QString::fromUtf8(k.value)) << k.keyFields << " " << k.keyValues;
  }
}

// Builds an item directly to inspect the parameter of its query.
TEST_F(TableCache, ASingleKeyIsOneParameterNamedAfterASidKey) {
  const struct {
    const char *keyFields, *paramName;
    TFieldType type;
  } cases[] = {{"sid", "SID", ftInteger}, {"fb_sid", "FB_SID", ftInteger}, {"code", "ID", ftString}};
  for (const auto &k : cases) {
    TTableKeyItem item(&cache, QStringLiteral("t"), QLatin1String(k.keyFields));
    ASSERT_EQ(item.DataSet->Params().Count(), 1) << k.keyFields;
    EXPECT_EQ(item.DataSet->Params()[0].Name(), QLatin1String(k.paramName));
    EXPECT_EQ(item.DataSet->Params()[0].DataType(), k.type);
  }
  // Several key fields give no parameter and an empty KeyParamName.
  TTableKeyItem several(&cache, QStringLiteral("t"), QStringLiteral("code;skz"));
  EXPECT_EQ(several.DataSet->Params().Count(), 0);
  EXPECT_EQ(several.KeyParamName, QString());
}

TEST_F(TableCache, FailuresAndSeveralRowsGiveAnEmptyTextWithAWarning) {
  WarningRecorder warnings;
  int code = 0;
  // Two key fields but one key value: the code is -1 and a warning follows.
  lookup("code;skz", "ABC", "bez", &code);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(warnings.saw(QStringLiteral("CacheManager - LoadKeyValue : Anzahl KeyValues nicht konsistent")));
  EXPECT_EQ(lookupValue("code;skz", "ABC", "bez"), QString());
  // LookupValue adds a second warning that repeats every argument, with N for each false flag.
  EXPECT_TRUE(warnings.saw(QStringLiteral("interner Fehler beim lookup, iRes : -1\r\nTableName: \"kvd_a0101\" "
                                          "KeyFields: \"code;skz\" KeyValues: \"ABC\" ResultFields: \"bez\" "
                                          "Sep/Force/Exact : \";\"/N/N")));
  // Two "DUP" rows and a single result field give empty text and a warning.
  EXPECT_EQ(lookupValue("code", "DUP", "bez"), QString());
  EXPECT_TRUE(warnings.saw(QStringLiteral("interner Fehler beim Cache-Lookup, es wurden 2 Eintraege gefunden, "
                                          "aber die ResultListe ist leer")));
  // An empty key value gives code 0 and empty text.
  EXPECT_EQ(lookup("code", "", "bez", &code), QString());
  EXPECT_EQ(code, 0);
}

TEST_F(TableCache, ExactLeavesTheValuesOfSeveralRowsEmpty) {
  QString result;
  // With exact set, two rows return 2, and each value is left empty, so only the "|" separator
  // remains.
  EXPECT_EQ(cache.Lookup(QStringLiteral("kvd_a0101"), QStringLiteral("code"), QStringLiteral("DUP"),
                         QStringLiteral("bez;kurz"), QStringLiteral("|"), false, true, result),
            2);
  EXPECT_EQ(result, QStringLiteral("|"));
}

TEST_F(TableCache, TheBypassQueriesEveryTime) {
  // Turning caching off makes every lookup query the table, and no item is created.
  cache.SetCaching(false);
  EXPECT_EQ(lookupValue("code", "ABC", "bez;kurz"), QStringLiteral("Alpha;A"));
  exec(QStringLiteral("update kvd_a0101 set bez = 'Neu' where code = 'ABC'"));
  EXPECT_EQ(lookupValue("code", "ABC", "bez"), QStringLiteral("Neu"));
  EXPECT_EQ(cache.FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code")), nullptr);
}

TEST_F(TableCache, WithoutAConnectionANewTableRaises) {
  // With no connection set, the first lookup of a table throws Exception instead of returning a
  // code.
  TnmqCacheControl unconnected;
  QString result;
  EXPECT_THROW(unconnected.Lookup(QStringLiteral("kvd_a0101"), QStringLiteral("code"), QStringLiteral("ABC"),
                                  QStringLiteral("bez"), QStringLiteral(";"), false, false, result),
               Exception);
}

TEST_F(TableCache, ACachedDataSetIsLoadedOncePerWhereClause) {
  TnmqDatasource first, second, third;
  auto *own = new TnmqClientDataSet(&first);
  first.SetDataSet(own);
  const QString base = QStringLiteral("select code, bez from kvd_a0101");
  // The dataset is kept per base SQL and where text. Of the four rows with skz = 1, the inactive
  // one is hidden, leaving 3.
  ASSERT_EQ(cache.AttachCachedDataSet(&first, base, QStringLiteral("where skz = 1")), 0);
  EXPECT_EQ(first.DataSet()->RecordCount(), 3);  // the inactive row hidden
  // Every row is deleted, so a dataset seen afterwards can only have come from memory.
  exec(QStringLiteral("delete from kvd_a0101"));
  // The same where text lends the already loaded dataset: the same object, and still one kept.
  ASSERT_EQ(cache.AttachCachedDataSet(&second, base, QStringLiteral("where skz = 1")), 0);
  EXPECT_EQ(second.DataSet(), first.DataSet());
  EXPECT_EQ(cache.CachedDataSetCount(), 1);
  // A different where text loads anew and finds the empty table.
  ASSERT_EQ(cache.AttachCachedDataSet(&third, base, QStringLiteral("where skz = 2")), 0);
  EXPECT_EQ(third.DataSet()->RecordCount(), 0);
  EXPECT_EQ(cache.CachedDataSetCount(), 2);
  // Release gives the first datasource its own dataset back.
  EXPECT_EQ(cache.ReleaseCachedDataSet(&first), 0);
  EXPECT_EQ(first.DataSet(), own);
  // The other datasources are restored as well, before the test ends.
  second.restoreDataset();
  third.restoreDataset();
}

TEST_F(TableCache, AFailedLoadOfADataSetKeepsNothing) {
  WarningRecorder warnings;
  TnmqDatasource ds;
  // A failing base SQL returns nonzero, keeps no dataset and writes a warning naming the SQL.
  EXPECT_NE(cache.AttachCachedDataSet(&ds, QStringLiteral("select x from fehlt"), QString()), 0);
  EXPECT_EQ(cache.CachedDataSetCount(), 0);
  EXPECT_TRUE(warnings.saw(QStringLiteral("CacheMan : Fehler beim Laden des eines Cached-DataSets : Base-SQL "
                                          "select x from fehltWhere-Clause : Result : ")));
}

TEST_F(TableCache, LookupFieldsAreAnsweredFromTheCacheManager) {
  // Creates the global cache manager that lookup fields use.
  CreateCacheMan(c.get());
  exec(QStringLiteral("create table kvd_p01 (id varchar2(32), code varchar2(20), deleted number(5));\r\n"
                      "insert into kvd_p01 values ('P1', 'ABC', 0)"));
  TnmqClientDataSet cds;
  cds.SetRemoteServer(c.get());
  cds.SetProviderName(QStringLiteral("p0"));
  cds.SetCommandText(QStringLiteral("select id, code from kvd_p01"));
  // The data fields are declared before Open, so the lookup field can refer to CODE.
  for (const char *name : {"ID", "CODE"}) {
    auto *field = new TnmqStringField(&cds);
    field->SetFieldName(QLatin1String(name));
    field->SetSize(32);
    field->SetDataSet(&cds);
  }
  auto *bez = new TnmqStringField(&cds);
  bez->SetFieldName(QStringLiteral("BEZ"));
  bez->SetFieldKind(fkLookup);
  bez->SetSize(40);
  bez->SetKeyFields(QStringLiteral("CODE"));
  bez->SetLookupKeyFields(QStringLiteral("code"));
  bez->SetLookupResultField(QStringLiteral("bez"));
  bez->SetLookupTableName(QStringLiteral("kvd_a0101"));
  bez->SetDataSet(&cds);
  cds.Open();
  auto *lookupSet = qobject_cast<TnmqClientDataSet *>(bez->LookupDataSet());
  ASSERT_NE(lookupSet, nullptr);
  // The lookup dataset's query is given an always-false condition, so opening it loads no rows.
  EXPECT_EQ(lookupSet->CommandText(), QStringLiteral("select code, bez from kvd_a0101 where (1 = 2) "));
  lookupSet->Open();
  EXPECT_EQ(lookupSet->RecordCount(), 0);
  // The value therefore comes from the cache manager, which creates the item asserted next.
  EXPECT_EQ(bez->AsString(), QStringLiteral("Alpha"));
  ASSERT_NE(CacheMan()->FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code")), nullptr);
  // Close comes before FreeCacheMan, after which CacheMan is null.
  cds.Close();
  FreeCacheMan();
  EXPECT_EQ(CacheMan(), nullptr);
}

TEST_F(TableCache, DbLookupGoesThroughTheCacheManagerUntilTheScriptClearsIt) {
  WarningRecorder warnings;
  const QString none;
  // Without a cache manager, the lookup gives empty text and a warning.
  EXPECT_EQ(CacheLookup(c.get(), QStringLiteral("kvd_a0101"), none, QStringLiteral("ABC"), QStringLiteral("code"),
                        QStringLiteral("bez"), QStringLiteral(";")),
            QString());
  EXPECT_TRUE(warnings.saw(QStringLiteral("lookup nicht moeglich ohne CacheManager")));

  CreateCacheMan(c.get());
  const auto viaDb = [&](const char *skz, const char *key) {
    return dbLookup(c.get(), QStringLiteral("kvd_a0101"), QLatin1String(skz), QLatin1String(key),
                    QStringLiteral("code"), QStringLiteral("bez"), QStringLiteral(";"));
  };
  EXPECT_EQ(viaDb("", "ABC"), QStringLiteral("Alpha"));
  // A non-empty skz becomes part of the key, so the item is keyed by "code;SKZ", and the "DUP" row
  // with skz 2 is told apart.
  EXPECT_EQ(viaDb("2", "DUP"), QStringLiteral("d2"));  // SKZ joins the keys
  // Key values are bound: no macro expands and no line is dropped.
  EXPECT_EQ(viaDb("9", "::GloUserSID:: ::#x"), QStringLiteral("Makro"));
  ASSERT_NE(CacheMan()->FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code;SKZ")), nullptr);
  // CacheLookup is exact: two rows give no value.
  EXPECT_EQ(CacheLookup(c.get(), QStringLiteral("kvd_a0101"), none, QStringLiteral("DUP"), QStringLiteral("code"),
                        QStringLiteral("bez"), QStringLiteral(";")),
            QString());
  exec(QStringLiteral("update kvd_a0101 set bez = 'Neu' where code = 'ABC'"));
  // The update is hidden by the cached value until the script's clear-all removes the item.
  EXPECT_EQ(viaDb("", "ABC"), QStringLiteral("Alpha"));
  EXPECT_EQ(ExecSqlScript(c.get(), QStringLiteral("GloCacheManagerClearAll")), 0);
  EXPECT_EQ(CacheMan()->FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code")), nullptr);
  EXPECT_EQ(viaDb("", "ABC"), QStringLiteral("Neu"));
  // gloCacheClearAll returns true and empties the same manager.
  EXPECT_TRUE(gloCacheClearAll());  // the server-side call clears the same cache
  EXPECT_EQ(CacheMan()->FindItem(QStringLiteral("kvd_a0101"), QStringLiteral("code")), nullptr);
  FreeCacheMan();
}

}  // namespace
