// TDateTime, its encode/decode routines, the clock and the German text forms.
#include "platform/clock.h"
#include "platform/dataset/cell_convert.h"
#include "platform/date_time.h"
#include "platform/date_time_format.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include <QDateTime>
#include <QVariant>

namespace {

// Builds a date-time from parts by joining the day number of the date with the time fraction; the
// time parts default to midnight.
TDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return TDateTime::Compose(EncodeDate(y, mo, d).DayNumber(), EncodeTime(h, mi, s, ms));
}

}  // namespace

TEST(DateTime, EpochAndQtConversions) {
  // Day 0 is 30.12.1899, so 1.1.1900 is day 2 and the time of day is the fraction of 86400
  // seconds; a null QDateTime converts to 0.
  EXPECT_EQ(EncodeDate(1899, 12, 30).Value(), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1).Value(), 2.0);
  EXPECT_EQ(EncodeDate(2024, 12, 24).Value(), 45650.0);
  const QDateTime q(QDate(2024, 2, 29), QTime(18, 30, 15, 250));
  const TDateTime v = TDateTime::FromQDateTime(q);
  EXPECT_DOUBLE_EQ(v, 45351 + (18 * 3600 + 30 * 60 + 15.25) / 86400);
  EXPECT_EQ(v.ToQDateTime(), q);
  EXPECT_EQ(TDateTime::FromQDateTime(QDateTime()).Value(), 0.0);
  EXPECT_FALSE(TDateTime(-700000.0).ToQDate().isValid());
}

TEST(DateTime, NegativeValuesKeepTheTimeOfDayUnsigned) {
  // -1.25 is 29.12.1899 06:00, not 18:00.
  const TDateTime v(-1.25);
  EXPECT_EQ(v.DayNumber(), -1);
  EXPECT_DOUBLE_EQ(v.TimeFraction(), 0.25);
  EXPECT_EQ(v.ToQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  // For a negative day, the fraction counts forward from the start of that day: -1 with 0.25 is
  // written -1.25, and IncDay moves 12:00 on day 0 back to -1.5.
  EXPECT_DOUBLE_EQ(TDateTime::Compose(-1, 0.25), -1.25);
  EXPECT_DOUBLE_EQ(IncDay(0.5, -1), -1.5);
}

TEST(DateTime, EncodeRejectsInvalidParts) {
  TDateTime r;
  // Leap years: 2024 and 2000 have 29 February, 2023 does not, and 1900, a century not divisible
  // by 400, does not either; year 0, month 13, hour 24 and minute 60 are refused.
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, r));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, r));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, r));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, r));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, r));
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
}

