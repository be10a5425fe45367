// Reading dates by mask, the German date and time readers and the form
// tests of date and number texts.
#include "foundation/date_parsing.h"

#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/trim_routines.h"

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The class library's copy: a start before the first character counts as
// the first character; a start past the end gives an empty text.
QString copyAt(const QString &text, int pos1, int count) {
  return text.mid(qMax(pos1, 1) - 1, count);
}

// 1-based position of the part in the mask, 0 when it is not there.
int partPos(const QString &mask, const char *part) {
  return mask.indexOf(QLatin1String(part)) + 1;
}

QString normaliseMask(const QString &mask) {
  QString m = mask.toLower();
  m.replace(u't', u'd').replace(u'j', u'y');
  return Trim(m);
}

// The mask for a text given without one: day, month and year separated by
// the separator the text uses, or the compact forms of 6 and 8 characters.
QString maskFromText(const QString &text) {
  QString sep;
  if (text.contains(DateSeparator)) {
    sep = DateSeparator;
  } else {
    for (QChar c : {u'.', u'/', u',', u'-'})
      if (text.contains(c)) sep = c;
  }
  if (text.size() == 6) return QStringLiteral("ddmmyy");
  if (text.size() == 8)
    return sep.isEmpty() ? QStringLiteral("ddmmyyyy") : "dd" + sep + "mm" + sep + "yy";
  return "dd" + sep + "mm" + sep + "yyyy";
}

// Two characters at the mask's part, "00" when the part or the text is
// missing there.
QString timePart(const QString &mask, const QString &text, const char *part) {
  const int p = partPos(mask, part);
  const QString s = p > 0 ? copyAt(text, p, 2) : QString();
  return s.isEmpty() ? QStringLiteral("00") : s;
}

}  // namespace

TDateTime ParseDateByMask(const QString &mask, const QString &text) {
  if (isEmpty(text)) return 0.0;
  QString m = normaliseMask(mask);
  if (m == QLatin1String("99999")) return strToFloatSafe(text);
  if (m.isEmpty()) m = maskFromText(text);

  QString dateText = copyAt(text, partPos(m, "dd"), 2) + DateSeparator +
                     copyAt(text, partPos(m, "mm"), 2) + DateSeparator;
  QString format = QStringLiteral("dd.mm.");
  if (partPos(m, "yyyy") > 0) {
    dateText += copyAt(text, partPos(m, "yyyy"), 4);
    format += QLatin1String("yyyy");
  } else if (partPos(m, "yy") > 0) {
    dateText += copyAt(text, partPos(m, "yy"), 2);
    format += QLatin1String("yy");
  } else {
    dateText += FormatDateTime(QStringLiteral("yyyy"), Date());
    format += QLatin1String("yyyy");
  }
  if (dateText.startsWith(QLatin1String("00."))) return 0.0;

  TDateTime date;
  if (!TryStrToDate(dateText, date, format)) return -1.0;
  const int hourPos = partPos(m, "hh");
  if (hourPos == 0 || text.size() < hourPos) return date;
  const QString timeText = timePart(m, text, "hh") + TimeSeparator + timePart(m, text, "nn") +
                           TimeSeparator + timePart(m, text, "ss");
  TDateTime time;
  if (!TryStrToTime(timeText, time)) return -1.0;
  return TDateTime::Compose(date.DayNumber(), time);
}

TDateTime strToDateByMask(const QString &text, const QString &mask) {
  return ParseDateByMask(mask, text);
}

TDateTime strToDateDE(const QString &text) {
  return ParseDateByMask(QStringLiteral("dd.mm.yyyy"), text);
}

TDateTime strToTimeSafe(const QString &text) {
  return isEmpty(text) ? TDateTime(0.0) : StrToTime(text);
}

TDateTime yyyymmddToDate(const QString &text) {
  if (isEmpty(text)) return 0.0;
  return strToDateDE(copyAt(text, 7, 2) + u'.' + copyAt(text, 5, 2) + u'.' + copyAt(text, 1, 4));
}

bool isDateText(const QString &text) {
  if (text.size() != 10) return false;
  const auto inRange = [&](int i, char lo, char hi) {
    return text[i] >= QChar(lo) && text[i] <= QChar(hi);
  };
  return inRange(0, '0', '3') && isAsciiDigit(text[1]) && text[2] == u'.' &&
         inRange(3, '0', '1') && isAsciiDigit(text[4]) && text[5] == u'.' &&
         isAsciiDigit(text[6]) && isAsciiDigit(text[7]) && isAsciiDigit(text[8]) &&
         isAsciiDigit(text[9]);
}

bool matchesNumberMask(const QString &mask, const QString &text) {
  const QString m = QString(mask).remove(u' ');
  const QString t = QString(text).remove(u' ');
  if (m.size() != t.size()) return false;
  for (int i = 0; i < m.size(); ++i) {
    const bool ok = (m[i] == u'.' && t[i] == u'.') || (m[i] == u'9' && isAsciiDigit(t[i]));
    if (!ok) return false;
  }
  return true;
}
