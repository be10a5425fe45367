// The macro language: exact expansions, side effects in a temporary folder,
// get_sql with its boxes and its nesting limit, the SQLPARAMS rows, the
// argument resolution's limits, the password's absence, and expansions
// that may only give values.
#include "foundation/macro_language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/default_dialect.h"
#include "foundation/global_params.h"
#include "foundation/macro_values_only.h"
#include "foundation/message_output.h"
#include "platform/clock.h"
#include "platform/local_message.h"
#include "platform/shell_start.h"
#include "platform/ui_service.h"
#include "scripted_macro_services.h"
#include "sql_log_viewer_stub.h"

// Runs strReplaceGloVar and its helpers through a fixture that opens a fresh context with mandant
// 7 and country DE, fixes the clock at Wednesday 06.03.2024 14:30:05, and installs scripted macro
// services and a scripted UI, so lookups, SQL rows, plugin calls and message boxes can be set up
// beforehand and inspected afterwards. Each test expands a text with one of the option sets and
// compares the result exactly; most expected results end in CRLF. The expand helper also checks
// that the input text was rewritten to equal the result. Two subclasses add stored get_sql
// statements and SQLPARAMS rows. PrintTo lets gtest print QString values in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The four flags that expand() passes to strReplaceGloVar, in the order the call takes them, with
// the datasource between dropLeftover and the rest.
struct Options {
  // When set, lines whose tokens stay unexpanded are removed: with it, "m = ::GloMandantSID::\r\nn
  // = 1" under kNoExpandDropLeftover keeps only "n = 1".
  bool dropLeftover = false;
  // On by default; under kRequest a line holding a "::#...::" function with no execute flag is
  // dropped ("x ::#filedelete(F)::\r\ny" gives "y").
  bool dropFunctions = true;
  // Off leaves value tokens in place, as kNoExpand shows with "::GloMandantSID::".
  bool expand = true;
  // Only with this set do file, ini, shell, wait and plugin functions run; see
  // SideEffectsRunOnlyWithExecute.
  bool execute = false;
};

// The option set of data requests and filter texts: off, none, on, on, off.
constexpr Options kRequest{};
// Tokens stay as written, but setters still run (see SettersRunFirstWhateverTheOptions).
constexpr Options kNoExpand{false, true, false, false};
// Like kNoExpand, and any line left with a token is then dropped.
constexpr Options kNoExpandDropLeftover{true, true, false, false};
// Every flag off; the setter test uses it to show that setters run regardless.
constexpr Options kAllOff{false, false, false, false};
// The request set plus execute, so functions with side effects take effect and their lines become
// "--".
constexpr Options kExecute{false, true, true, true};

// Wednesday, 06.03.2024 14:30:05.
TDateTime pinnedNow() { return EncodeDate(2024, 3, 6) + EncodeTime(14, 30, 5, 0); }

// A clock whose tick count moves on by 50 ms at every read, so waits end
// at once in real time.
class TickingClock : public Clock {
 public:
  // Always the same moment, which gives TODAY 06.03.2024, FOW 04.03.2024 (Monday) and LOW
  // 10.03.2024 (Sunday) in the expected texts.
  TDateTime now() const override { return pinnedNow(); }
  // The count is raised before the multiply, so reads give 50, 100, 150 and so on; a 250 ms wait
  // therefore ends after about five reads, which the side-effect test checks with reads >= 5.
  quint32 tickCount() const override { return ++reads * 50u; }
  int utcBiasMinutes() const override { return -60; }
  // Mutable because tickCount is const; it stays 0 unless something waited, which is how the tests
  // see that ::#wait:: did not run.
  mutable quint32 reads = 0;
};

