// CallStdForm offscreen through the scripted UI service: creation without
// context, the cache rules, failing initialisation and the results of a
// modal run.
#include <QPointer>

#include "forms/form_opening.h"
#include "tests/forms/forms_fixture.h"

namespace {

// A form whose initialisation result, modal answer and cancel flag a test
// sets through statics, and which records its result code when freed.
class TfrmOpen : public TfrmnmqStdForm {
  Q_OBJECT

 public:
  // Counts every construction, including those made through the container constructor, which
  // delegates here, so tests can tell a reused cached form from a new one.
  explicit TfrmOpen(QWidget *owner = nullptr) : TfrmnmqStdForm(owner) {
    setObjectName(QStringLiteral("frmOpen"));
    ++created;
  }
  // A container creation raises both created and containers; the test with form style "0" expects
  // containers to reach 1.
  TfrmOpen(TnmqContainerCreation, QWidget *owner) : TfrmOpen(owner) { ++containers; }
  // Records the form's result code as it is destroyed, so a test can see that CallStdForm freed
  // the form and with which code.
  ~TfrmOpen() override { lastFreedResult = ResultCode(); }
  // Runs the base initialisation first, then raises the cancel flag when asked, and replaces the
  // base's return value with initResult when that is nonzero.
  int InitFromCallRecord(TnmqCallParams &record) override {
    const int base = TfrmnmqStdForm::InitFromCallRecord(record);
    if (cancelInInit) SetCancelFlag(true);
    return initResult != 0 ? initResult : base;
  }
  // The statics are shared by every instance and outlive each test, so the fixture's SetUp resets
  // them all.
  static inline int created = 0;
  static inline int containers = 0;
  static inline int initResult = 0;
  static inline bool cancelInInit = false;
  // Starts at 12345 in each test, so reading 0 or -1 shows that a TfrmOpen was destroyed during
  // that test.
  static inline int lastFreedResult = 12345;
};

// Behaves exactly like TfrmOpen under another class name; the exclusion test expects CallStdForm
// to leave a form of this class out of the cache even with GloCacheForms on.
class TfrmSqlWork : public TfrmOpen {
  Q_OBJECT

