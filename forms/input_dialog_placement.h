// Where the input dialog puts its groups and items: the pure arithmetic of
// the dialog built at run time, free of widgets so that it can be checked
// by tables. The dialog's builder (input_dialog_form.cpp) asks it for
// every top, height and width it uses.
#pragma once

#include <QList>
#include <QString>

class QFontMetrics;

enum TnmqDlgButtonStyle { dbsBottom, dbsRight };
enum TnmqDlgColumnStyle { dcsSingle, dcsDouble };
enum TnmqDlgColumn { dcLeft, dcRight };

// What placement needs to know of one item.
struct TInputItemPlace {
  QString panel;
  TnmqDlgColumn column = dcLeft;
  int height = 21;
};

// One group panel of a column: its title (blank for the items without a
// panel), its top in the column and height, and its items (indices into
// the item list) with their tops inside the group.
struct TInputGroupPlace {
  QString panel;
  int top = 0;
  int height = 0;
  QList<int> items;
  QList<int> itemTops;
};

struct TInputColumnPlace {
  QList<TInputGroupPlace> groups;
  int height = 0;  // the sum of its groups' heights
};

struct TInputPlacement {
  TInputColumnPlace left, right;  // right stays empty in dcsSingle style
  int clientHeight = 0;           // the dialog's client height
};

// Sizes of the dialog's frame that placement works with.
constexpr int kInputGroupStartHeight = 19;
constexpr int kInputFirstItemTop = 8;
constexpr int kInputItemGap = 3;
constexpr int kInputButtonBarHeight = 40;  // dbsBottom
constexpr int kInputButtonBarWidth = 107;  // dbsRight
constexpr int kInputColumnMargin = 16;
constexpr int kInputLabelShift = 96;       // what a label takes of the usable width
constexpr int kInputEditorLeft = 104;
constexpr int kInputLabelDotsWidth = 103;

// Groups each column's items by panel name: named panels in the order of
// their first item in that column (every item counts for the left column
// in dcsSingle style), then one group of the items with a blank panel.
// Items keep collection order inside a group; a group starts 19 pixels
// high, its items 8 pixels from its top and 3 pixels apart, and it grows
// by each item's height and gap so that no item reaches past its bottom.
// A named group's title takes titleHeight pixels above its items (the
// group grows by it); the blank group has no title.
TInputPlacement placeInputItems(const QList<TInputItemPlace> &items, TnmqDlgColumnStyle columnStyle,
                                TnmqDlgButtonStyle buttonStyle, int titleHeight = 0);

// The usable width of a column panel of the given width.
int inputUsableWidth(int columnWidth);

// The editor width by the item's Width rule: 0 the editor's own width,
// above 0 that width, -1 (and anything below) the whole usable width;
// never more than the usable width.
int inputEditorWidth(int itemWidth, int ownWidth, int usableWidth);
// An item's Width as stored: values below -1 become -1.
int normalizedInputWidth(int width);

// The caption followed by "." characters until the text is wider than the
// label column (103 pixels) under the given font.
QString inputLabelText(const QString &caption, const QFontMetrics &metrics);