// Fresh context, clock, services, UI and temporary folder for every test; the GetSql and SqlParams
// fixtures build on it.
class MacroLanguageTest : public ::testing::Test {
 protected:
  // The context must exist before the parameters are set. Mandant 7 shows up in the filters as
  // "d.mandant = 7", and DE comes back from ::STAAT:: as "\D\E".
  void SetUp() override {
    context = CreateNmqContext(&storer);
    initGloVars();
    context->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("7"));
    context->SetGloParamStr(QStringLiteral("GloStaat"), QStringLiteral("DE"));
  }
  // Resets the dialect to an empty function so a case that chose MS SQL cannot leak into the next
  // test, then frees the context.
  void TearDown() override {
    setDefaultConnectionDialect({});
    FreeNmqContext();
  }

  // The text goes in by value because strReplaceGloVar rewrites it in place as well as filling
  // result; the EXPECT_EQ checks that both outputs agree.
  QString expand(QString text, Options o = kRequest, TnmqDatasource *datasource = nullptr) {
    QString result;
    strReplaceGloVar(text, o.dropLeftover, datasource, o.dropFunctions, o.expand, o.execute, result);
    EXPECT_EQ(text, result);
    return result;
  }
  // An empty default, so an unset parameter reads as "".
  QString param(const char *name) const { return context->GetGloParam(QLatin1String(name), QString()); }
  void setParam(const char *name, const QString &value) const {
    context->SetGloParamStr(QLatin1String(name), value);
  }
  // Builds a path inside the temporary folder, which is removed with the fixture.
  QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
  // The texts of every message box shown so far, in the order they were shown.
  QList<QString> boxTexts() {
    QList<QString> texts;
    for (const auto &record : ui->records()) texts.append(record.message.text);
    return texts;
  }

  // Declared before scopedClock, which refers to it; members are built in declaration order and
  // destroyed in reverse, so the scoped clock is gone before the clock it points to.
  TickingClock clock;
  ScopedClock scopedClock{clock};
  // Must outlive context, which SetUp creates on it.
  TnmqContextStorer storer;
  TnmqContext *context = nullptr;
  ScriptedMacroServicesGuard services;
  ScriptedUiGuard ui;
  QTemporaryDir dir;
};

// One row of the exact-expansion table; msSql selects the MS SQL dialect for that row only.
struct ExpansionCase {
  const char *text;
  const char *expected;
  Options options = kRequest;
  bool msSql = false;
};

TEST_F(MacroLanguageTest, ExpandsTokensExactly) {
  // Worked rows: FOM and LOM give the first and last day of March 2024. Lower-case "::staat::"
  // stays while "::today::" expands. isAngemeldet_Filter with no alias stays as written. zr=zr9
  // falls back to plain ZRVON/ZRBIS, while zr2 keeps its number. The "-- " line is a comment, so
  // its setter never runs and the whole line vanishes. An unknown token stays, while ::exec_s17::
  // becomes "--".
  const ExpansionCase cases[] = {
      {"m = ::GloMandantSID::", "m = 7\r\n"},
      {"m = ::GloMandantSID::", "m = ::GloMandantSID::\r\n", kNoExpand},
      {"m = ::GloMandantSID::\r\nn = 1", "n = 1\r\n", kNoExpandDropLeftover},
      {"::TODAY::|::NOW_FILE::|::DAY_NAME::|::FOW::|::LOW::",
       "06.03.2024|2024_03_06_143005|Mittwoch|04.03.2024|10.03.2024\r\n"},
      {"::today:: ::Time:: ::TT::.::MM::.::JJ:: ::DAY:: ::DAY_NAME_SHORT:: ::FOM::-::LOM::",
       "06.03.2024 14:30:05 06.03.24 3 Mi 01.03.2024-31.03.2024\r\n"},
      {"::STAAT:: ::staat::", "\\D\\E ::staat::\r\n"},
      {"<: GloMandantSID :> <:YEAR:>", "7 2024\r\n"},
      {"::set_glo_param(GloX, 'abc')::", "--\r\n"},
      {"::Deleted_Filter(alias=d)::", "(d.deleted > -2) \r\n"},
      {"::Deleted_Filter::", "(deleted > -2) \r\n"},
      {"::GLO_Md_Filter(alias=d)::", "(d.mandant = -1 or d.mandant = 7) \r\n"},
      {"::isAngemeldet_Filter(alias=d)::",
       "( nvl( d.abmeldung ,'31.12.1920') <= '31.12.1920' or d.abmeldung > '06.03.2024')\r\n"},
      {"::isAbgemeldet_Filter(alias=d010101x)::",
       "not ( nvl( d010101x.abgemeldet ,'31.12.1920') <= '31.12.1920' or d010101x.abgemeldet > "
       "'06.03.2024')\r\n"},
      {"::isAngemeldet_Filter::", "::isAngemeldet_Filter::\r\n"},
      {"select * from kvd_d0101 x where ::FB::", "select * from kvd_d0101 x where X.FB\r\n"},
      {"select * from kvd_d0101 x where ::FB(alias=y):: = ::FB(alias=x,noalias=1)::",
       "select * from kvd_d0101 x where y.FB = FB\r\n"},
      {"::upper(x.name)::", "upper( x.name )\r\n"},
      {"::upper(x.name)::", "x.name\r\n", kRequest, true},
      {"::a010106_fb(alias=d)::", "(SELECT * FROM TABLE(nmqUtils.Get_FB2Kurzb(d.FB)))\r\n"},
      {"::a010106_fb(alias=d)::", "dbo.GET_FB2Kurzb(d.FB)\r\n", kRequest, true},
      {"::datum_in_zeitraum(alias=d, zr=zr2)::", "( d.datum >= ::ZRVON2:: and d.datum < ::ZRBIS2:: )\r\n"},
      {"::datum_in_zeitraum(alias=d, zr=zr9, field=tag)::",
       "( d.tag >= ::ZRVON:: and d.tag < ::ZRBIS:: )\r\n"},
      {"::gueltig_von_bis_filter(alias=d, zr=zr1)::",
       "(      d.gueltig_von <  ::ZRBIS1::\r\n  and  d.gueltig_bis >= ::ZRVON1::\r\n"
       "  and (d.gueltig_bis >= ::ZRBIS1_EQ:: or d.aktiv = 1  ) ) and \r\n  d.deleted = 0 \r\n"},
      {"::gueltig_von_bis_filter(alias=d, aktiv=0)::",
       "(      nvl( d.gueltig_von ,'31.12.1920') <  ::ZRBIS::  and  nvl( d.gueltig_bis ,'01.01.9999') >= "
       "::ZRVON:: ) and \r\n  d.deleted = 0 \r\n"},
      {"::An_Abmeldung_Filter(alias=d010101x)::",
       "  ( nvl( d010101x.abgemeldet,'01.01.9999') >= ::ZRVON:: or d010101x.abgemeldet < '31.12.1920' )\r\n"
       "  and ( nvl( d010101x.angemeldet,'31.12.1920') < ::ZRBIS:: )\r\n"},
      {"x ::#filedelete(F)::\r\ny", "y\r\n"},
      {"-- ::set_glo_param(GloY,1)::", ""},
      {"select /*+ rule */ 1 /* alt */ from dual\r\n\r\n-- weg", "select /*+ rule */ 1  from dual\r\n\r\n"},
      {"::unbekannt:: ::exec_s17(1)::", "::unbekannt:: --\r\n"},
  };
  // The dialect is chosen before each row is expanded, so the MS SQL rows get "x.name" and
  // dbo.GET_FB2Kurzb.
  for (const ExpansionCase &c : cases) {
    setDefaultConnectionDialect([&c] { return c.msSql; });
    EXPECT_EQ(expand(QString::fromUtf8(c.text), c.options), QString::fromUtf8(c.expected)) << c.text;
  }
  // The setter from the table row holds after the loop.
  EXPECT_EQ(param("GloX"), "abc");
  // Only the setter inside the "-- " comment line wrote GloY, and it never ran.
  EXPECT_EQ(param("GloY"), "");
}

