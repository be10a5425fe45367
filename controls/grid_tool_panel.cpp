// The tool panel left of the grid: its buttons, their keys and glyphs.
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include "controls/actions.h"
#include "controls/bit_btn.h"
#include "controls/db_grid.h"
#include "controls/grid_actions.h"
#include "controls/grid_tree_lib.h"
#include "controls/panels.h"

namespace {

// Hands the keys of a tool button to the grid's key handler.
class ToolButtonKeys : public QObject {
 public:
  ToolButtonKeys(TnmqGridActions &actions, QObject *parent) : QObject(parent), actions_(actions) {}
  // Returns false, so the button still handles the key itself after the grid's handler has run.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    actions_.ToolButtonKeyDown(key->key(), key->modifiers());
    return false;
  }

 private:
  TnmqGridActions &actions_;
};

}  // namespace

// Returns when the tool bar is not enabled, the grid is not ok, a panel already exists or there is
// no action list; the panel check makes repeated calls do nothing. The alignment is read first
// because CreateGridToolPanel clears it, and it is set back at the end.
void TnmqGridActions::InitToolBar() {
  if (!grid_.nmqToolbarOptions.Contains(nmqToolbarEnabled) || grid_.IsGridOk() != 0 || toolPanel_ || !actionList_)
    return;
  const TAlign align = alignOf(&grid_);
  TnmqPanel *panel = nullptr;
  CreateGridToolPanel(&grid_, &panel, align);
  toolPanel_ = panel;
  auto *menuAction = static_cast<TnmqAction *>(Action(QStringLiteral("actnmqGridKontextMenu")));
  // InitPopupMenu sets image index 98 when its items were placed. Then the menu button gets no
  // fixed height; otherwise it takes the header's height.
  const int height = menuAction->ImageIndex == 98 ? 0 : grid_.Header()->sizeHint().height();
  CreateToolButton(panel, QStringLiteral("Menue"), grid_.objectName(), height, menuAction);
  const struct {
    TnmqToolbarOption option;
    const char *name, *action;
  } buttons[] = {{nmqToolbarNew, "Neu", "actGrid99New"},
                 {nmqToolbarEdit, "Edit", "actnmqGridEdit"},
                 {nmqToolbarDelete, "Del", "actGrid99Del"},
                 {nmqToolbarLfdNrUp, "LfdNrUp", "actnmqGridLfdNrUp"},
                 {nmqToolbarLfdNrDown, "LfdNrDown", "actnmqGridfdNrDown"},
                 {nmqToolbarLfdNrReorg, "LfdNrReorg", "actnmqGridReorgLfdNr"},
                 {nmqToolbarUser1, "User1", "actnmqGridUser1"},
                 {nmqToolbarUser2, "User2", "actnmqGridUser2"},
                 {nmqToolbarUser3, "User3", "actnmqGridUser3"}};
  // Buttons follow the table's order, each only when its option is in the set.
  for (const auto &button : buttons)
    if (grid_.nmqToolbarOptions.Contains(button.option)) addToolButton(QString::fromLatin1(button.name), button.action);
  // A single filter serves all buttons. It is parented to the panel, so it is deleted with the
  // panel.
  auto *keys = new ToolButtonKeys(*this, panel);
  // findChildren searches recursively, so the menu button gets the filter too.
  for (TnmqBitBtn *button : panel->findChildren<TnmqBitBtn *>()) button->installEventFilter(keys);
  UpdateToolButtonGlyphs(false);
  setAlign(&grid_, align);
}

void TnmqGridActions::addToolButton(const QString &name, const char *action) {
  TnmqBitBtn *button =
      CreateToolButton(toolPanel_, name, grid_.objectName(), 0, Action(QString::fromLatin1(action)));
  // Only "User" buttons are remembered, by their last digit. Example: "User3" gives slot 2, and
  // every other name gives -1.
  const int slot = name.startsWith(QLatin1String("User")) ? name.right(1).toInt() - 1 : -1;
  if (slot >= 0) userButtons_[slot] = button;
}

// Acts only when exactly Control and Shift are held, with Alt and Meta released. Example:
// Ctrl+Shift+N runs actGrid99New, while Ctrl+N is ignored.
void TnmqGridActions::ToolButtonKeyDown(int key, Qt::KeyboardModifiers shift) {
  if ((shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) !=
      (Qt::ControlModifier | Qt::ShiftModifier))
    return;
  const char *name = nullptr;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) name = "actnmqGridEdit";
  else if (key == Qt::Key_E) name = "actGrid99Export";
  else if (key == Qt::Key_N) name = "actGrid99New";
  else if (key == Qt::Key_Delete) name = "actGrid99Del";
  if (!name) return;
  if (auto *action = static_cast<TnmqAction *>(Action(QString::fromLatin1(name)))) action->Execute();
}

void TnmqGridActions::UpdateToolButtonGlyphs(bool reset) {
  // Clearing the flag makes DrawToolButtonGlyphs draw again; without it, glyphs are drawn only
  // once.
  if (reset) glyphsDrawn_ = false;
  DrawToolButtonGlyphs(&glyphsDrawn_, actionList_, toolPanel_);
}

void TnmqGridActions::RefreshToolButtons() {
  // Only repaints the panel; the buttons' enabled state and hints already follow their actions.
  if (toolPanel_) toolPanel_->update();
}