TEST(DateTime, DecodeRoundsToTheMillisecondWithCarry) {
  int y, m, d, h, mi, s, ms;
  // 0.99999999999 of a day is under a microsecond before midnight; decoding rounds to the
  // millisecond and carries, giving 1.1.2025 at 00:00:00.000.
  const TDateTime nearlyMidnight = dt(2024, 12, 31) + 0.99999999999;
  DecodeDate(nearlyMidnight, y, m, d);
  DecodeTime(nearlyMidnight, h, mi, s, ms);
  EXPECT_EQ(QDate(y, m, d), QDate(2025, 1, 1));
  EXPECT_EQ(h + mi + s + ms, 0);
  DecodeTime(dt(2024, 1, 1, 12, 34, 59, 600), h, mi, s, ms);
  EXPECT_EQ(QTime(h, mi, s, ms), QTime(12, 34, 59, 600));
  // DayOfWeek counts from Sunday as 1.
  EXPECT_EQ(DayOfWeek(dt(2024, 12, 29)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(dt(2024, 12, 30)), 2);
}

TEST(DateTime, TravelsInAVariantAsItsOwnType) {
  // The value keeps TDateTime as its meta type inside a QVariant.
  const QVariant v = QVariant::fromValue(TDateTime(45650.5));
  EXPECT_EQ(v.metaType(), QMetaType::fromType<TDateTime>());
  EXPECT_EQ(v.value<TDateTime>().Value(), 45650.5);
}

TEST(Clock, PinnedClockDrivesNowDateTimeAndTicks) {
  // The pinned clock starts at 1000 ticks with a UTC bias of -60 minutes; advancing 1500 ms moves
  // both the tick count, to 2500, and Now, to 13:00:01,500.
  PinnedClock pinned(dt(2024, 12, 24, 13, 0), 1000, -60);
  {
    ScopedClock scope(pinned);
    EXPECT_EQ(Date().Value(), dt(2024, 12, 24).Value());
    EXPECT_NEAR(Time(), 13.0 / 24, 1e-9);
    pinned.advanceMs(1500);
    EXPECT_EQ(GetTickCount(), 2500u);
    EXPECT_EQ(FormatDateTime("hh:nn:ss,zzz", Now()), "13:00:01,500");
    EXPECT_EQ(currentClock().utcBiasMinutes(), -60);
  }
  // Leaving the scope restores the previous clock.
  EXPECT_NE(&currentClock(), &pinned);
}

// The system clock's local time agrees with Qt's in every zone, minutes of
// the offset included.
TEST(Clock, SystemClockReadsTheLocalTimeOfTheZoneInForce) {
  const QByteArray oldZone = qgetenv("TZ");
  const auto qtNow = [] { return double(TDateTime::FromQDateTime(QDateTime::currentDateTime())); };
  // The zones include offsets with 30 and 45 minute parts; each Now must fall between two Qt
  // readings taken around it, and the old TZ is restored afterwards.
  for (const char *zone : {"UTC", "Asia/Kathmandu", "America/St_Johns", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    qputenv("TZ", zone);
    tzset();
    const double before = qtNow();
    const double now = Now();
    const double after = qtNow();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
  }
  if (oldZone.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldZone);
  tzset();
}

TEST(DateTimeFormat, FormatLetters) {
  const TDateTime v = dt(2024, 3, 5, 7, 8, 9, 45);
  struct Case { const char *format; const char *text; };
  // "m" right after an hour means minutes, text in quotes is literal, "/" prints the date
  // separator ".", capitals act like small letters, and c, ddddd, t and dddddd expand to the full,
  // short date, short time and long date forms.
  const Case cases[] = {
      {"dd.mm.yyyy hh:nn:ss", "05.03.2024 07:08:09"},
      {"d.m.yy h:n:s z", "5.3.24 7:8:9 45"},
      {"yymmdd_hhnnss", "240305_070809"},
      {"yyyy_mm_dd", "2024_03_05"},
      {"ddd dddd mmm mmmm", "Di Dienstag Mrz März"},
      {"hh:mm", "07:08"},
      {"dd/mm 'dd' \"hh\" zzz", "05.03 dd hh 045"},
      {"c", "05.03.2024 07:08:09"},
      {"ddddd t", "05.03.2024 07:08"},
      {"dddddd", "Dienstag, 5. März 2024"},
      {"DD.MM.YYYY HH:NN", "05.03.2024 07:08"},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatDateTime(c.format, v), c.text) << c.format;
  EXPECT_EQ(DateTimeToStr(dt(2024, 3, 5)), "05.03.2024");
}

TEST(DateTimeFormat, ReadsDatesAndTimes) {
  // With the clock pinned to 2025, "74" reads as 2074 and "75" as 1975, and a missing year takes
  // 2025.
  PinnedClock pinned(dt(2025, 6, 1));
  ScopedClock scope(pinned);
  // -1 in expected marks a text that must be refused; surrounding spaces and a trailing separator
  // are accepted, wrong separators, trailing letters, the empty text and 31.02 are not.
  struct Case { const char *text; const char *format; double expected; };  // -1: invalid
  const Case cases[] = {
      {"24.12.2024", "dd.mm.yyyy", dt(2024, 12, 24)},
      {" 1.2.2024 ", "dd.mm.yyyy", dt(2024, 2, 1)},
      {"24.12.74", "dd.mm.yy", dt(2074, 12, 24)},
      {"24.12.75", "dd.mm.yy", dt(1975, 12, 24)},
      {"24.12", "dd.mm.yyyy", dt(2025, 12, 24)},
      {"24.12.2024.", "dd.mm.yyyy", dt(2024, 12, 24)},
      {"12.24.2024", "mm.dd.yyyy", dt(2024, 12, 24)},
      {"31.02.2020", "dd.mm.yyyy", -1},
      {"24-12-2024", "dd.mm.yyyy", -1},
      {"24.12.2024x", "dd.mm.yyyy", -1},
      {"", "dd.mm.yyyy", -1},
  };
  for (const Case &c : cases) {
    TDateTime r = -1.0;
    const bool ok = TryStrToDate(c.text, r, c.format);
    EXPECT_EQ(ok, c.expected != -1) << c.text;
    if (ok) {
      EXPECT_EQ(r.Value(), c.expected) << c.text;
    }
  }
  EXPECT_DOUBLE_EQ(StrToTime("08:30"), 8.5 / 24);
  EXPECT_DOUBLE_EQ(StrToTime(" 8 "), 8.0 / 24);
  EXPECT_DOUBLE_EQ(StrToTime("00:00:01,500"), 1.5 / 86400);
  try {
    StrToTime("25:00");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "'25:00' ist keine gültige Zeit");
  }
  EXPECT_THROW(StrToTime("8:"), EConvertError);
  EXPECT_THROW(StrToDate("x"), EConvertError);
}

TEST(NumberFormat, FloatToStrWritesTheClassLibraryForm) {
  // The decimal separator is a comma, the exponent is written "E" with no plus sign or padding,
  // and 0.1 + 0.2 prints as 0,3 because only fifteen significant digits are shown.
  const struct { double value; const char *text; } cases[] = {
      {1.5, "1,5"}, {-0.25, "-0,25"}, {100, "100"}, {1.5e-7, "1,5E-7"},
      {1e20, "1E20"}, {-2.5e-300, "-2,5E-300"}, {0.1 + 0.2, "0,3"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The fixed date and time forms take a short way; it must agree with the
// formatter everywhere, across the years, before 1899 and around midnight.
TEST(DateTimeFormat, FixedFormsAgreeWithTheFormatter) {
  // Fixed values cover zero, negative days, just before midnight and the edges of the range; the
  // fixed seed makes the 5000 random values and 100 whole days the same on every run.
  std::vector<double> values = {0.0, -0.5, 1.0 - 1e-9, 45000.9999999, -693593.0, 2958465.5, -700000.25};
  std::mt19937_64 random(5);
  for (int i = 0; i < 5000; ++i) values.push_back(std::uniform_real_distribution<>(-693593, 2958466)(random));
  for (int i = 0; i < 100; ++i) values.push_back(double(int(random() % 60000)));
  for (const double value : values) {
    ASSERT_EQ(DateTimeToStr(value), FormatDateTime(QStringLiteral("c"), value)) << value;
    ASSERT_EQ(DateToStr(value), FormatDateTime(ShortDateFormat, value)) << value;
    ASSERT_EQ(TimeToStr(value), FormatDateTime(LongTimeFormat, value)) << value;
  }
}

// Date-times of the files' full form take a short way; it must read them
// as the date and the time read apart do, and refuse what they refuse.
TEST(DateTimeFormat, FullDateTimeTextsReadAsTheirParts) {
  // The fixed texts mix valid dates with day 00, month 13, hour 24, minute or second 60, year
  // 0000, stray spaces and wrong separators; a full text must succeed exactly when both parts do
  // and position 10 holds a space.
  QStringList texts = {QStringLiteral("29.02.2024 23:59:59"), QStringLiteral("29.02.2023 10:00:00"),
                       QStringLiteral("01.01.0001 00:00:00"), QStringLiteral("31.12.9999 23:59:59"),
                       QStringLiteral("00.01.2024 10:00:00"), QStringLiteral("05.13.2024 10:00:00"),
                       QStringLiteral("05.03.2024 24:00:00"), QStringLiteral("05.03.2024 12:60:00"),
                       QStringLiteral("05.03.2024 12:00:60"), QStringLiteral("05.03.0000 12:00:00"),
                       QStringLiteral(" 5.03.2024 12:00:00"), QStringLiteral("05.03.2024 12:00:0 "),
                       QStringLiteral("05.03.2024x12:00:00"), QStringLiteral("05-03-2024 12:00:00")};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i)
    texts << FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"),
                            std::uniform_real_distribution<>(-693593, 2958466)(random));
  for (const QString &text : texts) {
    TDateTime date, time, full;
    const bool parts = TryStrToDate(text.left(10), date) && TryStrToTime(text.mid(11), time) && text[10] == u' ';
    ASSERT_EQ(TryTextToDateTime(text, full), parts) << text.toStdString();
    if (parts) {
      ASSERT_EQ(full.Value(), TDateTime::Compose(date.DayNumber(), time.Value()).Value()) << text.toStdString();
    }
  }
}

// Plain values take a short way; it must give the fifteen-digit form
// exactly, at the edges of its range and for values of any digit count.
TEST(NumberFormat, FloatToStrGivesFifteenSignificantDigits) {
  // The reference is Qt's fifteen-significant-digit form with a comma; values it writes with an
  // exponent are skipped.
  const auto fifteenDigits = [](double value) {
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
  };
  std::vector<double> values = {1e-3, 0.00099999, 99999999999999.9, 99999999999999.0, 1e14 - 0.5,
                                1.0 / 3, 2.0 / 3, 0.1 + 0.2, 1234567.125, -0.001, 123456789012.345};
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    // Each random value has 0 to 8 decimal places and a magnitude between 1e-4 and 1e15, with a
    // random sign.
    const double scale = std::pow(10.0, int(random() % 9));
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<>(-4, 15)(random));
    values.push_back((random() % 2 ? -1 : 1) * std::round(magnitude * scale) / scale);
  }
  for (const double value : values) {
    const QString expected = fifteenDigits(value);
    if (expected.contains(QLatin1Char('e'))) continue;  // the exponent form has its own table
    ASSERT_EQ(FloatToStr(value), expected) << value;
  }
}
