// The standard form's firing patterns, the save and change questions, and
// its small text rules, driven by direct calls without showing the form.
#include <QCoreApplication>
#include <QRadioButton>
#include <QShowEvent>

#include "forms/std_form.h"
#include "tests/forms/forms_fixture.h"

namespace {

// TfrmProbe swaps the form's default answers and data operations for plain fields, so a test can
// set what DefaultCanEdit and DefaultCheckChangecount answer and can count the calls that reach
// Save, Delete and RefreshAll.
class TfrmProbe : public TfrmnmqStdForm {
  Q_OBJECT

 public:
  using TfrmnmqStdForm::TfrmnmqStdForm;
  bool defaultCanEdit = true;
  int saves = 0;
  // The value Save hands back: 0 lets ConfirmSave succeed, and -1 makes it fail, as the
  // ConfirmSaveChoice table shows.
  int saveResult = 0;
  int deletes = 0;
  // Counts RefreshAll calls; only the discard choice of ConfirmSave leads to one in the table
  // below.
  int refreshes = 0;
  bool DefaultCanEdit() override { return defaultCanEdit; }
  bool DefaultCheckChangecount() override { return changes; }
  int Save(const QString &) override { ++saves; return saveResult; }
  int Delete() override { ++deletes; return 0; }
  bool RefreshAll(bool) override { ++refreshes; return true; }
  // Sends a QShowEvent straight to the form, so it counts as shown without ever being displayed;
  // DoCheckChangecount reports changes only after this.
  void markShown() { QShowEvent show; QCoreApplication::sendEvent(this, &show); }
  // What DefaultCheckChangecount answers; it starts false.
  bool changes = false;
};

// One row of the DoCanEdit table: whether a handler is set, the result and done flag it writes,
// the default answer, and the expected permission.
struct PatternCase {
  bool handler;
  bool done;
  int result;
  bool defaultAnswer;
  bool expected;
};

class PatternB : public FormsTest, public ::testing::WithParamInterface<PatternCase> {};

// The result must be zero either way. With done set, a result of 0 grants even against a refusing
// default (third row). Without done, the default decides, but a result of 1 still refuses (fourth
// row: default true, answer false).
TEST_P(PatternB, APermissionIsGrantedByDoneWithZeroOrByTheDefaultWithZero) {
  const PatternCase c = GetParam();
  TfrmProbe form;
  form.AfterConstruction();
  form.defaultCanEdit = c.defaultAnswer;
  if (c.handler)
    form.OnCanEdit = [c](TfrmnmqStdForm *, int &result, bool &done) {
      result = c.result;
      done = c.done;
    };
  EXPECT_EQ(form.DoCanEdit(), c.expected);
}

// The first two rows have no handler, so the answer is simply the default.
INSTANTIATE_TEST_SUITE_P(Cases, PatternB,
                         ::testing::Values(PatternCase{false, false, 0, true, true},
                                           PatternCase{false, false, 0, false, false},
                                           PatternCase{true, true, 0, false, true},    // done overrides a refusing default
                                           PatternCase{true, false, 1, true, false},   // a result refuses without done
                                           PatternCase{true, true, 1, true, false}));

// For DoDelQuery, a handler's result counts only when it also sets done: 99 without done still
// gives the default 0. DoEnableDetails keeps its answer, and DetailsEnabled reads it back.
TEST_F(FormsTest, PatternAFallsBackToTheDefaultUnlessDoneAndPatternCStoresTheFlag) {
  TfrmProbe form;
  form.AfterConstruction();
  EXPECT_EQ(form.DoDelQuery(), 0);
  form.OnDelQuery = [](TfrmnmqStdForm *, int &result, bool &) { result = 99; };
  EXPECT_EQ(form.DoDelQuery(), 0);
  form.OnDelQuery = [](TfrmnmqStdForm *, int &result, bool &done) { result = 99; done = true; };
  EXPECT_EQ(form.DoDelQuery(), 99);
  form.OnEnableDetails = [](TfrmnmqStdForm *, int &result, bool enable, bool &done) {
    // Answers 1 when asked to disable, so DoEnableDetails(false) yields false.
    result = enable ? 0 : 1;
    done = true;
  };
  EXPECT_FALSE(form.DoEnableDetails(false));
  EXPECT_FALSE(form.DetailsEnabled());
  EXPECT_TRUE(form.DoEnableDetails(true));
  EXPECT_TRUE(form.DetailsEnabled());
}

// If OnCanSaveData refuses, DoSaveData answers 99 and OnSaveData never fires. Without that
// handler, one save fires OnSaveData and OnAfterSave once and answers 0. Under GloBenchmark it
// answers 1, and OnAfterSave stays at one call.
TEST_F(FormsTest, DoSaveDataAnswers99WithoutFiringWhenSavingIsRefused) {
  TfrmProbe form;
  form.AfterConstruction();
  int fired = 0, afterSave = 0;
  form.OnSaveData = [&](TfrmnmqStdForm *, int &, const QString &, bool &) { ++fired; };
  form.OnAfterSave = [&](TfrmnmqStdForm *, int &, bool &) { ++afterSave; };
  form.OnCanSaveData = [](TfrmnmqStdForm *, bool &canSave) { canSave = false; };
  EXPECT_EQ(form.DoSaveData(QStringLiteral("j")), 99);
  EXPECT_EQ(fired, 0);
  // With the refusing handler gone, saving is allowed again.
  form.OnCanSaveData = nullptr;
  EXPECT_EQ(form.DoSaveData(QStringLiteral("j")), 0);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(afterSave, 1);
  setGloBool("GloBenchmark", true);
  EXPECT_EQ(form.DoSaveData(QStringLiteral("j")), 1);  // the benchmark default
  EXPECT_EQ(afterSave, 1);
}

// Changes count only once the form has been shown and GloBenchmark is off. A true answer also sets
// Modified. A handler that is done with result 0 overrides the probe's true default.
TEST_F(FormsTest, ChangesCountOnlyOnAShownFormOutsideTheBenchmark) {
  TfrmProbe form;
  form.AfterConstruction();
  form.changes = true;
  // Not shown yet, so this is false even though changes is true.
  EXPECT_FALSE(form.DoCheckChangecount());
  form.markShown();
  EXPECT_TRUE(form.DoCheckChangecount());
  EXPECT_TRUE(form.Modified());
  setGloBool("GloBenchmark", true);
  EXPECT_FALSE(form.DoCheckChangecount());
  setGloBool("GloBenchmark", false);
  form.OnCheckChangecount = [](TfrmnmqStdForm *, int &result, bool &done) { result = 0; done = true; };
  EXPECT_FALSE(form.DoCheckChangecount());
  form.hide();
}

// One ConfirmSave scenario, together with the Save and RefreshAll calls expected from it.
struct ConfirmCase {
  bool ask;         // Speichern_abfragen
  int option;       // the three-way dialog's option: 1 save, 2 discard, 0 cancelled
  int saveResult;
  bool expected;
  int saves;
  int refreshes;
};

class ConfirmSaveChoice : public FormsTest, public ::testing::WithParamInterface<ConfirmCase> {};

// Without the question, ConfirmSave saves at once. Choosing save answers whatever the save brings:
// 0 gives true, -1 gives false. Discarding calls RefreshAll instead of Save and answers true.
// Cancelling does neither and answers false.
TEST_P(ConfirmSaveChoice, SavesDiscardsOrCancelsAsChosen) {
  const ConfirmCase c = GetParam();
  // The question setting is written before the form is built and initialised.
  nmqContext()->SetParamBool(QStringLiteral("Formulare"), QStringLiteral("Allgemein"), QStringLiteral("Speichern_abfragen"),
                             c.ask);
  TfrmProbe form;
  form.AfterConstruction();
  // Shown and with changes, so ConfirmSave has unsaved work to settle.
  form.markShown();
  form.changes = true;
  form.saveResult = c.saveResult;
  if (c.ask)
    ui->queueDialog([&](QDialog &dialog) {
      const QList<QRadioButton *> options = dialog.findChildren<QRadioButton *>();
      if (c.option == 0) return int(QDialog::Rejected);
      options.at(c.option - 1)->setChecked(true);
      return int(QDialog::Accepted);
    });
  EXPECT_EQ(form.ConfirmSave(true), c.expected);
  EXPECT_EQ(form.saves, c.saves);
  EXPECT_EQ(form.refreshes, c.refreshes);
  // Each asked case records exactly one UI interaction; the unasked case records none.
  EXPECT_EQ(ui->records().size(), c.ask ? 1 : 0);
  form.hide();
}

INSTANTIATE_TEST_SUITE_P(Choices, ConfirmSaveChoice,
                         ::testing::Values(ConfirmCase{false, 0, 0, true, 1, 0},   // no question: saved
                                           ConfirmCase{true, 1, 0, true, 1, 0},
                                           ConfirmCase{true, 1, -1, false, 1, 0},  // a failed save keeps the form
                                           ConfirmCase{true, 2, 0, true, 0, 1},
                                           ConfirmCase{true, 0, 0, false, 0, 0}));

// A name equal to the class name without its leading T is kept whole. Otherwise a trailing "_"
// plus digits is dropped: frmZ_12 becomes frmZ. That does not happen when the digits start with 0
// (frmA_0, frmY_01) or when the tail is not all digits (frm_a1).
TEST(FormBaseName, DropsATrailingNumberUnlessItStartsWithZero) {
  const struct {
    const char *className, *name, *expected;
  } cases[] = {{"TfrmMain_3", "frmMain_3", "frmMain_3"}, {"TfrmOther", "frmMain_3", "frmMain"},
               {"TfrmX", "frmA_0", "frmA_0"},           {"TfrmX", "frmY_01", "frmY_01"},
               {"TfrmX", "frmZ_12", "frmZ"},            {"TfrmX", "frm_a1", "frm_a1"}};
  for (const auto &c : cases)
    EXPECT_EQ(formBaseName(QString::fromLatin1(c.className), QString::fromLatin1(c.name)), QString::fromLatin1(c.expected))
        << c.name;
}

// 0 maps to Ok, 1 and 99 to Abbruch, and -1 and 2 to Fehler.
TEST(ResultWord, NamesTheResultCodes) {
  EXPECT_EQ(TfrmnmqStdForm::ResultWord(0), "Ok");
  EXPECT_EQ(TfrmnmqStdForm::ResultWord(1), "Abbruch");
  EXPECT_EQ(TfrmnmqStdForm::ResultWord(99), "Abbruch");
  EXPECT_EQ(TfrmnmqStdForm::ResultWord(-1), "Fehler");
  EXPECT_EQ(TfrmnmqStdForm::ResultWord(2), "Fehler");
}

// Keeps the last text passed to SetTitle, so ShowTitle's output can be checked.
class TfrmTitled : public TfrmnmqStdForm {
  Q_OBJECT

