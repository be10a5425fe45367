// Global parameters through the application context: registration order and
// defaults, blank values reading as the caller's default, typed dispatch.
#include "foundation/global_params.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/nmq_exceptions.h"

// Prints QString values as quoted UTF-8 text in gtest failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Each test gets a new storer and a context that writes into it. Tests read the stored entries
// directly through ParamStorer().Items() to check order, names and variant types.
class GlobalParams : public ::testing::Test {
 protected:
  void SetUp() override { context = CreateNmqContext(&storer); }
  TnmqContextStorer storer;
  TnmqContext *context = nullptr;
};

}  // namespace

TEST_F(GlobalParams, RegistrationOrderAndDefaults) {
  initGloVars();
  const TGloParams &items = storer.ParamStorer().Items();
  // More than a hundred parameters are registered, in a fixed order that starts with GloCancel and
  // ends with GloDB_ObjCode.
  ASSERT_GT(items.Count(), 100);
  EXPECT_EQ(items.Items(0)->Name, "GloCancel");
  EXPECT_EQ(items.Items(1)->Name, "GloError");
  EXPECT_EQ(items.Items(items.Count() - 1)->Name, "GloDB_ObjCode");
  // Names written twice keep their place of the first write and the second value.
  EXPECT_EQ(context->GetGloParam("GloStaat", "x"), "DE");
  EXPECT_EQ(context->GetGloParam("GloStaat_Bez", "x"), "Deutschland");
  // The positions are found by scanning, so that a second write of GloStaat can be shown not to
  // have moved it: GloStaat_Bez still follows it directly.
  int staat = -1, staatBez = -1;
  for (int i = 0; i < items.Count(); ++i) {
    if (items.Items(i)->Name == "GloStaat") staat = i;
    if (items.Items(i)->Name == "GloStaat_Bez") staatBez = i;
  }
  EXPECT_EQ(staatBez, staat + 1);
  EXPECT_EQ(context->GetGloParam("GloMandantSID", "x"), "-1");
  EXPECT_FALSE(context->GetGloParamBool("GloCancel", true));
  EXPECT_TRUE(context->GetGloParamBool("GloCacheForms", false));
  EXPECT_EQ(context->GetGloParamInt("GloPflichtColor", 0), 65535);
  EXPECT_EQ(context->GetGloParamInt("GloSollColor", 0), 65280);
  EXPECT_EQ(context->GetGloParam("GloLastTransRepliDate", ""), "31.12.1920");
  EXPECT_EQ(context->GetGloParam("GloProject", ""), "KAVOR kp");
  // GloSGUID is newly generated by each initGloVars, so only its form of 32 upper-case hex digits
  // is checked.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(context->GetGloParam("GloSGUID", "")).hasMatch());
  // Registered empty: the caller's default shows through.
  EXPECT_EQ(context->GetGloParam("GloPassw", "dflt"), "dflt");
}

