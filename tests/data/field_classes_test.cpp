// The framework's field classes on an in-memory client dataset: CR LF
// texts, change callbacks, the display texts of dates and memos, and the
// lookup definition of string and integer fields.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QStringList>

#include "data/client_dataset.h"
#include "data/field_classes.h"
#include "platform/date_time.h"

namespace {

struct Recorder {
  void changed(QObject *sender, const Variant &value) {
    senders << sender;
    values << value;
  }
  void other(QObject *, const Variant &) { ++others; }
  QList<QObject *> senders;
  QList<Variant> values;
  int others = 0;
};

class FieldClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFieldDef(&cds, ftString, QStringLiteral("S"), 40);
    AddFieldDef(&cds, ftWideString, QStringLiteral("W"), 40);
    AddFieldDef(&cds, ftMemo, QStringLiteral("M"), 0);
    AddFieldDef(&cds, ftInteger, QStringLiteral("I"), 0);
    AddFieldDef(&cds, ftDate, QStringLiteral("D"), 0);
    AddFieldDef(&cds, ftDateTime, QStringLiteral("DT"), 0);
    CreateMemDataSet(&cds);
  }
  TField *f(const char *name) { return cds.FieldByName(QLatin1String(name)); }
  template <class T>
  T *as(const char *name) {
    return dynamic_cast<T *>(f(name));
  }

  TnmqClientDataSet cds;
};

// Each case stores a text and expects every lone LF and every lone CR to read back as CR LF, while
// an existing CR LF stays single; for example "a\n\rb" reads as "a\r\n\r\nb" because the LF and
// the following CR each become one break.
TEST_F(FieldClassesTest, TextFieldsGiveEveryLineBreakAsCrLf) {
  const struct {
    const char *stored;
    const char *read;
  } cases[] = {{"a\nb", "a\r\nb"},
               {"a\rb", "a\r\nb"},
               {"a\r\nb", "a\r\nb"},
               {"a\n\rb", "a\r\n\r\nb"},
               {"\n", "\r\n"},
               {"ab", "ab"}};
  for (const char *name : {"S", "W", "M"}) {
    for (const auto &c : cases) {
      // Appending a row and cancelling it afterwards gives each case a fresh row, so no stored
      // text carries over to the next case or field.
      cds.Append();
      f(name)->SetAsString(QLatin1String(c.stored));
      EXPECT_EQ(f(name)->AsString(), QLatin1String(c.read)) << name << " " << c.stored;
      cds.Cancel();
    }
  }
}

TEST_F(FieldClassesTest, CallBacksReceiveTheFieldAndItsValue) {
  Recorder recorder;
  // One member function of one recorder is registered on three fields, so the senders list is what
  // tells the fields apart.
  as<TnmqStringField>("S")->AddCallBack(TFieldCallBack(&recorder, &Recorder::changed));
  as<TnmqIntegerField>("I")->AddCallBack(TFieldCallBack(&recorder, &Recorder::changed));
  as<TnmqMemoField>("M")->AddCallBack(TFieldCallBack(&recorder, &Recorder::changed));
  cds.Append();  // a scroll: every registered field reports its (empty) value
  // Three callbacks are registered, so one value per field is expected.
  ASSERT_EQ(recorder.values.size(), 3);
  // Resetting the recorder drops the values reported by the scroll, so only the three edits below
  // are counted.
  recorder = Recorder();
  f("S")->SetAsString(QStringLiteral("a\nb"));
  f("I")->SetAsString(QStringLiteral("42"));
  f("M")->SetAsString(QStringLiteral("x\ry"));
  ASSERT_EQ(recorder.values.size(), 3);
  // Senders come back in the order in which the fields were set.
  EXPECT_EQ(recorder.senders, QList<QObject *>({f("S"), f("I"), f("M")}));
  EXPECT_EQ(recorder.values[0], Variant(QStringLiteral("a\r\nb")));
  EXPECT_EQ(recorder.values[1], Variant(42));
  // The integer field reports an integer variant, not the text "42" it was set from.
  EXPECT_EQ(recorder.values[1].VarType(), varInteger);
  EXPECT_EQ(recorder.values[2], Variant(QStringLiteral("x\r\ny")));

  // Deleting the only row: after the delete and after the scroll the fields
  // report the empty dataset's values.
  cds.Post();
  // The recorder is cleared after the post, so only the values reported by the delete are
  // compared.
  recorder = Recorder();
  cds.Delete();
  // After the delete the string fields report empty strings and the integer field reports 0, once
  // per field.
  const QList<Variant> empty({Variant(QString()), Variant(0), Variant(QString())});
  EXPECT_EQ(recorder.values, empty + empty);
}

