// Keyboard shortcut words as forms store them: a 16-bit value whose low byte
// is the Windows virtual-key code and whose high bits are the modifiers
// (Shift $2000, Ctrl $4000, Alt $8000), so Ctrl+Alt+A is 49217. One place
// converts them to and from Qt's key codes and modifiers.
#pragma once

#include <Qt>
#include <QtGlobal>

using TShortCut = quint16;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// The shortcut word of a Qt key with modifiers; 0 for a key that has no
// virtual-key code here (only Shift, Ctrl and Alt count as modifiers).
TShortCut ShortCut(int qtKey, Qt::KeyboardModifiers shift);
// The Qt key and modifiers of a shortcut word; key 0 when its virtual-key
// code has no Qt key here.
void ShortCutToKey(TShortCut shortCut, int &qtKey, Qt::KeyboardModifiers &shift);
