// The date-time edit pair offscreen: layout and modes, the value and its
// midnight rule, limits, validation of both parts, routed events, and the
// data-aware pair on an in-memory dataset.
#include "controls/date_time_edit.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/edit_control.h"
#include "platform/dataset/client_dataset.h"
#include "platform/clock.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"
#include "tests/text_in_view.h"

namespace {

// Runs the date-time pair offscreen on a form with today pinned to noon on 15.02.2026, recording
// each OnChange value and each message shown through the scripted UI. Tests cover where the date
// and time parts sit and how big they are. They also cover the value and its rule that midnight
// leaves the time part empty, and the min and max limits that pull each other. Per-part enabled,
// read-only and tab-stop modes, validation of each part and key events handed to the pair's
// handlers are checked too. A second fixture binds TnmqDBDateTimeEdit to a two-record in-memory
// dataset, one record holding 05.01.2026 18:00 and one left null, to check reading, posting,
// Escape and read-only.
class DateTimeEditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    pair = new TnmqDateTimeEdit(&form);
    // Each change is stored with the value at that moment, so tests can count changes; the sender
    // must be the pair, not one of its parts.
    pair->OnChange = [this](QObject *sender) {
      EXPECT_EQ(sender, pair);
      changes << pair->DateTime();
    };
  }
  QString dateText() const { return pair->DatePart()->text(); }
  // The time part keeps its text in an inner QLineEdit.
  QString timeText() const { return pair->TimePart()->findChild<QLineEdit *>()->text(); }
  void key(QWidget *target, int code) {
    // Escape is sent with no text and every other key with "x".
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Escape ? QString() : QStringLiteral("x"));
    QApplication::sendEvent(target, &event);
  }

  PinnedClock clock{EncodeDate(2026, 2, 15) + 0.5};
  ScopedClock pinned{clock};
  ScriptedUiGuard ui;
  TnmqDateTimeEdit *pair = nullptr;
  QList<double> changes;
};

TEST_F(DateTimeEditTest, LaysOutBothPartsWithRoomForTheirTextsAndFollowsTheVisibleMode) {
  // 145 wide with the centre at 88, or wider where a part needs more room
  // for its text; the time part takes the rest.
  const int dateRoom = pair->DatePart()->minimumWidth(), timeRoom = pair->TimePart()->minimumWidth();
  // At the default 145 width the date part takes 86 and the time part starts at 90 with 55; a
  // part's minimum width for its text can only widen this.
  EXPECT_EQ(pair->size(), QSize(std::max(145, dateRoom + 4 + timeRoom), 21));
  EXPECT_EQ(pair->DatePart()->geometry(), QRect(0, 0, std::max(86, dateRoom), 21));
  EXPECT_EQ(pair->TimePart()->geometry(),
            QRect(pair->DatePart()->width() + 4, 0, pair->width() - pair->DatePart()->width() - 4, 21));
  EXPECT_EQ(pair->TimeEditFormat(), tfHourMin);
  pair->SetDateTime(EncodeDate(2024, 12, 31) + EncodeTime(23, 58, 0, 0));
  EXPECT_EQ(textInView(pair->DatePart()), "31.12.2024");
  EXPECT_EQ(textInView(pair->TimePart()->findChild<QLineEdit *>()), "23:58");

  form.show();  // a hidden widget hears of its resize only when shown
  pair->resize(100, 40);  // the height stays; the parts keep room for their texts
  EXPECT_EQ(pair->height(), 21);
  EXPECT_EQ(pair->width(), dateRoom + 4 + timeRoom);
  EXPECT_EQ(textInView(pair->DatePart()), "31.12.2024");
  EXPECT_EQ(textInView(pair->TimePart()->findChild<QLineEdit *>()), "23:58");

  // In time mode the hidden date part leaves the whole area to the time part, and SetFocus goes to
  // the time part; with both visible it goes to the date part.
  pair->SetVisibleMode(dtmTime);
  EXPECT_TRUE(pair->DatePart()->isHidden());
  EXPECT_EQ(pair->TimePart()->geometry(), QRect(QPoint(0, 0), pair->size()));
  pair->SetFocus();
  EXPECT_EQ(form.focusWidget(), pair->TimePart());
  pair->SetVisibleMode(dtmDateTime);
  pair->SetFocus();
  EXPECT_EQ(form.focusWidget(), pair->DatePart());
  // The date alone takes the room of its text, placed as narrowly as the
  // input dialog places it.
  pair->SetVisibleMode(dtmDate);
  // The requested 85 gives way to the date part's minimum width.
  pair->setGeometry(0, 0, 85, 21);
  EXPECT_EQ(pair->width(), dateRoom);
  EXPECT_EQ(textInView(pair->DatePart()), "31.12.2024");
}

