// Widths of the columns of the framework's grid and tree list: a column
// that has no width of its own takes the room its caption and its cells
// need (within a limit), and a view that fits its columns into its width
// shares the width out in proportion to the columns' widths, none
// narrower than its caption.
#pragma once

#include <vector>

class QHeaderView;
class QTreeView;

// The widest a column sizes itself to its cells.
inline constexpr int kMaxContentColumnWidth = 300;

// The room the column's caption and its shown cells need: at least the
// caption's, at most kMaxContentColumnWidth for the cells.
int captionAndContentWidth(QTreeView *view, int column);
// Sizes the shown sections of header to fill room, each in proportion to
// its entry of widths (indexed by logical section; a missing or non-positive
// entry counts as the caption's width), after each has its least width: its
// caption's, or its entry of least when that is wider (a column that shows
// its cells whole). Where the least widths do not fit together, each has
// its least width and the view scrolls.
void fitColumnsToWidth(QHeaderView *header, const std::vector<int> &widths, const std::vector<int> &least,
                       int room);
