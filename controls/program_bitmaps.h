// The program's bitmap resources that controls ask for by name, drawn in
// code ("MATCH_DATEEDIT": the date edit's drop-down button;
// "MATCH_MEMOEDIT": the memo pop-up's button).
#pragma once

#include <QString>

class QPixmap;

// The named picture; a null pixmap for an unknown name.
QPixmap programBitmap(const QString &name);
