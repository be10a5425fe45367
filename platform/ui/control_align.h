// The class library's Align property: a child control docked to the top,
// bottom, left or right edge of its parent, or filling what remains. The
// parent re-docks its aligned children whenever it is resized or one of
// them is shown, hidden or resized.
#pragma once

class QWidget;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

TAlign alignOf(const QWidget *control);
// Sets the alignment and re-docks the parent's children.
void setAlign(QWidget *control, TAlign align);
// Docks the visible aligned children in creation order: top and bottom
// ones take the full width, left and right ones the height between them,
// a client one the rest. Non-aligned children keep their geometry.
void alignChildren(QWidget *parent);