 public:
  using TfrmOpen::TfrmOpen;
};

class FormOpening : public FormsTest {
 protected:
  // FormStyle "4" maps to stdffs_Modal (see FormstyleFromText), and Result 7 is a marker that
  // shows whether CallStdForm wrote Result back.
  void SetUp() override {
    FormsTest::SetUp();
    TfrmOpen::created = TfrmOpen::containers = TfrmOpen::initResult = 0;
    TfrmOpen::cancelInInit = false;
    TfrmOpen::lastFreedResult = 12345;
    record.FormStyle = QStringLiteral("4");
    record.Result = 7;
  }
  TnmqCallParams record;
  // Receives the form that CallStdForm leaves open or cached; nullptr after a call means the form
  // was freed.
  TfrmnmqStdForm *form = nullptr;
};

TEST_F(FormOpening, AModalRunEndingWithOkGivesMrOkAndFreesTheForm) {
  // Queued answers serve the modal runs in order, one answer per run.
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(record.ResultString, "mrOk");
  // After a shown modal run the marker 7 is overwritten with 0, and the freed form reported result
  // code 0.
  EXPECT_EQ(record.Result, 0);
  EXPECT_EQ(TfrmOpen::lastFreedResult, 0);
  // A cancelled modal run leaves ResultString empty; "mrCancel" only appears when the cancel flag
  // stops the form before it is shown.
  ui->queueDialog([](QDialog &) { return int(mrCancel); });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(record.ResultString, "");
  EXPECT_EQ(record.Result, 0);
}

TEST_F(FormOpening, AFailingInitialisationFreesTheFormWithMinusOneAndLeavesTheRecord) {
  // A nonzero initialisation result stops CallStdForm before showing, so no answer is queued: the
  // form is freed with result code -1 and Result keeps 7.
  TfrmOpen::initResult = 1;
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(TfrmOpen::lastFreedResult, -1);
  EXPECT_EQ(record.Result, 7);
  EXPECT_TRUE(ui->records().isEmpty());  // never shown
}

TEST_F(FormOpening, TheCancelFlagGives99WithoutShowing) {
  // With the cancel flag raised in initialisation and KeepForm set, the form is kept and handed
  // back in record.Form, so the test deletes it itself.
  TfrmOpen::cancelInInit = true;
  record.KeepForm = true;
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(record.Result, 99);
  EXPECT_EQ(record.ResultString, "mrCancel");
  EXPECT_EQ(record.Form, form);
  EXPECT_TRUE(ui->records().isEmpty());
  delete form;
}

TEST_F(FormOpening, WithoutCacheEveryCallCreatesAndGloCacheFormsIsSwitchedOff) {
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(TfrmOpen::created, 2);
  // GloCacheForms is read with a default of true, so the expected false shows that CallStdForm
  // wrote the parameter when no cache existed.
  EXPECT_FALSE(nmqContext()->GetGloParamBool(QStringLiteral("GloCacheForms"), true));
}

TEST_F(FormOpening, WithoutContextTheCacheIsNotConsultedAndTheParameterNotTouched) {
  // Without a context, CallStdForm still opens and frees the form although a cache exists;
  // CreateNmqContext at the end puts back the context that SetUp made.
  FreeNmqContext();
  CreateFormCache();
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(record.ResultString, "mrOk");
  CreateNmqContext(&storer);
}

TEST_F(FormOpening, ACachedModalFormIsReusedHiddenAndNotAskedForRightsAgain) {
  CreateFormCache();
  setGloBool("GloCacheForms", true);
  QList<bool> rightsAsked;
  // Counts the callback calls with code 32; across two runs on one cached form exactly one is
  // expected.
  record.CallBack = [&](int code, TnmqParams &) {
    if (code == 32) rightsAsked << true;
    return 0;
  };
  QList<TfrmnmqStdForm *> shown;
  // Each of the two modal runs records the dialog it was given, so the test can check that both
  // runs showed the same instance.
  for (int run = 0; run < 2; ++run)
    ui->queueDialog([&](QDialog &dialog) {
      shown << dynamic_cast<TfrmnmqStdForm *>(&dialog);
      return int(mrOk);
    });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  ASSERT_NE(form, nullptr);
  // After a cached modal run the form stays in the cache and is handed back instead of freed.
  EXPECT_TRUE(FormCacheHolds(form));
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(TfrmOpen::created, 1);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(rightsAsked.size(), 1);
}

TEST_F(FormOpening, AVisibleCachedFormIsLeftAloneAndASecondInstanceIsMade) {
  CreateFormCache();
  setGloBool("GloCacheForms", true);
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  TfrmnmqStdForm *cached = form;
  // A visible cached form is not reused: the second call builds a new instance (created becomes 2)
  // and frees it after its run, while the cache keeps the first.
  cached->show();
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  TfrmnmqStdForm *second = nullptr;
  CallStdForm(formClassOf<TfrmOpen>(), second, record);
  EXPECT_EQ(TfrmOpen::created, 2);
  EXPECT_EQ(second, nullptr);  // the uncached one was freed
  EXPECT_TRUE(FormCacheHolds(cached));
  cached->hide();
}

TEST_F(FormOpening, ExcludedClassesAndNonModalCallsNeverTouchTheCache) {
  CreateFormCache();
  setGloBool("GloCacheForms", true);
  ui->queueDialog([](QDialog &) { return int(mrOk); });
  CallStdForm(formClassOf<TfrmSqlWork>(), form, record);
  EXPECT_EQ(form, nullptr);
  // Form style "1" is stdffs_Normal, which is not modal: the form is left open, kept out of the
  // cache, and Result keeps the marker 7.
  record.FormStyle = QStringLiteral("1");
  record.Result = 7;
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(FormCacheHolds(form));
  EXPECT_EQ(record.Result, 7);  // a form left open writes nothing back
  delete form;
  // Form style "0" is stdffs_Container; CallStdForm is expected to use the container constructor
  // once.
  record.FormStyle = QStringLiteral("0");
  CallStdForm(formClassOf<TfrmOpen>(), form, record);
  EXPECT_EQ(TfrmOpen::containers, 1);
  delete form;
}

}  // namespace

#include "form_opening_test.moc"
