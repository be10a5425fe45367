// The grid's cell delegates, one per editor kind of the edit repository
// (edit_repository.h). A check-box cell is drawn as a box and switched by a
// click on it or the space key, its value written and posted at once; the
// other kinds edit in place with the framework's own edits: the date edit,
// the date-time pair, the currency edit, the memo, a button edit whose
// ellipsis runs the item's OnButtonClick, and the lookup edit of a lookup
// item. An editor writes its value only when it was accepted; a date it
// refused is reported once and comes back in the cell's editor.
#pragma once

#include "controls/edit_repository.h"

class QAbstractItemDelegate;
class TnmqDBGrid;

// The delegate for the cells of one kind, owned by the grid; null for
// plain text (the view's own delegate).
QAbstractItemDelegate *createGridCellDelegate(TnmqCellEditKind kind, TnmqDBGrid *grid);
