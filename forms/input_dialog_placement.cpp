// Placement arithmetic of the input dialog.
#include "forms/input_dialog_placement.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// The panel names of one column in order of first appearance, each once,
// then the blank name when any item has none.
QStringList panelOrder(const QList<TInputItemPlace> &items, const QList<int> &members) {
  QStringList names;
  bool blank = false;
  for (int index : members) {
    const QString &panel = items[index].panel;
    // A name of only spaces counts as blank here, so those items join the one blank group that is
    // appended after all named panels.
    if (panel.trimmed().isEmpty()) blank = true;
    else if (!names.contains(panel)) names << panel;
  }
  if (blank) names << QString();
  return names;
}

bool inGroup(const TInputItemPlace &item, const QString &group) {
  // The blank group takes every item whose panel is empty after trimming, while a named group
  // needs an exact, untrimmed match of the name.
  return group.isEmpty() ? item.panel.trimmed().isEmpty() : item.panel == group;
}

TInputColumnPlace placeColumn(const QList<TInputItemPlace> &items, const QList<int> &members, int titleHeight) {
  TInputColumnPlace column;
  for (const QString &name : panelOrder(items, members)) {
    TInputGroupPlace group;
    group.panel = name;
    // Groups stack inside the column: each one starts where the heights of the groups before it
    // end.
    group.top = column.height;
    const int title = name.isEmpty() ? 0 : titleHeight;
    group.height = kInputGroupStartHeight + title;
    // With titleHeight 0 and two items 21 high, the item tops are 8 and 32 (8 + 21 + 3), and the
    // group is 19 + 24 + 24 = 67 high.
    int top = kInputFirstItemTop + title;
    for (int index : members) {
      if (!inGroup(items[index], name)) continue;
      group.items << index;
      group.itemTops << top;
      top += items[index].height + kInputItemGap;
      group.height += items[index].height + kInputItemGap;
    }
    column.height += group.height;
    column.groups << group;
  }
  return column;
}

}  // namespace

TInputPlacement placeInputItems(const QList<TInputItemPlace> &items, TnmqDlgColumnStyle columnStyle,
                                TnmqDlgButtonStyle buttonStyle, int titleHeight) {
  QList<int> left, right;
  for (int i = 0; i < items.size(); ++i) {
    // In dcsSingle style an item's column is ignored, so the right list stays empty and the right
    // column keeps height 0.
    if (columnStyle == dcsDouble && items[i].column == dcRight) right << i;
    else left << i;
  }
  TInputPlacement placement;
  placement.left = placeColumn(items, left, titleHeight);
  placement.right = placeColumn(items, right, titleHeight);
  placement.clientHeight = std::max(placement.left.height, placement.right.height);
  // Only dbsBottom adds to the height; dbsRight adds nothing here.
  if (buttonStyle == dbsBottom) placement.clientHeight += kInputButtonBarHeight;
  return placement;
}

int inputUsableWidth(int columnWidth) { return columnWidth - kInputColumnMargin; }

int normalizedInputWidth(int width) { return std::max(width, -1); }

int inputEditorWidth(int itemWidth, int ownWidth, int usableWidth) {
  // For usable width 200: -1 gives 200, 0 gives the editor's own width, 50 gives 50, and 300 is
  // cut to 200.
  const int width = itemWidth < 0 ? usableWidth : itemWidth > 0 ? itemWidth : ownWidth;
  return std::min(width, usableWidth);
}

QString inputLabelText(const QString &caption, const QFontMetrics &metrics) {
  QString text = caption;
  while (metrics.horizontalAdvance(text) <= kInputLabelDotsWidth) text += u'.';
  return text;
}