// Every registered parameter in collection order with its kind and value,
// against a table kept apart from the code.
TEST_F(GlobalParams, RegistrationMatchesTheTable) {
  initGloVars();
  // The header line is skipped by mid(1). Each further line holds name, kind and value separated
  // by tabs. "*" accepts any non-empty value and "GUID" checks only the form.
  QFile f(QStringLiteral(NMQ_FIXTURES "/global_params/registration.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
  const TGloParams &items = storer.ParamStorer().Items();
  ASSERT_EQ(items.Count(), lines.size());
  for (int i = 0; i < items.Count(); ++i) {
    const QStringList cell = lines[i].split('\t');
    ASSERT_EQ(cell.size(), 3) << lines[i].toStdString();
    const TGloParam &item = *items.Items(i);
    EXPECT_EQ(item.Name, cell[0]);
    const TVarType type = item.Value.VarType();
    // Boolean variants count as "bool", other ordinal types as "int", and everything else as
    // "text".
    const QString kind = type == varBoolean ? "bool" : item.Value.IsOrdinal() ? "int" : "text";
    EXPECT_EQ(kind, cell[1]) << cell[0].toStdString();
    const QString value = item.Value.ToString();
    if (cell[2] == "*") EXPECT_FALSE(value.isEmpty()) << cell[0].toStdString();
    else if (cell[2] == "GUID") EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(value).hasMatch());
    else EXPECT_EQ(value, cell[2]) << cell[0].toStdString();
  }
}

TEST_F(GlobalParams, BlankValuesReadAsTheCallersDefault) {
  // A value made only of blanks reads as the caller's default for both the text and the integer
  // getter, while "0" is an ordinary value.
  context->SetGloParamStr("GloA", "   ");
  context->SetGloParamStr("GloB", "0");
  EXPECT_EQ(context->GetGloParam("GloA", "d"), "d");
  EXPECT_EQ(context->GetGloParamInt("GloA", 7), 7);
  EXPECT_EQ(context->GetGloParam("GloB", "d"), "0");
  // Never written: the default unchanged, for every getter.
  EXPECT_EQ(context->GetGloParam("GloNever", "d"), "d");
  EXPECT_EQ(context->GetGloParamInt("GloNever", -5), -5);
  EXPECT_TRUE(context->GetGloParamBool("GloNever", true));
  // A text that is no number fails instead of using the default.
  context->SetGloParamStr("GloText", "abc");
  // Unlike a blank value, text that is not a number raises a cast error instead of giving the
  // default.
  EXPECT_THROW(context->GetGloParamInt("GloText", 1), EVariantTypeCastError);
}

TEST_F(GlobalParams, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  // The two writes differ only in case and so reach one entry: the text "False" overwrites true,
  // and the entry keeps the spelling of its first write.
  context->SetGloParamBool("glocancel", true);
  context->SetGloParamStr("GLOCANCEL", "False");
  EXPECT_FALSE(context->GetGloParamBool("GloCancel", true));
  EXPECT_EQ(storer.ParamStorer().Items().FindParam("GloCancel")->Name, "glocancel");
  context->SetGloParamBool("GloFlag", true);
  // A boolean reads back as the text "True" and still reads as true through the boolean getter.
  EXPECT_EQ(context->GetGloParam("GloFlag", ""), "True");
  EXPECT_TRUE(context->GetGloParamBool("GloFlag", false));
  storer.ParamStorer().Items().FindParam("GloFlag")->ReadOnly = true;
  context->SetGloParamInt("GloFlag", 3);  // read-only is not consulted
  EXPECT_EQ(context->GetGloParamInt("GloFlag", 0), 3);
}

TEST_F(GlobalParams, SetGloParamDispatchesByVariantType) {
  // A byte-typed variant is stored as an integer.
  context->SetGloParam("GloByte", Variant::OfIntType(200, varByte));
  EXPECT_EQ(storer.ParamStorer().Items().FindParam("GloByte")->Value.VarType(), varInteger);
  context->SetGloParam("GloText", Variant::OfTextType("t", varOleStr));
  EXPECT_EQ(context->GetGloParam("GloText", ""), "t");
  // Once GloDate holds text, a date variant is refused with an exception that names the parameter
  // and the type code, and the old text stays.
  context->SetGloParam("GloDate", Variant(QString("old")));
  try {
    context->SetGloParam("GloDate", Variant(TDateTime(1.0)));
    FAIL() << "no exception";
  } catch (const EnmqException &e) {
    EXPECT_EQ(e.Message(), "GloDate: Ungültiger Parametertyp bei SetGloParam Ermittlung (7).");
  }
  EXPECT_EQ(context->GetGloParam("GloDate", ""), "old");
}

TEST(GlobalParamsNoContext, InitGloVarsNeedsTheContext) {
  // Without a context, registering the defaults throws.
  FreeNmqContext();
  EXPECT_THROW(initGloVars(), EnmqException);
}
