// The class library's Align property: a child control docked to the top,
// bottom, left or right edge of its parent, or filling what remains. The
// parent re-docks its aligned children whenever it is resized or one of
// them is shown, hidden or resized.
#pragma once

#include <Qt>

class QWidget;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

TAlign alignOf(const QWidget *control);
// Sets the alignment and re-docks the parent's children.
void setAlign(QWidget *control, TAlign align);
// Docks the visible aligned children in creation order: top and bottom
// ones take the full width, left and right ones the height between them,
// a client one the rest. Non-aligned children keep their geometry.
void alignChildren(QWidget *parent);
// Widens the control to width when it is narrower and no layout of its
// parent places it: its left edge stays, or its right edge (AlignRight) or
// its centre (AlignHCenter). For captions that must be shown whole, like
// the class library's auto-sized labels; a control is never narrowed.
void growToWidth(QWidget *control, int width, Qt::Alignment alignment = Qt::AlignLeft);
