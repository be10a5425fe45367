// The stored form of dates, read and written by hand, and the wall-clock
// date-time that the drivers read dates into.
#include "platform/db/db_value.h"
#include "platform/db/stored_date.h"

#include <gtest/gtest.h>

namespace {

// One text and whether it should read; the date and time fields default to zero, so the invalid
// cases give only the text and false.
struct ParseCase {
  const char *text;
  bool valid;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Each text goes through three readers: bytes with a length, a QStringView into a DbDateTime, and
// the QString form that returns a QDateTime, invalid on failure. All three must agree on validity
// and, where valid, on the fields. A missing time part reads as zero, so "2024-05-06 07:08" gives
// 07:08:00.
TEST(StoredDate, ReadsTheStoredShapesAndNothingElse) {
  const ParseCase cases[] = {
      {"2024-05-06 07:08:09", true, 2024, 5, 6, 7, 8, 9},
      {"2024-05-06", true, 2024, 5, 6, 0, 0, 0},
      {"2024-05-06 07:08", true, 2024, 5, 6, 7, 8, 0},
      {"2024-05-06T07:08:09", true, 2024, 5, 6, 7, 8, 9},
      {"0001-01-01 00:00:00", true, 1, 1, 1, 0, 0, 0},
      {"9999-12-31 23:59:59", true, 9999, 12, 31, 23, 59, 59},
      {"2024-02-29 12:00:00", true, 2024, 2, 29, 12, 0, 0},
      {"2024-05-06 07:08:09\n", true, 2024, 5, 6, 7, 8, 9},  // one final line end passes
      {"2024-05-06 07:08:09\n\n", false},
      {"2023-02-29 12:00:00", false},  // no such day
      {"2024-13-01", false},
      {"0000-01-01", false},  // there is no year 0
      {"2024-05-06 24:00:00", false},
      {"2024-05-06 07:60:00", false},
      {"2024-05-06 07:08:60", false},
      {"2024-5-6", false},
      {"2024-05-06 7:08:09", false},
      {"2024/05/06", false},
      {"2024-05-06_07:08:09", false},
      {"2024-05-06 07:08:09.5", false},
      {" 2024-05-06", false},
      {"2024-05-06 ", false},
      {"+024-05-06", false},
      {"", false},
      {"06.05.2024", false},
  };
  for (const ParseCase &c : cases) {
    const QByteArray bytes(c.text);
    DbDateTime fromBytes, fromText;
    const bool byBytes = parseStoredDate(bytes.constData(), bytes.size(), fromBytes);
    const bool byText = parseStoredDate(QStringView(QString::fromLatin1(bytes)), fromText);
    EXPECT_EQ(byBytes, c.valid) << c.text;
    EXPECT_EQ(byText, c.valid) << c.text;
    EXPECT_EQ(parseStoredDate(QString::fromLatin1(bytes)).isValid(), c.valid) << c.text;
    // A case whose readers already failed has been reported above, and its zero fields would make
    // no valid expected value.
    if (!c.valid || !byBytes || !byText) continue;
    const DbDateTime expected{QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second)};
    EXPECT_EQ(fromBytes, expected) << c.text;
    EXPECT_EQ(fromText, expected) << c.text;
    EXPECT_EQ(parseStoredDate(QString::fromLatin1(bytes)), QDateTime(expected.date, expected.time)) << c.text;
  }
  // Digits of other scripts are no digits of the stored form.
  DbDateTime ignored;
  EXPECT_FALSE(parseStoredDate(QStringView(QStringLiteral("２０２４-05-06")), ignored));
  // A null pointer with length zero reads as no date.
  EXPECT_FALSE(parseStoredDate(nullptr, 0, ignored));
}

// The short form is "yyyy-MM-dd hh:mm:ss", zero-padded, with milliseconds dropped: year 12 at
// 00:00:00.999 gives "0012-01-02 00:00:00". Year 10000 gets the longer text, and an invalid date
// or time gives an empty string.
TEST(StoredDate, WritesNineteenCharactersOrTheLongFormForOtherYears) {
  EXPECT_EQ(storedDateText(DbDateTime{QDate(2024, 5, 6), QTime(7, 8, 9)}), QStringLiteral("2024-05-06 07:08:09"));
  EXPECT_EQ(storedDateText(DbDateTime{QDate(12, 1, 2), QTime(0, 0, 0, 999)}), QStringLiteral("0012-01-02 00:00:00"));
  EXPECT_EQ(storedDateText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), QStringLiteral("1999-12-31 23:59:59"));
  EXPECT_EQ(storedDateText(QDateTime(QDate(10000, 1, 1), QTime(0, 0))), QStringLiteral("10000-01-01 00:00:00"));
  EXPECT_EQ(storedDateText(DbDateTime{QDate(10000, 1, 1), QTime(0, 0)}), QStringLiteral("10000-01-01 00:00:00"));
  EXPECT_EQ(storedDateText(QDateTime()), QString());
  EXPECT_EQ(storedDateText(DbDateTime()), QString());
  EXPECT_EQ(storedDateText(DbDateTime{QDate(2024, 1, 1), QTime()}), QString());
  // The buffer holds just the nineteen characters of the short form, and writeStoredDate returns
  // false for year 10000 and for year -1.
  char out[19];
  EXPECT_FALSE(writeStoredDate(QDate(10000, 1, 1), QTime(0, 0), out));
  EXPECT_FALSE(writeStoredDate(QDate(-1, 1, 1), QTime(0, 0), out));
}

