// Application context: errors before login, rights, configuration ini,
// object calls through the text channel, and the user parameters.
#include "foundation/context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "foundation/context_profile.h"
#include "foundation/context_storer.h"
#include "foundation/nmq_exceptions.h"
#include "platform/command_line_args.h"
#include "platform/ui_service.h"

// Lets gtest print QString values as quoted text.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A profile in memory, for the paths that need an open profile.
class MemoryProfile : public InmqContextProfile {
 public:
  // The connection is ignored, and every read and write goes to the values map.
  void SetConnection(QObject *) override {}
  void SetUserSID(int sid) override { userSID = sid; }
  // Opening always succeeds and makes the profile active.
  bool Open() override { return active = true; }
  void Close(bool) override { active = false; }
  bool Active() const override { return active; }
  // Reads return the given default when the key is absent.
  QString ReadString(const QString &s, const QString &i, const QString &e, const QString &def) override {
    return values.value(key(s, i, e), def);
  }
  int ReadInteger(const QString &s, const QString &i, const QString &e, int def) override {
    return values.contains(key(s, i, e)) ? values[key(s, i, e)].toInt() : def;
  }
  // Booleans are stored as "1" and "0", so any other stored text reads as false.
  bool ReadBool(const QString &s, const QString &i, const QString &e, bool def) override {
    return values.contains(key(s, i, e)) ? values[key(s, i, e)] == "1" : def;
  }
  void WriteString(const QString &s, const QString &i, const QString &e, const QString &v) override {
    values[key(s, i, e)] = v;
  }
  void WriteInteger(const QString &s, const QString &i, const QString &e, int v) override {
    values[key(s, i, e)] = QString::number(v);
  }
  void WriteBool(const QString &s, const QString &i, const QString &e, bool v) override {
    values[key(s, i, e)] = v ? "1" : "0";
  }
  // Joins section, ident and entry with semicolons and upper-cases the result, so lookups ignore
  // case, as the later reads of "main"/"params" rely on.
  static QString key(const QString &s, const QString &i, const QString &e) {
    return (s + ";" + i + ";" + e).toUpper();
  }
  bool active = false;
  int userSID = 0;
  QMap<QString, QString> values;
};

class ContextTest : public ::testing::Test {
 protected:
  // Each test gets a fresh storer and the context created for it. The context is released together
  // with its storer.
  void SetUp() override { context = CreateNmqContext(&storer); }
  TnmqContextStorer storer;
  TnmqContext *context = nullptr;
};

// Runs f and returns the caught exception's class name and message, or "no exception", so tests
// can compare exact texts.
template <class F>
QString exceptionText(F f) {
  try {
    f();
  } catch (const Exception &e) {
    return QString(e.ClassName()) + ": " + e.Message();
  }
  return "no exception";
}

}  // namespace

// Before OpenUserProfiles, reads through the context return their default, while writes and storer
// reads throw. A double as GetConfig default throws a plain Exception, and out-of-range level or
// access values throw with their number.
TEST_F(ContextTest, ProfileErrorsBeforeLoginHaveTheirExactTexts) {
  EXPECT_EQ(context->GetParamStr("S", "I", "", "dflt"), "dflt");
  EXPECT_EQ(context->GetGloVar("GloX", "d"), "d");
  EXPECT_EQ(exceptionText([&] { context->SetParamStr("S", "I", "", "v"); }),
            "EnmqException: TnmqContextStorer wurde nicht initialisiert, SetParam fehlgeschlagen.");
  EXPECT_EQ(exceptionText([&] { storer.GetSettingStr("S", "I", "", "d"); }),
            "EnmqException: TnmqContextStorer wurde nicht initialisiert, GetSetting fehlgeschlagen.");
  Variant result;
  EXPECT_EQ(exceptionText([&] { storer.GetConfig("S", "I", Variant(1.5)); }),
            "Exception: Ungültiges Parameterformat bei GetConfig.");
  EXPECT_EQ(exceptionText([&] { context->GetFBMask(TnmqFBLevel(17), faQuery); }),
            "EnmqException: Unbekannter FB Level 17.");
  EXPECT_EQ(exceptionText([&] { context->GetFBMask(flData, TnmqFBAccess(80)); }),
            "EnmqException: Unbekannter FB Zugriff 80.");
}

