// Shared pieces of the grid and the tree list: the names of the grid modes,
// the tree list's field parameters, and the narrow tool panel with its
// buttons that stands to the left of a grid or tree list.
#pragma once

#include <QString>

#include "platform/ui/control_align.h"
#include "platform/ui/tcolor.h"

class QAction;
class QWidget;
class TImageList;
class TnmqActionList;
class TnmqBitBtn;
class TnmqPanel;

// "nmqUnspecified", "nmqEditGrid", "nmqShowGrid", "nmqDxDefault" for 0 to 3,
// "unknown" for any other value.
QString GridModusName(int modus);

// The tree list's image and sort field parameters; the tree list reads
// Enabled, SortFieldEnabled and SortFieldName, the image entries are kept
// for the forms.
struct TnmqTreeFieldParams {
  QWidget *Owner = nullptr;  // the owning tree list, not owned
  bool Enabled = false;
  bool ImgPropsEnabled = true;
  QString ImgFieldName = QStringLiteral("TV_IMG");
  int ImgIdxFolder = 0;
  int ImgIdxLeaf = 1;
  QString SortFieldName;
  bool SortFieldEnabled = false;
  bool SortFieldActive() const { return sortFieldActive_; }
  void SetSortFieldActive(bool active) { sortFieldActive_ = active; }

 private:
  bool sortFieldActive_ = false;
};

// The view of a grid or tree list painted enabled (colour kept, window
// text) or disabled (the global parameters GloColor_Ctrl_Disable_Back and
// GloColor_Ctrl_Disable_Text, by default button face and window text).
void paintListViewEnabled(QWidget *view, bool enabled, TColor kept);
// A system colour of the view fixed to its RGB value, so that a colour kept
// from it can be restored; answers the view's colour.
TColor fixListViewColour(QWidget *view);

// Width of the tool panel and the room it takes from the control.
constexpr int kToolPanelWidth = 27;
constexpr int kToolPanelShift = 28;

// Makes room left of control (28 pixels narrower, 28 to the right, no
// alignment) and puts a new panel "GridToolPanel_" + control name there,
// owned by the control's parent, aligned after align (the control's
// alignment before the call; the caller restores it). Top and bottom
// alignments warn and still build. The panel is stored in *panel.
void CreateGridToolPanel(QWidget *control, TnmqPanel **panel, TAlign align);
// A button "ToolButton_" + ownerName + name on panel, bound to action
// (click runs it, enabled state and hint follow it), height when above 0,
// docked to the top.
TnmqBitBtn *CreateToolButton(TnmqPanel *panel, const QString &name, const QString &ownerName, int height,
                             QAction *action);
// The action a tool button is bound to, else null.
QAction *toolButtonAction(const TnmqBitBtn *button);
// Draws the glyph of every tool button on panel from its action's image,
// once: nothing when *drawn is set or the list has no images; then *drawn
// is set. An action with image index 99 gets a glyph 10 pixels high.
void DrawToolButtonGlyphs(bool *drawn, TnmqActionList *actions, TnmqPanel *panel);
