// Small library routines: defaults, date-time parts, separated lists and
// variant type tests.
#include "foundation/library_routines.h"

#include "foundation/small_text_routines.h"
#include "platform/variant.h"

// A blank text answers the default. Otherwise the text itself is returned.
QString DefaultText(const QString &text, const QString &defaultText) {
  return isEmpty(text) ? defaultText : text;
}

TDateTime ReplaceTimeOf(TDateTime value, TDateTime time) {
  // Only value's day number and time's time fraction are kept, so value's time of day and time's
  // date are both dropped.
  return TDateTime::Compose(value.DayNumber(), time.TimeFraction());
}

QString AppendSeparated(QString &list, const QString &item, const QString &separator) {
  if (!isEmpty(item)) {
    // The separator goes only between items. An empty list gets none, and a blank item adds
    // neither separator nor item.
    if (!list.isEmpty()) list += separator;
    list += item;
  }
  return list;
}

bool CheckVariantType(const Variant &value, const QList<int> &allowed) {
  // The type code is converted to int before the look-up, so an empty allowed list answers false.
  return allowed.contains(int(value.VarType()));
}