// Callbacks are kept in a list, so one callback added twice is called twice, and deleting marks
// entries rather than removing them.
TEST_F(FieldClassesTest, DeletedCallBacksAreSkippedButStillCounted) {
  Recorder recorder;
  auto *s = as<TnmqStringField>("S");
  const TFieldCallBack changed(&recorder, &Recorder::changed);
  s->AddCallBack(changed);
  s->AddCallBack(changed);  // twice: called twice
  s->AddCallBack(TFieldCallBack(&recorder, &Recorder::other));
  cds.Append();
  recorder = Recorder();
  f("S")->SetAsString(QStringLiteral("x"));
  // Two calls reach changed (it was added twice) and one reaches other.
  EXPECT_EQ(recorder.values.size(), 2);
  EXPECT_EQ(recorder.others, 1);

  // Another object's pointer to the same member function clears both.
  Recorder stranger;
  // The two entries are matched by member function even though the object differs, so both changed
  // entries stop firing.
  s->DelCallBack(TFieldCallBack(&stranger, &Recorder::changed));
  // The count stays at 3 because deleted entries remain in the list.
  EXPECT_EQ(s->CallBackCount(), 3);
  f("S")->SetAsString(QStringLiteral("y"));
  // Only the other callback still runs: the values stay at 2 while the other count rises to 2.
  EXPECT_EQ(recorder.values.size(), 2);
  EXPECT_EQ(recorder.others, 2);
}

// Both the date and the date-time field are checked with the same three values.
TEST_F(FieldClassesTest, DatesHideTheOpenUpperDateAndNegativeDatesOnlyWhenDisplayed) {
  cds.Append();
  for (const char *name : {"D", "DT"}) {
    // The year-9999 date is hidden in DisplayText while Text still gives it in dd.mm.yyyy form.
    f(name)->SetAsDateTime(EncodeDate(9999, 1, 1));
    EXPECT_EQ(f(name)->DisplayText(), QString()) << name;
    EXPECT_EQ(f(name)->Text(), QStringLiteral("01.01.9999")) << name;
    // A negative date is hidden in the same way; Text still shows it.
    f(name)->SetAsDateTime(TDateTime(-2.0));  // 28.12.1899
    EXPECT_EQ(f(name)->DisplayText(), QString()) << name;
    EXPECT_EQ(f(name)->Text(), QStringLiteral("28.12.1899")) << name;
    // An ordinary date appears in DisplayText in the same dd.mm.yyyy form.
    f(name)->SetAsDateTime(EncodeDate(2024, 3, 1));
    EXPECT_EQ(f(name)->DisplayText(), QStringLiteral("01.03.2024")) << name;
  }
}

TEST_F(FieldClassesTest, AMemoDisplaysItsBeginningUpToTheDisplayWidth) {
  QString text;
  // Fifty copies of ten digits give a 500-character memo, well past the default display width of
  // 100.
  for (int i = 0; i < 50; ++i) text += QStringLiteral("0123456789");
  cds.Append();
  f("M")->SetAsString(text);
  EXPECT_EQ(f("M")->DisplayWidth(), 100);
  EXPECT_EQ(f("M")->DisplayText(), text.left(100));
  EXPECT_EQ(f("M")->Text(), text);
  // Narrowing the display width to 7 cuts DisplayText to the first seven characters.
  f("M")->SetDisplayWidth(7);
  EXPECT_EQ(f("M")->DisplayText(), QStringLiteral("0123456"));
  // A text shorter than the width is shown whole.
  f("M")->SetAsString(QStringLiteral("ab"));
  EXPECT_EQ(f("M")->DisplayText(), QStringLiteral("ab"));
}

TEST_F(FieldClassesTest, StringAndIntegerFieldsForwardTheirMatchEvents) {
  EXPECT_EQ(f("I")->Alignment(), taLeftJustify);
  // The string and the integer field are both used through their common match-control base.
  for (TnmqMatchControlField *field :
       {static_cast<TnmqMatchControlField *>(as<TnmqStringField>("S")),
        static_cast<TnmqMatchControlField *>(as<TnmqIntegerField>("I"))}) {
    ASSERT_NE(field->MatchControl(), nullptr);
    // A field's lookup definition starts with SID as its key field.
    EXPECT_EQ(field->MatchControl()->RefKeyField, QStringLiteral("SID"));
    int calls = 0;
    // Setting the handler on the field stores it in its match control, so both calls below reach
    // the same lambda and count 2.
    field->SetOnBeforeMatch([&](QObject *, TField *, TMatchControl *, int, bool &) { ++calls; });
    ASSERT_TRUE(field->MatchControl()->OnBeforeMatch);
    bool go = true;
    field->MatchControl()->OnBeforeMatch(nullptr, nullptr, field->MatchControl(), 0, go);
    field->OnBeforeMatch()(nullptr, nullptr, field->MatchControl(), 0, go);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(field->OnAfterMatch());
  }
}

}  // namespace