TEST_F(DateTimeEditTest, DateTimeFillsBothPartsAndFiresOneChange) {
  pair->SetDateTime(EncodeDate(2026, 2, 3) + EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(dateText(), "03.02.2026");
  EXPECT_EQ(timeText(), "14:30");
  EXPECT_EQ(pair->DateTime(), EncodeDate(2026, 2, 3) + EncodeTime(14, 30, 0, 0));
  // Setting date and time together fires one change, not one per part.
  EXPECT_EQ(changes.size(), 1);

  pair->SetDateTime(EncodeDate(2026, 2, 3));  // midnight: the time part stays empty
  EXPECT_TRUE(timeText().isEmpty());
  // 0.0 counts as no value: both parts are empty and DateTime reports a negative number.
  pair->SetDateTime(0.0);
  EXPECT_TRUE(dateText().isEmpty());
  EXPECT_TRUE(timeText().isEmpty());
  EXPECT_LT(pair->DateTime(), 0.0);

  // With midnight shown the time part reads 00:00, and 0.0 then shows as 30.12.1899.
  pair->SetShowMidnight(true);
  EXPECT_EQ(timeText(), "00:00");
  pair->SetDateTime(0.0);
  EXPECT_EQ(dateText(), "30.12.1899");
  EXPECT_EQ(timeText(), "00:00");
  pair->SetShowMidnight(false);
  EXPECT_TRUE(timeText().isEmpty());
}

TEST_F(DateTimeEditTest, LimitsPullEachOtherAndBoundTheCalendar) {
  pair->SetMin(EncodeDate(2026, 3, 1) + 0.5);
  // A maximum below the minimum drags the minimum down to it, and the date part's calendar bounds
  // take the date alone, dropping the 0.25.
  pair->SetMax(EncodeDate(2026, 2, 1) + 0.25);
  EXPECT_EQ(pair->Min(), EncodeDate(2026, 2, 1) + 0.25);
  EXPECT_EQ(pair->DatePart()->MaxDate, EncodeDate(2026, 2, 1));
  EXPECT_EQ(pair->DatePart()->MinDate, EncodeDate(2026, 2, 1));
  // A minimum above the maximum raises the maximum to it.
  pair->SetMin(EncodeDate(2026, 4, 1));
  EXPECT_EQ(pair->Max(), EncodeDate(2026, 4, 1));
}

TEST_F(DateTimeEditTest, EnabledModeDateLeavesTheTimePartDisabledReadOnlyAndUnpainted) {
  pair->SetEditColor(0x00FFFF00);
  const TColor timeColour = widgetColor(pair->TimePart());
  // With only the date enabled, the time part is disabled and read-only and no longer takes the
  // edit colour.
  pair->SetnmqEnabledMode(dtmDate);
  EXPECT_TRUE(editControlOf(pair->DatePart())->Enabled());
  EXPECT_FALSE(editControlOf(pair->TimePart())->Enabled());
  EXPECT_FALSE(pair->DatePart()->isReadOnly());
  EXPECT_TRUE(pair->TimePart()->isReadOnly());
  pair->SetEditColor(0x0000FF00);
  EXPECT_EQ(widgetColor(pair->DatePart()), 0x0000FF00);
  EXPECT_NE(widgetColor(pair->TimePart()), 0x0000FF00);
  (void)timeColour;

  pair->SetnmqEnabledMode(dtmDateTime);
  // The read-only and tab-stop modes act per part, like the enabled mode.
  pair->SetReadOnlyMode(dtmTime);
  EXPECT_FALSE(pair->DatePart()->isReadOnly());
  EXPECT_TRUE(pair->TimePart()->isReadOnly());
  pair->SetTabStopMode(dtmDate);
  EXPECT_EQ(pair->DatePart()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  EXPECT_NE(pair->TimePart()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(DateTimeEditTest, ValidationAsksThePairAndEmptiesAnInvalidTime) {
  pair->SetDateTime(EncodeDate(2026, 2, 3) + 0.5);
  QList<double> asked;
  // The handler sees the pair's current value, not the typed text, and its error text is shown
  // once through the UI service.
  pair->OnValidate() = [&asked, this](QObject *sender, Variant &display, QString &errorText, bool &valid) {
    EXPECT_EQ(sender, pair);
    asked << display.ToDouble();
    errorText = QStringLiteral("nicht erlaubt");
    valid = false;
  };
  pair->DatePart()->setText(QStringLiteral("h"));
  EXPECT_FALSE(pair->DatePart()->ValidateEdit());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.first(), EncodeDate(2026, 2, 3) + 0.5);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().first().message.text, "nicht erlaubt");

  pair->OnValidate() = nullptr;
  // Without a handler "h" is taken as today, keeping the noon time the pair already had.
  EXPECT_TRUE(pair->DatePart()->ValidateEdit());
  EXPECT_EQ(pair->DateTime(), EncodeDate(2026, 2, 15) + 0.5);
  pair->TimePart()->findChild<QLineEdit *>()->setText(QStringLiteral("25:99"));
  // An invalid time empties the time part and leaves the date at midnight.
  pair->TimePart()->ValidateEdit();
  EXPECT_TRUE(timeText().isEmpty());
  EXPECT_EQ(pair->DateTime(), EncodeDate(2026, 2, 15));
}

TEST_F(DateTimeEditTest, PartEventsReachThePairsHandlersWithThePairAsSender) {
  QStringList seen;
  pair->OnKeyDown = [&seen, this](QObject *sender, QKeyEvent *) { seen << (sender == pair ? "down" : "?"); };
  pair->OnKeyPress = [&seen, this](QObject *sender, QKeyEvent *) { seen << (sender == pair ? "press" : "?"); };
  key(pair->DatePart(), Qt::Key_A);
  key(pair->TimePart(), Qt::Key_Escape);
  // The Escape press, sent without text, is heard as a key-down but not as a key-press.
  EXPECT_EQ(seen, QStringList({"down", "press", "down"}));
}

class DBDateTimeEditTest : public DateTimeEditTest {
 protected:
  void SetUp() override {
    DateTimeEditTest::SetUp();
    data.FieldDefs().Add(QStringLiteral("AM"), ftDateTime);
    data.CreateDataSet();
    for (const double value : {EncodeDate(2026, 1, 5) + 0.75, 0.0}) {
      data.Append();
      // A value of 0.0 is skipped, so the second record's field stays null.
      if (value != 0.0) data.FieldByName(QStringLiteral("AM"))->SetAsDateTime(value);
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
    db = new TnmqDBDateTimeEdit(&form);
  }
  TField *field() const { return data.FieldByName(QStringLiteral("AM")); }

  TClientDataSet data;
  TDataSource source;
  TnmqDBDateTimeEdit *db = nullptr;
};

TEST_F(DBDateTimeEditTest, FollowsTheRecordAndIsReadOnlyWhileUnbound) {
  EXPECT_TRUE(db->DatePart()->isReadOnly());
  db->SetDataField(QStringLiteral("AM"));
  db->SetDataSource(&source);
  // Once field and source are both set, the date part becomes editable and shows the first record.
  EXPECT_FALSE(db->DatePart()->isReadOnly());
  EXPECT_EQ(db->DateTime(), EncodeDate(2026, 1, 5) + 0.75);
  data.Next();
  // The second record's null field shows as an empty date.
  EXPECT_TRUE(db->DatePart()->text().isEmpty());
  data.Close();
  EXPECT_TRUE(db->DatePart()->isReadOnly());
  EXPECT_TRUE(db->DatePart()->text().isEmpty());
}

TEST_F(DBDateTimeEditTest, WritesTheFieldOnPostAndNullForAnEmptyDate) {
  db->SetDataField(QStringLiteral("AM"));
  db->SetDataSource(&source);
  // Setting a value puts the dataset into edit state.
  db->SetDateTime(EncodeDate(2026, 2, 1) + 0.5);
  EXPECT_EQ(data.State(), dsEdit);
  data.Post();
  EXPECT_EQ(field()->AsDateTime(), EncodeDate(2026, 2, 1) + 0.5);

  data.Edit();
  db->DatePart()->setText(QStringLiteral("+1"));
  db->DatePart()->setModified(true);
  data.Post();  // the typed date is read before the field is written
  // "+1" counts from the pinned today, 15.02 + 1 = 16.02, and the time of 12:00 already in the
  // pair stays.
  EXPECT_EQ(field()->AsDateTime(), EncodeDate(2026, 2, 16) + 0.5);

  // Clearing both parts writes null on posting.
  db->ClearAll();
  data.Post();
  EXPECT_TRUE(field()->IsNull());
}

TEST_F(DBDateTimeEditTest, EscapeReloadsTheFieldAndReadOnlyKeepsItUnwritten) {
  db->SetDataField(QStringLiteral("AM"));
  db->SetDataSource(&source);
  db->DatePart()->SetDate(EncodeDate(2027, 1, 1));
  // Escape drops the typed 2027 date and reloads the record's value.
  key(db->DatePart(), Qt::Key_Escape);
  EXPECT_EQ(db->DateTime(), EncodeDate(2026, 1, 5) + 0.75);
  data.Cancel();

  db->SetDBReadOnly(true);
  EXPECT_TRUE(db->DatePart()->isReadOnly());
  // With DB read-only, a new value neither enters edit state nor reaches the field.
  db->SetDateTime(EncodeDate(2027, 1, 1));
  EXPECT_EQ(data.State(), dsBrowse);
  data.Edit();
  data.Post();
  EXPECT_EQ(field()->AsDateTime(), EncodeDate(2026, 1, 5) + 0.75);
}

}  // namespace
