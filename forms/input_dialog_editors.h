// The editors of the input dialog: one per kind of item, created in its
// group at a given row, filled from the item's Value and read back into it
// after Ok. Every editor is named "ed" and the item's name.
#pragma once

#include <QString>

class QFont;
class QWidget;
class TnmqInputControl;
class TnmqInputDialog;

// The row height an item takes: 16 for labels, the memo's Height from 22
// on, 21 otherwise.
int inputItemHeight(const TnmqInputControl &item);

// The width a caption item (label, check box, radio button) without a
// width of its own needs from its group's left edge to show its caption
// whole in font (labels bold); 0 for every other item.
int inputCaptionWidth(const TnmqInputControl &item, const QFont &font);

// Creates the item's editor (with its label for the editing kinds) in the
// group at row top; usableWidth is the group's usable width before the
// label takes its share. Answers the editor.
QWidget *createInputEditor(TnmqInputDialog &dialog, TnmqInputControl &item, QWidget *group, int top,
                           int usableWidth);

// Takes over a text typed into the item's editor that the editor reads
// only when it is left (dates, times, numbers), as leaving it would.
void postInputEditor(const TnmqInputControl &item, QWidget *form);

// Reads the editor named "ed" + the item's name below form into the item's
// Value (and KeyValue). Labels and buttons give nothing.
void readInputEditor(TnmqInputControl &item, QWidget *form);

// Whether a required item's editor counts as empty: an empty edit text or
// an empty date; the other kinds are never empty.
bool inputEditorIsEmpty(const TnmqInputControl &item, QWidget *form);