TEST_F(MacroLanguageTest, FunctionAreaColumnOfTheMainAliasComesFromFbField) {
  // FB_FIELD and FACHB_FIELD rename the column only for the alias of kvd_d0101 (x here, printed as
  // "X." when no alias is given); alias y keeps FB and FACHB.
  setParam("FB_FIELD", QStringLiteral("FB2"));
  setParam("FACHB_FIELD", QStringLiteral("FACHB2"));
  EXPECT_EQ(
      expand(QStringLiteral("from kvd_d0101 x ::FB(alias=x):: ::FB(alias=y):: ::Fachb:: ::Fachb(alias=y)::")),
      "from kvd_d0101 x x.FB2 y.FB X.FACHB2 y.FACHB\r\n");
  // The D0101_ALIAS hint in the text replaces x with b as the main alias, so the FB2 column is
  // read from b.
  EXPECT_EQ(
      expand(QStringLiteral("/*+ D0101_ALIAS = b */ from kvd_d0101 x ::a010106_fb::")),
      "/*+ D0101_ALIAS = b */ from kvd_d0101 x (SELECT * FROM TABLE(nmqUtils.Get_FB2Kurzb(b.FB2)))\r\n");
}

TEST_F(MacroLanguageTest, SettersRunFirstWhateverTheOptions) {
  // With every option off the setter still runs, and its token still becomes "--".
  EXPECT_EQ(expand(QStringLiteral("::set_glo_param(GloX, 'abc')::"), kAllOff), "--\r\n");
  EXPECT_EQ(param("GloX"), "abc");
  // The get token comes first in the text and still reads what the text sets.
  EXPECT_EQ(expand(QStringLiteral("a = ::get_glo_param(GloZ, leer)::\r\n::set_glo_param( GloZ ,neu)::")),
            "a = neu\r\n--\r\n");
}

