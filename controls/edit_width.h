// The room an edit needs to show its longest valid text whole: a date
// edit "dd.mm.yyyy" beside its button, a time edit its format beside its
// spin buttons. The edits keep it as their minimum width, so a form that
// places them narrower than their text (a layout made for a smaller font)
// gets them wide enough instead of a text that scrolls out of sight.
#pragma once

#include <QString>

class QAbstractSpinBox;
class QFontMetrics;
class QLineEdit;
class QStyleOptionSpinBox;

// pattern with each "0" replaced by the font's widest digit, so that no
// value of that shape is wider ("00.00.0000" for a date).
QString widestDigitText(const QFontMetrics &metrics, const QString &pattern);

// The width at which edit shows text whole, beside the buttons it shows
// now (its frame, margins and the cursor included).
int lineEditWidthFor(const QLineEdit &edit, const QString &text);

// The width at which a spin box styled by option shows text whole beside
// its buttons.
int spinBoxWidthFor(const QAbstractSpinBox &box, const QStyleOptionSpinBox &option, const QString &text);
