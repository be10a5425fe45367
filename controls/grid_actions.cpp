// The grid's commands: until they are built, the calls do nothing.
#include "controls/grid_actions.h"

TnmqGridActions::TnmqGridActions(TnmqDBGrid &grid) : grid_(grid) {}
TnmqGridActions::~TnmqGridActions() = default;
void TnmqGridActions::InitActions() {}
void TnmqGridActions::InitPopupMenu() {}
void TnmqGridActions::InitToolBar() {}
void TnmqGridActions::CheckActions() {}
void TnmqGridActions::SetImageList(TImageList *) {}
bool TnmqGridActions::ContextPopup(const QPoint &) { return false; }