TEST_F(MacroLanguageTest, RegistrationSettingOfTheUserChoosesTheCondition) {
  const QString ini = path(QStringLiteral("prog.ini"));
  setParam("GloIniFile", ini);
  const QString text = QStringLiteral("::Check_Abmeldung_Filter(alias=d)::");
  // With no ini file yet, the filter gives the registered-only condition.
  EXPECT_EQ(expand(text),
            "( nvl( d.abmeldung ,'31.12.1920') <= '31.12.1920' or d.abmeldung > '06.03.2024')\r\n");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Status 2 in the Filter section of the user's ini switches the filter to "(1=1)".
  file.write("[Filter]\nAbgemeldeteBetriebeAnzeigenStatus=2\n");
  file.close();
  EXPECT_EQ(expand(text), "(1=1)\r\n");
  // Without expansion the token stays untouched, whatever the ini says.
  EXPECT_EQ(expand(text, kNoExpand), "::Check_Abmeldung_Filter(alias=d)::\r\n");
}

TEST_F(MacroLanguageTest, DataServicesAnswerLookupAndFieldTokens) {
  // The scripted services are keyed "table|value|column"; lookups answer matchd, and cacheLookups
  // answer lookup.
  services->lookups["kvd_a0101|H|kurzb"] = QStringLiteral("Hygiene");
  services->cacheLookups["kvd_s0104|X1|bez"] = QStringLiteral("Objekt");
  services->lookupValues["select 'a,b' x from dual|X"] = QStringLiteral("a,b");
  services->fields["NAME"] = QStringLiteral("Meier");
  const QString text = QStringLiteral(
      "::matchd(kvd_a0101, 6, H, code, kurzb, -)::|::matchd(kvd_a0101, 6, W, code, kurzb, ohne)::|"
      "::lookup(kvd_s0104, , X1, code, bez)::|::lookup_sql(select 'a,b' x from dual, X, d)::|"
      "::field(NAME, z)::|::field(ORT, z)::|::lookup(kvd_s0104, , X2, code, bez)::");
  // The scripted services read their fields whatever datasource is named.
  char standIn = 0;
  auto *datasource = reinterpret_cast<TnmqDatasource *>(&standIn);
  // Misses take the last argument ("ohne" for matchd, "z" for field). An unanswered lookup keeps
  // its token.
  EXPECT_EQ(expand(text, kRequest, datasource),
            "Hygiene|ohne|Objekt|a,b|Meier|z|::lookup(kvd_s0104, , X2, code, bez)::\r\n");
  // Without a datasource, field tokens stay as they are.
  EXPECT_EQ(expand(QStringLiteral("::field(NAME, z)::")), "::field(NAME, z)::\r\n");
}

TEST_F(MacroLanguageTest, SideEffectsRunOnlyWithExecute) {
  // The test needs touch on PATH to show that execAndWait really started a program.
  const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
  ASSERT_FALSE(touch.isEmpty());
  QStringList opened;
  // The hook records each shell start instead of opening anything; the previous hook is put back
  // at the end.
  const auto previousHook = installShellStartHook([&](auto &verb, auto &file, auto &params, auto &folder) {
    opened.append(verb + "|" + file + "|" + params + "|" + folder);
    return 42;
  });
  // An ASSERT inside this lambda leaves only the lambda, not the test.
  auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write(QStringLiteral("a.txt"), "inhalt");
  write(QStringLiteral("c.txt"), "weg");
  write(QStringLiteral("r.ini"), "[S]\nK=gelesen\n");
  setParam("GloQuelle", path(QStringLiteral("a.txt")));
  const QString d = dir.path();
  // $D stands for the folder, $T for the program touch.
  const QString text =
      QStringLiteral(
          "<:#filecopy(::get_glo_param(GloQuelle):: , ::get_glo_var(GloZiel, $D/b.txt)::, 0):>\r\n"
          "::#filedelete($D/c.txt)::\r\n"
          "<:#writeini($D/s.ini, Abschnitt, Wert, ::GloMandantSID::):>\r\n"
          "v = ::#readini($D/r.ini, S, K, vorgabe)::\r\n"
          "::#execAndWait($T, $D/d.txt)::\r\n"
          "::#shellopen($D/a.txt, -p, $D)::\r\n"
          "::#wait(250)::\r\n"
          "::#exec_plugin(plugin_name=p.so, modus=2)::")
          .replace(QStringLiteral("$D"), d)
          .replace(QStringLiteral("$T"), touch);

  // Without execute, the "::#...::" lines are dropped and the "<:...:>" lines stay with their
  // inner tokens expanded: the GloQuelle value, the GloZiel default and mandant 7.
  EXPECT_EQ(expand(text, kRequest), "<:#filecopy(" + d + "/a.txt , " + d + "/b.txt, 0):>\r\n<:#writeini(" +
                                        d + "/s.ini, Abschnitt, Wert, 7):>\r\n");
  // Nothing was copied, deleted, written, started or waited for, and the clock was never read.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.txt"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("c.txt"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("s.ini"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("d.txt"))));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(services->pluginCalls.isEmpty());
  EXPECT_EQ(clock.reads, 0u);

  // With execute, each function line turns into "--", except readini, which gives the value it
  // read.
  EXPECT_EQ(expand(text, kExecute), "--\r\n--\r\n--\r\nv = gelesen\r\n--\r\n--\r\n--\r\n--\r\n");
  QFile copy(path(QStringLiteral("b.txt")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "inhalt");
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.txt"))));
  QFile ini(path(QStringLiteral("s.ini")));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  // The ini is written with CRLF line ends.
  EXPECT_EQ(ini.readAll(), "[Abschnitt]\r\nWert=7\r\n");
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("d.txt"))));
  // The shell is asked with the verb "open", and the file, parameters and folder are passed as
  // given.
  EXPECT_EQ(opened, QStringList{"open|" + d + "/a.txt|-p|" + d});
  EXPECT_EQ(services->pluginCalls, QStringList{"plugin_name=p.so|modus=2"});
  EXPECT_GE(clock.reads, 5u);  // the wait ran against the clock
  EXPECT_TRUE(boxTexts().isEmpty());
  installShellStartHook(previousHook);
}