TEST_F(ContextTest, UserParametersAfterLogin) {
  // The factory is swapped so OpenUserProfiles creates MemoryProfile objects, and the previous
  // factory is restored at the end.
  auto previous = setContextProfileFactory(
      [](const QString &, const QString &, InmqContextProfile *, bool) { return std::make_unique<MemoryProfile>(); });
  {
    TnmqContextStorer loggedIn;
    TnmqContext *ctx = CreateNmqContext(&loggedIn);
    loggedIn.OpenUserProfiles(5, 6);
    ctx->SetGloVar("GloX", "v");
    ctx->SetGloVarInt("GloN", 4);
    // SetGloVar stores under section Main, ident Params with the variable name as entry, and is
    // read back here in another case.
    EXPECT_EQ(ctx->GetParamStr("main", "params", "GloX", ""), "v");
    EXPECT_EQ(ctx->GetParamInt("Main", "Params", "GloN", 0), 4);
    // After login, GetSettingStr no longer throws and gives the default for a missing key.
    EXPECT_EQ(loggedIn.GetSettingStr("S", "I", "", "d"), "d");
    Variant result;
    EXPECT_EQ(exceptionText([&] { loggedIn.WriteProfile(*std::make_unique<MemoryProfile>(), "S", "I", "",
                                                        Variant(1.0)); }),
              "no exception");  // a closed profile ignores every write
  }
  EXPECT_EQ(nmqContext(), nullptr);  // released with its storer
  setContextProfileFactory(previous);
}

// The administrator masks are granted when the storer is made, so every
// level has all letters before any login.
TEST_F(ContextTest, RightsBeforeAndAfterLogin) {
  EXPECT_EQ(context->GetFBLetters(flMenu, faQuery), "HWFDPTRLAUKQG");
  // The other access kinds on the data level are cleared, so only the query mask remains.
  for (TnmqFBAccess access : {faRead, faWrite, faAdmin}) context->SetFBMask(flData, access, 0);
  context->SetFBMask(flData, faQuery, FbLettersToMask("HW"));
  EXPECT_EQ(context->GetFBLetters(flData, faQuery), "HW");
  EXPECT_EQ(context->GetFBLetters(flData, faWrite), "");
  // Levels that were not touched keep the administrator masks.
  EXPECT_EQ(context->GetFBLetters(flObject, faWrite), "HWFDPTRLAUKQG");
  // After OpenUserProfiles the data write mask shows all letters again, so login replaces the
  // masks set above.
  storer.OpenUserProfiles(1, 1);
  EXPECT_EQ(context->GetFBLetters(flData, faWrite), "HWFDPTRLAUKQG");
}

TEST(FbRights, LettersMasksAndFilters) {
  // Lower-case letters set no bits, and "%" anywhere grants all areas. FbMaskToLetters lists the
  // areas in a fixed order.
  EXPECT_EQ(FbLettersToMask("hw"), 0u);
  EXPECT_EQ(FbLettersToMask("H%"), FbAllAreas);
  EXPECT_EQ(FbLettersToMask(""), 0u);
  EXPECT_EQ(FbMaskToLetters(FbAllAreas), "HWFDPTRLAUKQG");
  TnmqFB fb;
  EXPECT_TRUE(fb.HasAccess(0, 5, 0, true));
  EXPECT_FALSE(fb.HasAccessLetters("H", 5, 0, false));
  // With mask HW on level 1, "HF" passes when the last argument is false and fails when it is
  // true, because F is not in the mask.
  fb.SetMask(1, 0, FbLettersToMask("HW"));
  EXPECT_TRUE(fb.HasAccessLetters("HF", 1, 0, false));
  EXPECT_FALSE(fb.HasAccessLetters("HF", 1, 0, true));
  QString condition;
  // Builds one LIKE term per letter on the upper-cased column, prefixed by the alias. It also
  // admits a null, "%" or empty FB. With mask 0 and no alias, only those terms remain, without a
  // prefix.
  fb.FbSqlFilter(FbLettersToMask("HW"), "d", condition);
  EXPECT_EQ(condition,
            "UPPER(d.FB) LIKE '%H%' OR UPPER(d.FB) LIKE '%W%' OR NVL(d.FB, '%') = '%' OR d.FB = ''");
  fb.FbSqlFilter(0, "", condition);
  EXPECT_EQ(condition, "NVL(FB, '%') = '%' OR FB = ''");
}