// A DbValue read from wall-clock fields has the DateTime kind and converts to the local QDateTime
// they stand for. Its text and bytes are the stored form, and toInt gives 0. It equals a DbValue
// of that QDateTime in both orders, but not the same text. toWallClock gets the fields back from
// the fields, the local QDateTime or the stored text, and gives an empty DbDateTime for an
// integer.
TEST(DbValueDate, AWallClockDateActsAsTheLocalDateTimeItStandsFor) {
  const DbDateTime fields{QDate(2024, 5, 6), QTime(7, 8, 9)};
  const QDateTime local(fields.date, fields.time);
  const DbValue read(fields);
  EXPECT_EQ(read.kind(), DbValue::Kind::DateTime);
  EXPECT_FALSE(read.isNull());
  EXPECT_EQ(read.toDateTime(), local);
  EXPECT_EQ(read.toDateTime().timeSpec(), Qt::LocalTime);
  EXPECT_EQ(read.toText(), QStringLiteral("2024-05-06 07:08:09"));
  EXPECT_EQ(read.toBytes(), QByteArray("2024-05-06 07:08:09"));
  EXPECT_EQ(read.toInt(), 0);
  EXPECT_TRUE(read == DbValue(local));
  EXPECT_TRUE(DbValue(local) == read);
  EXPECT_TRUE(read == DbValue(fields));
  EXPECT_FALSE(read == DbValue(DbDateTime{fields.date, QTime(7, 8, 10)}));
  EXPECT_FALSE(read == DbValue(QStringLiteral("2024-05-06 07:08:09")));
  EXPECT_EQ(read.toWallClock(), fields);
  EXPECT_EQ(DbValue(local).toWallClock(), fields);
  EXPECT_EQ(DbValue(QStringLiteral("2024-05-06 07:08:09")).toWallClock(), fields);
  EXPECT_EQ(DbValue(7).toWallClock(), DbDateTime());

  // Invalid fields still keep the DateTime kind; they give empty text and equal a DbValue of an
  // invalid QDateTime.
  const DbValue invalid{DbDateTime()};
  EXPECT_EQ(invalid.kind(), DbValue::Kind::DateTime);
  EXPECT_FALSE(invalid.toDateTime().isValid());
  EXPECT_EQ(invalid.toText(), QString());
  EXPECT_TRUE(invalid == DbValue(QDateTime()));
}

}  // namespace