// Under a values-only scope a setter or a function with side effects ends
// the expansion before any token is evaluated, whatever the options and
// wherever it comes from (the nesting form, a parameter's value through a
// fixed token): nothing is set, written, deleted or started, and the scope
// keeps the reason. Value tokens expand as always.
TEST_F(MacroLanguageTest, ValuesOnlyRefusesSettersAndSideEffectsBeforeAnythingRuns) {
  // An empty file that the refused filedelete case must leave in place.
  QFile kept(path(QStringLiteral("c.txt")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  // The last case reaches a setter only through this parameter's value.
  setParam("GloHelpPath", QStringLiteral("::set_glo_param(GloCancel, True)::"));
  const QString d = dir.path();
  // token is the text the fault names; the "<:...:>" form is reported in its "::...::" spelling.
  const struct {
    QString text;
    QString token;
    Options options;
  } cases[] = {
      {"m = ::GloMandantSID:: ::set_glo_param(GloTempPath, " + d + "/x/)::",
       "::set_glo_param(GloTempPath, " + d + "/x/)::", kAllOff},
      {"m = '<:#SET_GLO_VAR(Ansicht, Baum):>'", "::#SET_GLO_VAR(Ansicht, Baum)::", kRequest},
      {"::#writeini(" + d + "/s.ini, S, K, v)::", "::#writeini(" + d + "/s.ini, S, K, v)::", kExecute},
      {"x\r\n::#filedelete(" + d + "/c.txt)::", "::#filedelete(" + d + "/c.txt)::", kRequest},
      {"::#execAndWait(/bin/true, x)::", "::#execAndWait(/bin/true, x)::", kRequest},
      {"h = '::GloHelpPath::'", "::set_glo_param(GloCancel, True)::", kRequest},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // A fresh values-only scope per case, closed at the end of each iteration.
    TMacroValuesOnly valuesOnly;
    QString text = c.text, result;
    EXPECT_THROW(strReplaceGloVar(text, c.options.dropLeftover, nullptr, c.options.dropFunctions,
                                  c.options.expand, c.options.execute, result),
                 EMacroValuesOnly);
    // The scope keeps the refusal as a German message followed by the token.
    EXPECT_EQ(valuesOnly.Fault(), "Makrofunktion mit Nebenwirkung ist hier nicht zulässig: " + c.token);
  }
  // None of the refused cases left a trace: the parameters keep their values, the variable is
  // unset, s.ini was never written, and c.txt still exists.
  EXPECT_EQ(param("GloTempPath"), "");
  EXPECT_EQ(param("GloCancel"), "False");
  EXPECT_EQ(context->GetGloVar(QStringLiteral("Ansicht"), QStringLiteral("-")), "-");
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("s.ini"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("c.txt"))));
  // Inside a scope, value tokens, get_glo_param and filters expand normally and leave no fault.
  TMacroValuesOnly valuesOnly;
  EXPECT_EQ(expand(QStringLiteral("m = ::GloMandantSID:: ::get_glo_param(GloMandantSID):: ::Deleted_Filter(alias=d)::")),
            "m = 7 7 (d.deleted > -2) \r\n");
  EXPECT_EQ(valuesOnly.Fault(), "");
}