TEST_F(ContextTest, ConfigurationIniFromTheCommandLine) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("prog.ini");
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Num in hex form 0x10 reads as 16, and section and key names are matched without regard to
  // case.
  f.write("[App]\r\nConnection=/x/conn.ini\r\nNum=0x10\r\nFlag=1\r\n");
  f.close();
  {
    // The inipath parameter only has to exist while SetIniFileName runs; the resolved file name is
    // kept afterwards.
    ScopedCommandLine cmd({"prog", "-inipath=" + dir.path()});
    storer.SetIniFileName("prog.ini");
  }
  EXPECT_EQ(storer.IniFile(), ini);
  EXPECT_EQ(context->GetConfigStr("app", "connection", ""), "/x/conn.ini");
  EXPECT_TRUE(context->GetConfigBool("App", "Flag", false));
  EXPECT_EQ(storer.GetConfigInt("App", "Num", 0), 16);
  EXPECT_EQ(storer.GetConfigInt("App", "Missing", 3), 3);

  // "inifile" counts only when it names an ".ini" file.
  ScopedCommandLine cmd({"prog", "inifile=" + dir.filePath("other.txt"), "/inipath=" + dir.path()});
  // A second storer reads the command line again. Because inifile names a .txt file, it is skipped
  // and inipath decides.
  TnmqContextStorer second;
  second.SetIniFileName("prog.ini");
  EXPECT_EQ(second.IniFile(), ini);
}

TEST_F(ContextTest, MissingConfigurationEndsTheStart) {
  // ScriptedUiGuard records UI messages instead of showing them. The missing file produces exactly
  // one error naming its full path before EnmqStartUp is thrown.
  ScriptedUiGuard ui;
  QTemporaryDir dir;
  ScopedCommandLine cmd({"prog", "inipath=" + dir.path()});
  EXPECT_THROW(storer.SetIniFileName("syncomat.ini"), EnmqStartUp);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.text,
            "Die Konfigurationsdatei " + dir.filePath("syncomat.ini") + " wurde nicht gefunden.");
  EXPECT_EQ(ui->records()[0].message.kind, mtError);
}

TEST_F(ContextTest, CallObjektThroughTheTextChannel) {
  QString seenIdent;
  // The handler gets the identifier and the parsed record. CallObjekt returns the changed record
  // as ini text, so the caller's fields survive next to the handler's results.
  storer.OnCallObjekt = [&](const QString &ident, TnmqCallParams &p) {
    seenIdent = ident;
    p.Result = 99;
    p.ResultString = "mrCancel";
  };
  TnmqCallParams call;
  ClearCallParams(call);
  call.Caption = "Teilnehmer";
  QString text;
  CallParamsToIni(call, text);
  TnmqCallParams back;
  CallParamsFromIni(storer.CallObjekt(QString("OBJ"), text), back);
  EXPECT_EQ(seenIdent, "OBJ");
  EXPECT_EQ(back.Caption, "Teilnehmer");
  EXPECT_EQ(back.Result, 99);
  EXPECT_EQ(back.ResultString, "mrCancel");
}

// On a plain QObject the context cannot cast to the interface it needs, so even a read with a
// default throws EIntfCastError.
TEST(ContextInterfaces, MissingInterfaceFailsTheCast) {
  QObject plain;
  TnmqContext context(&plain);
  EXPECT_THROW(context.GetGloParam("GloX", ""), EIntfCastError);
}
