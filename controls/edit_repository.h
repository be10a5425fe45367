// The edit repository: editor settings that grid columns share by
// reference. An item names the kind of cell editor its columns get (check
// box, date, date and time, currency, memo, text with an ellipsis button,
// lookup) with that kind's settings and the text a cell of the kind shows.
// The grid draws and edits each column through the delegate of its item's
// kind (grid_cell_delegates.h); a column without an item edits plain text.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TnmqDBGrid;
class Variant;

enum TnmqCellEditKind { cekText, cekCheckBox, cekDate, cekDateTime, cekCurrency, cekMemo, cekButtonMemo, cekLookup };

// A check-box cell: the value it stores for each state and the text it
// shows for it (exports, prints and the clipboard show the text).
struct TnmqCheckBoxProperties {
  enum State { Unchecked, Checked, Grayed };

  QString ValueChecked = QStringLiteral("1");
  QString ValueUnchecked = QStringLiteral("0");
  QString ValueGrayed;
  // A third state, reached by a click on a checked box.
  bool AllowGrayed = false;
  // A null value shows grayed; otherwise unchecked.
  bool NullStyleGrayed = false;
  QString DisplayChecked = QStringLiteral("Ja");
  QString DisplayUnchecked = QStringLiteral("Nein");
  QString DisplayGrayed;

  // The state of a stored text (empty: null); a text matching no value
  // shows unchecked.
  State StateOf(const QString &text) const;
  // The value stored for a state; null (an empty text) for grayed without
  // a grayed value.
  QString ValueOf(State state) const;
  // A click: unchecked -> checked -> grayed (with AllowGrayed) -> unchecked.
  State Next(State state) const;
  QString DisplayText(State state) const;
};

// An amount in a cell: a number, or a text that reads as one (decimal
// comma or point); False for null and other texts.
bool cellAmountOf(const Variant &value, double &amount);

class TnmqEditRepositoryItem : public QObject {
  Q_OBJECT

 public:
  explicit TnmqEditRepositoryItem(TnmqCellEditKind kind, QObject *owner = nullptr, const QString &name = {});

  TnmqCellEditKind Kind() const { return kind_; }

  TnmqCheckBoxProperties CheckBox;
  // The ellipsis button of a text cell with a button (cekButtonMemo): runs
  // for the grid whose focused cell shows it, after the cell's typed text
  // was written; answers True when it changed the focused field, which the
  // grid then posts. Without a handler the button does nothing.
  std::function<bool(TnmqDBGrid *grid)> OnButtonClick;

  // The text a cell of this kind shows for its value and the field's text:
  // "Ja"/"Nein" for a check box, the day of a date, the amount as currency,
  // otherwise the field's text.
  QString DisplayText(const Variant &value, const QString &text) const;

 private:
  TnmqCellEditKind kind_;
};