// Every open scope's check sees the statement; a refusal is noted in each
// scope, and without a scope nothing is checked.
TEST(MacroValuesOnly, StatementChecksOfOpenScopes) {
  // With no scope open, even a delete passes without a throw.
  checkValuesOnlyStatement(QStringLiteral("delete from t"));
  // The outer scope's check allows only text that starts with "select" and returns its reason
  // otherwise.
  TMacroValuesOnly outer([](const QString &sql) {
    return sql.startsWith(QStringLiteral("select")) ? QString() : QStringLiteral("keine Abfrage");
  });
  // A scope without a check of its own; it still records the refusal raised by the outer check.
  TMacroValuesOnly inner;
  checkValuesOnlyStatement(QStringLiteral("select 1"));
  EXPECT_THROW(checkValuesOnlyStatement(QStringLiteral("delete from t")), EMacroValuesOnly);
  EXPECT_EQ(outer.Fault(), "keine Abfrage");
  EXPECT_EQ(inner.Fault(), "keine Abfrage");
}

TEST_F(MacroLanguageTest, PasswordIsNeverReadIntoTheText) {
  setParam("GloPassw", QStringLiteral("geheim"));
  setParam("GloUser", QStringLiteral("anna"));
  // The password parameter is answered with its default "ersatz", while GloUser gives its real
  // value.
  EXPECT_EQ(expand(QStringLiteral("::get_glo_param(GloPassw, ersatz):: ::get_glo_param(GloUser)::")),
            "ersatz anna\r\n");
  // With no default, the password token stays untouched, even in lower case and with spaces.
  EXPECT_EQ(expand(QStringLiteral("p = ::get_glo_param( glopassw )::")),
            "p = ::get_glo_param( glopassw )::\r\n");
  const QString ini = path(QStringLiteral("p.ini"));
  // The empty GloLeer and the space before ersatz leave only "ersatz" in the ini.
  expand("<:#writeini(" + ini + ", S, K, ::get_glo_var(GloLeer):: ::get_glo_param(GloPassw, ersatz)::):>",
         kExecute);
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "[S]\r\nK=ersatz\r\n");
}

TEST_F(MacroLanguageTest, ArgumentResolutionEndsWithoutProgressAndAfterTenPasses) {
  // A parameter whose value holds its own token grows the text at every pass.
  setParam("GloA", QStringLiteral("a ::get_glo_param(GloA):: ::get_glo_var(GloLeer)::"));
  const QString ini = path(QStringLiteral("r.ini"));
  expand(QStringLiteral("<:#writeini($I, S, A, ::get_glo_param(GloA):: ::get_glo_var(GloLeer)::):>\r\n"
                        "<:#writeini($I, S, B, w:get_glo_var(x)):>")
             .replace(QStringLiteral("$I"), ini),
         kExecute);
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(file.readAll());
  // Ten copies of "a " show that resolution stopped after ten passes.
  EXPECT_EQ(written.count(QStringLiteral("a ")), 10) << written.toStdString();
  // "w:get_glo_var(x)" has a single colon, so it is no token; a pass without progress stops, and
  // the text is written as is.
  EXPECT_TRUE(written.contains(QStringLiteral("\nB=w:get_glo_var(x)\r\n"))) << written.toStdString();
}

class GetSqlTest : public MacroLanguageTest {
 protected:
  // Gives both S1710 and S1711 ids the same s17 sid. When inhalt is given, kStatement is answered
  // with one row holding it; an empty inhalt means no row.
  void stored(const QString &sid1710, const QString &sid1711, const QString &s17, const QString &inhalt) {
    services->lookups["kvd_s1710|" + sid1710 + "|s17_sid"] = s17;
    services->lookups["kvd_s1711|" + sid1711 + "|s17_sid"] = s17;
    if (!inhalt.isEmpty()) services->rowsFor[kStatement].append({{QStringLiteral("inhalt"), inhalt}});
  }
  // The query get_sql is expected to send, bound to the first argument.
  const QString kStatement = QStringLiteral("select inhalt from kvd_s1710 where sid = :sid");
};

