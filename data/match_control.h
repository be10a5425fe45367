// TMatchControl: the definition of one lookup, as far as the framework's
// fields and the engine's dialogs use it: the settings of a fixed pick list
// and the two events that a lookup run calls. The run itself, the stored
// definitions and the selection dialog belong to the lookup controls.
#pragma once

#include <QString>
#include <functional>

#include "platform/string_list.h"

class QObject;
class TField;
class TMatchControl;

// Called before and after a lookup run with the sender, the field the run
// serves, the definition, the run's result code and an in-out flag that
// cancels the run when set to false.
using TMatchFilterEvent = std::function<void(QObject *sender, TField *field,
                                             TMatchControl *matchControl, int resultCode,
                                             bool &continueRun)>;

class TMatchControl {
 public:
  TMatchControl() = default;
  TMatchControl(const TMatchControl &) = delete;
  TMatchControl &operator=(const TMatchControl &) = delete;

  QString RefKeyField = QStringLiteral("SID");  // key field of the reference table
  QString FieldList;        // ";"-list of the columns selected and shown
  QString DisplayFields;    // ";"-list of the fields forming the shown text
  QString SearchField = QStringLiteral("BEZ");  // ";"-list searched with the typed text
  QString ResultFields;     // ";"-list returned; the first is the edit's value
  QString PickFields;       // ";"-list of a pick list's columns; set: a pick list
  TStringList PickItems;    // pick-list rows, ";"-separated in PickFields order
  bool AcceptNoMatch = false;  // typed text that matches nothing is taken
  QString ColumnWidthList;  // ";"-list of column widths, FieldList order
  QString ColumnLabelList;  // ";"-list of column captions, FieldList order
  QString Title;            // the selection dialog's caption

  TMatchFilterEvent OnBeforeMatch;
  TMatchFilterEvent OnAfterMatch;

  // Makes the definition a fixed pick list: itemLines hold one row per line
  // ("key;text"), keyFields name the key column(s), displayField the text
  // column (blank: the key fields). With showKeyColumn the key is listed
  // after the text. Answers True.
  bool InitPickList(const QString &itemLines, const QString &title, const QString &keyFields,
                    const QString &displayField, bool acceptNoMatch, bool showKeyColumn);
};
