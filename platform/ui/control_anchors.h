// The class library's Anchors property: a child control keeps its distance
// to the anchored edges of its parent when the parent is resized. Anchored
// left and right, it stretches with the parent; anchored right only, it
// moves with the parent's right edge (likewise for top and bottom).
#pragma once

class QWidget;

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;  // an or-ed set of TAnchorKind bits
constexpr TAnchors kDefaultAnchors = akLeft | akTop;

TAnchors anchorsOf(const QWidget *control);
// Sets the anchors and takes the control's present distances to the
// parent's edges as the ones to keep. Call it after placing the control;
// a control moved later by code keeps the new place and the old distances
// only for the edges whose parent size has not changed since.
void setAnchors(QWidget *control, TAnchors anchors);
