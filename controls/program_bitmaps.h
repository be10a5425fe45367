// The program's bitmap resources that controls ask for by name:
// "MATCH_DATEEDIT" (the date edit's drop-down button),
// "MATCH_MEMOEDIT" (the memo pop-up's button), "MATCH_ELLIPSEN" and
// "MATCH_PFEIL" (the lookup edit's button in the dialog and the drop-down
// style) with their "_ACCEPT" forms (a lookup that accepts typed text) and
// "MATCH_FILEOPEN" (the file chooser's button), from the icon theme's table
// (theme_icons.h) but the lookup's three dots, drawn here like the pen that
// marks "_ACCEPT"; and the favourites symbol of the filter dialog, drawn.
#pragma once

#include <QString>

class QPixmap;

// The named picture (16 x 16); a null pixmap for an unknown name.
QPixmap programBitmap(const QString &name);
// A yellow star, 16 x 16.
QPixmap favouritesSymbol();
