// TMatchControl: defaults and the pick-list set-up.
#include "data/match_control.h"

#include "foundation/string_routines.h"
#include "foundation/token_routines.h"

bool TMatchControl::InitPickList(const QString &itemLines, const QString &title,
                                 const QString &keyFields, const QString &displayField,
                                 bool acceptNoMatch, bool showKeyColumn) {
  const QString display = displayField.trimmed().isEmpty() ? keyFields : displayField;
  const QString semi = QStringLiteral(";");
  ResultFields = keyFields;
  RefKeyField = getToken(keyFields, semi, 1);
  SearchField = getToken(display, semi, 1);
  if (keyFields.compare(display, Qt::CaseInsensitive) != 0) {
    PickFields = keyFields + semi + display;
    if (showKeyColumn) {
      FieldList = display + semi + keyFields;
      ColumnLabelList = capitalizeWords(display) + semi + capitalizeWords(keyFields);
    } else {
      FieldList = display;
      ColumnLabelList = capitalizeWords(display);
    }
  } else {
    PickFields = keyFields;
    FieldList = keyFields;
    ColumnLabelList = capitalizeWords(keyFields);
  }
  DisplayFields = display;
  PickItems.SetText(itemLines);
  Title = title;
  AcceptNoMatch = acceptNoMatch;
  return true;
}
