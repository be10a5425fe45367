// The tool panel left of the tree list and its buttons.
#include <QHeaderView>
#include <QTreeView>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/db_tree_list.h"
#include "controls/grid_tree_lib.h"
#include "controls/panels.h"
#include "controls/tree_actions.h"

void TnmqTreeActions::InitToolBar() {
  // The panel is built only once, with the toolbar enabled and an action list present.
  if (!tree_.nmqToolbarOptions.Contains(nmqToolbarEnabled) || toolPanel_ || !actionList_) return;
  const TAlign align = alignOf(&tree_);
  TnmqPanel *panel = nullptr;
  CreateGridToolPanel(&tree_, &panel, align);
  toolPanel_ = panel;
  const int headerHeight = tree_.View()->header()->sizeHint().height();
  // The menu button takes the header height plus one, at least 21: a header of 24 gives 25, and
  // one of 18 gives 21.
  CreateToolButton(panel, QStringLiteral("Menue"), tree_.objectName(), headerHeight >= 20 ? headerHeight + 1 : 21,
                   Action(QStringLiteral("actnmqTreeKontextMenu")));
  const struct {
    TnmqToolbarOption option;
    const char *name, *action;
  } buttons[] = {{nmqToolbarNew, "Neu", "actnmqTreeNew"},         {nmqToolbarEdit, "Edit", "actnmqTreeEdit"},
                 {nmqToolbarDelete, "Del", "actnmqTreeDel"},       {nmqToolbarUser1, "User1", "actnmqTreeUser1"},
                 {nmqToolbarUser2, "User2", "actnmqTreeUser2"},    {nmqToolbarUser3, "User3", "actnmqTreeUser3"}};
  // Buttons are created in table order, one for each toolbar option that is set.
  for (const auto &button : buttons)
    if (tree_.nmqToolbarOptions.Contains(button.option))
      CreateToolButton(panel, QString::fromLatin1(button.name), tree_.objectName(), 0,
                       Action(QString::fromLatin1(button.action)));
  UpdateToolButtonGlyphs();
  // The alignment read before the panel was created is applied again afterwards.
  setAlign(&tree_, align);
}

void TnmqTreeActions::UpdateToolButtonGlyphs() { DrawToolButtonGlyphs(&glyphsDrawn_, actionList_, toolPanel_); }