TEST_F(GetSqlTest, StoredStatementIsResolvedCleanedAndExpanded) {
  stored(
      QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("17"),
      QStringLiteral("select ::GloMandantSID:: x -- alt\r\n::sql::from mssql\r\n::ora::from dual /* k */"));
  // The comment after "--" and the trailing block comment are removed, and the ::sql:: section
  // drops out under the Oracle dialect while the ::ora:: section stays. Both calls give the same
  // text.
  EXPECT_EQ(expand(QStringLiteral("a ::get_sql(1, 2)::\r\nb ::get_sql(1,2)::")).toStdString(),
            "a select 7 x \r\nfrom dual \r\n\r\nb select 7 x \r\nfrom dual \r\n\r\n");
  // Each get_sql sends its own request, yet only one dataset is created for both.
  ASSERT_EQ(services->requests.size(), 2);
  EXPECT_EQ(services->requests[0].sql, kStatement);
  EXPECT_EQ(services->requests[0].params, "1");
  EXPECT_EQ(services->requests[0].name, "SQLParam get_sql");
  EXPECT_EQ(services->datasetsCreated, 1);
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(GetSqlTest, MismatchOrMissingRowShowsItsBoxAndReplacesNothing) {
  // S1710 id 1 and S1711 id 2 map to different s17 sids (17 and 18), which is the mismatch case.
  services->lookups["kvd_s1710|1|s17_sid"] = QStringLiteral("17");
  services->lookups["kvd_s1711|2|s17_sid"] = QStringLiteral("18");
  stored(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("17"), QString());
  const QString text = QStringLiteral("a ::Deleted_Filter(alias=d)::\r\nb ::get_sql(%1)::\r\n");
  // An error leaves the whole text unchanged, including the Deleted_Filter on the line before.
  EXPECT_EQ(expand(text.arg("1, 2")), text.arg("1, 2"));
  EXPECT_EQ(expand(text.arg("3,4")), text.arg("3,4"));
  EXPECT_EQ(
      boxTexts(),
      (QList<QString>{
          "Fehler beim Evaluieren von ::get_sql(1, 2)::, S1710 und S1711 haben unterschiedliche S17_SID.",
          "Fehler beim Evaluieren von ::get_sql(3,4)::, kein Eintrag gefunden."}));
  // Both errors are shown as information boxes.
  for (const auto &record : ui->records()) EXPECT_EQ(record.message.kind, mtInformation);
}

TEST_F(GetSqlTest, NestingStopsAtDepthFiveWithAWarning) {
  // The stored statement calls itself, so each expansion nests one level deeper.
  stored(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("17"),
         QStringLiteral("x ::get_sql(1,1)::"));
  ViewerStub viewer;
  const QString result = expand(QStringLiteral("::get_sql(1,1)::"));
  // Five requests give five "x " prefixes; the sixth get_sql stays in the text.
  EXPECT_EQ(services->requests.size(), 5);
  EXPECT_TRUE(result.startsWith(QStringLiteral("x x x x x ")));
  EXPECT_TRUE(result.contains(QStringLiteral("::get_sql(1,1)::")));
  // The warning goes to the log viewer as a local message instead of a box.
  EXPECT_TRUE(viewer.received(localMessageBytes(
      1, QStringLiteral("interne Warnung: strReplaceGloVar : get_sql mehr als 5 Ebenen tief, "
                        "::get_sql(1,1):: bleibt stehen  "))));
}

// A stored statement is a definition line: its tokens give values only.
// Outside a values-only scope get_sql shows why and replaces nothing; inside
// one the refusal ends the expansion.
TEST_F(GetSqlTest, AStoredStatementThatWouldSetSomethingIsRefused) {
  // The setter sits inside a quoted string and is still refused.
  stored(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("17"),
         QStringLiteral("select 1 from dual where '::set_glo_param(GloX, 1)::' = 'x'"));
  const QString text = QStringLiteral("a ::Deleted_Filter(alias=d):: ::get_sql(1, 2)::\r\n");
  // Outside a scope the text stays as it was and the box explains why.
  EXPECT_EQ(expand(text), text);
  EXPECT_EQ(boxTexts(), QList<QString>{"Fehler beim Evaluieren von ::get_sql(1, 2)::, Makrofunktion mit Nebenwirkung "
                                       "ist hier nicht zulässig: ::set_glo_param(GloX, 1)::"});
  TMacroValuesOnly valuesOnly;
  QString copy = text, result;
  // Inside a scope the refusal from the stored statement reaches the caller as EMacroValuesOnly.
  EXPECT_THROW(strReplaceGloVar(copy, false, nullptr, true, true, false, result), EMacroValuesOnly);
  EXPECT_EQ(valuesOnly.Fault(), "Makrofunktion mit Nebenwirkung ist hier nicht zulässig: ::set_glo_param(GloX, 1)::");
  // In neither run was the setter executed.
  EXPECT_EQ(param("GloX"), "");
}

class SqlParamsRowsTest : public MacroLanguageTest {
 protected:
  void SetUp() override {
    MacroLanguageTest::SetUp();
    // Turns on reading SQLPARAMS rows for tokens that expansion left behind.
    context->SetGloParamBool(QStringLiteral("GloUseSQLParamsInS0010"), true);
    // The names differ in case ("zrvon", "ZRBIS"), yet each fills its upper-case token.
    services->rowsFor[kRows] = {{{"param", "zrvon"}, {"wert", "'01.01.2024'"}},
                                {{"param", "ZRBIS"}, {"wert", "'01.02.2024'"}}};
  }
  const QString kRows = QStringLiteral("select param, wert from kvd_s0010 where abschnitt = 'SQLPARAMS'");
};

TEST_F(SqlParamsRowsTest, RowsFillWhatTheTokensLeft) {
  // datum_in_zeitraum without zr leaves ::ZRVON:: and ::ZRBIS::, which the two rows then fill.
  EXPECT_EQ(expand(QStringLiteral("::datum_in_zeitraum(alias=d)::")),
            "( d.datum >= '01.01.2024' and d.datum < '01.02.2024' )\r\n");
  EXPECT_EQ(services->standardFiltersUsed, 1);
  ASSERT_EQ(services->requests.size(), 1);
  EXPECT_EQ(services->requests[0].sql, kRows);
  // Nothing left to fill: no request.
  EXPECT_EQ(expand(QStringLiteral("m = ::GloMandantSID::")), "m = 7\r\n");
  context->SetGloParamBool(QStringLiteral("GloUseSQLParamsInS0010"), false);
  // With the switch off, the token stays and nothing is queried.
  EXPECT_EQ(expand(QStringLiteral("::ZRVON::")), "::ZRVON::\r\n");
  EXPECT_EQ(services->requests.size(), 1);
}

TEST_F(SqlParamsRowsTest, AFailingRowIsReportedAndEarlierRowsStay) {
  // Reading the value '01.02.2024' fails, which makes the ZRBIS row fail.
  services->failingValue = QStringLiteral("'01.02.2024'");
  // The ZRVON row applied before the failure stays, and ZRBIS remains a token.
  EXPECT_EQ(expand(QStringLiteral("::ZRVON:: ::ZRBIS::")), "'01.01.2024' ::ZRBIS::\r\n");
  // One error box, naming strReplaceGloVar() and the read error.
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.kind, mtError);
  EXPECT_TRUE(ui->records()[0].message.text.contains(QStringLiteral("strReplaceGloVar()")));
  EXPECT_TRUE(ui->records()[0].message.text.contains(QStringLiteral("Lesefehler")));
}