 public:
  using TfrmnmqStdForm::TfrmnmqStdForm;
  QString title;
  void SetTitle(const QString &text) override { title = text; }
};

// With the flag set, ShowTitle appends the suffix in double quotes after the title and a space, or
// shows the title alone for an empty suffix. Without the flag, the suffix alone becomes the title.
TEST_F(FormsTest, ShowTitleQuotesTheSuffixAfterTheTitle) {
  TfrmTitled form;
  form.AfterConstruction();
  form.nmqStdFormParamsObj().Title = QStringLiteral("Teilnehmer");
  form.ShowTitle(QStringLiteral("S01"), true);
  EXPECT_EQ(form.title, "Teilnehmer \"S01\"");
  form.ShowTitle(QString(), true);
  EXPECT_EQ(form.title, "Teilnehmer");
  form.ShowTitle(QStringLiteral("S01"), false);
  EXPECT_EQ(form.title, "S01");
}

// Showing a modal form in new mode starts timerNew at 250 ms. The tick runs New, and since it
// answers -1, the form hides itself and stops the timer.
TEST_F(FormsTest, AModalNewFormWhoseNewFailsClosesItselfOnItsTimer) {
  class TfrmFailingNew : public TfrmnmqStdForm {
   public:
    using TfrmnmqStdForm::TfrmnmqStdForm;
    int New(int) override { return -1; }
  } form;
  form.AfterConstruction();
  form.nmqStdFormParamsObj().Formstyle = stdffs_Modal;
  form.nmqStdFormParamsObj().Modus = stdfmod_New;
  form.show();
  EXPECT_TRUE(form.timerNew->isActive());
  EXPECT_EQ(form.timerNew->interval(), 250);
  // Calls the tick handler directly instead of waiting for the timer.
  form.timerNewTimer();  // the timer's tick
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.timerNew->isActive());
}

// Without a callback, ReadInteger answers 0, not the default 7. With one, reads send code 12 and
// writes send code 13. The form's object name, the section, the ident and the value travel in the
// parameter list.
TEST_F(FormsTest, TheReadMethodsAskTheCallerAndAnswerEmptyWithoutOne) {
  TfrmnmqStdForm form;
  form.setObjectName(QStringLiteral("frmRead"));
  form.AfterConstruction();
  EXPECT_EQ(form.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), 7), 0);
  QList<QStringList> sent;
  form.SetCallBack([&](int code, TnmqParams &params) {
    QStringList texts{QString::number(code)};
    for (const Variant &v : params) texts << v.ToString();
    sent << texts;
    // params[5] is the slot sent empty, right after the default. ReadInteger turns the string
    // written there into 42.
    params[5] = QStringLiteral("42");
    return 0;
  });
  EXPECT_EQ(form.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), 7), 42);
  form.WriteString(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("x"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0], QStringList({"12", "5", "frmRead", "S", "I", "7", "", "0"}));
  EXPECT_EQ(sent[1], QStringList({"13", "6", "frmRead", "S", "T", "x", "", "0"}));
}

}  // namespace

#include "std_form_events_test.moc"
