// The program's pictures from the desktop's freedesktop icon theme: one
// table from what the system names a picture by (an image index of the
// shared small image list, an action's name, a bitmap resource's name, a
// tree node's image index) to the theme's icon name. Where the desktop
// names no theme (no desktop, or a plain one), the program names Breeze
// (Debian's breeze-icon-theme) and looks for it in the system's data
// folders.
#pragma once

#include <QString>

class QIcon;
class QPixmap;

// What a row of the table is keyed by.
enum class TIconKind {
  Image,     // an index ("0" to "99") of the shared small image list
  Action,    // an action's name ("actNew")
  Bitmap,    // a bitmap resource's name ("MATCH_DATEEDIT")
  TreeNode,  // a tree node's image index (TV_IMG: "0" folder, "1" entry)
};

// The theme's icon name for the key, empty when the table has no row.
QString themeIconName(TIconKind kind, const QString &key);
// The theme's icon for the key; a null icon when the table has no row or
// the theme has no such icon. Names the theme first (ensureIconTheme).
QIcon themeIcon(TIconKind kind, const QString &key);
// The icon as a 16 x 16 picture; a null pixmap like themeIcon.
QPixmap themePixmap(TIconKind kind, const QString &key);
// Names Breeze as the icon theme, with the icon folders of the system's
// data folders to search, when the desktop names no theme (or only the
// plain "hicolor"); a theme the desktop names is kept. Idempotent.
void ensureIconTheme();