TEST_F(MacroLanguageTest, Clob2StrFollowsTheDialect) {
  struct Case {
    bool msSql;
    const char *text;
    const char *expected;
  };
  // Oracle reads up to 4000 characters from position 1, and MS SQL converts to varchar(8000); the
  // second argument is dropped. Matching ignores case and keeps nested parentheses, and leaves
  // clob2str_x and the quoted call alone.
  const Case cases[] = {
      {false, "clob2str(t.memo, 10)", "dbms_lob.substr( t.memo, 4000, 1 )"},
      {true, "clob2str(t.memo, 10)", "convert( varchar(8000), t.memo )"},
      {false, "select CLOB2STR( nvl(a, b), 1 ) x, clob2str(c) from t",
       "select dbms_lob.substr( nvl(a, b), 4000, 1 ) x, dbms_lob.substr( c, 4000, 1 ) from t"},
      {true, "select clob2str(c) a, clob2str(c) b",
       "select convert( varchar(8000), c ) a, convert( varchar(8000), c ) b"},
      {false, "select clob2str_x(c), 'clob2str(c)' from t", "select clob2str_x(c), 'clob2str(c)' from t"},
  };
  for (const Case &c : cases) {
    setDefaultConnectionDialect([&c] { return c.msSql; });
    QString text = QString::fromUtf8(c.text), result;
    // Like strReplaceGloVar, this rewrites text in place as well as filling result.
    expandClob2Str(text, result);
    EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text;
    EXPECT_EQ(text, result);
  }
}

TEST_F(MacroLanguageTest, ReplaceGloVarsDropsFunctionLinesOnly) {
  QString result;
  // The #readini line is dropped. ::GloMandantSID:: stays unexpanded while the filter on the next
  // line expands.
  replaceGloVars(QStringLiteral("a ::#readini(x)::\r\nb ::GloMandantSID::\r\nc ::Deleted_Filter(alias=q)::"),
                 result);
  EXPECT_EQ(result, "b ::GloMandantSID::\r\nc (q.deleted > -2) \r\n");
}

}  // namespace
