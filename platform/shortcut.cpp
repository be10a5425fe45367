// Virtual-key codes of the keys shortcuts use, mapped to Qt's key codes.
#include "platform/shortcut.h"

#include <array>
#include <utility>

namespace {

// Keys whose virtual-key code differs from Qt's key code. Letters and
// digits share their codes ('A' is $41 in both).
constexpr std::array<std::pair<int, int>, 22> kKeys{{
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return}, {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},  {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},    {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},  {0x2E, Qt::Key_Delete}, {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},   {0xBC, Qt::Key_Comma},  {0xBE, Qt::Key_Period},
    {0xE2, Qt::Key_Less},      {0x13, Qt::Key_Pause},
}};

// Letters and digits pass through unchanged, and F1 to F24 map in order onto 0x70 to 0x87, so
// Qt::Key_F5 gives 0x74. Any other key is looked up in kKeys by its Qt code.
int virtualKey(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const auto &[vk, key] : kKeys)
    if (key == qtKey) return vk;
  // Without a virtual-key code, ShortCut answers 0 for the whole shortcut.
  return 0;
}

int qtKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const auto &[code, key] : kKeys)
    if (code == vk) return key;
  return 0;
}

}  // namespace

TShortCut ShortCut(int qtKey, Qt::KeyboardModifiers shift) {
  const int vk = virtualKey(qtKey);
  if (!vk) return 0;
  // The modifier bits are ORed above the virtual-key byte: Ctrl+Alt+A is 0x41 | 0x4000 | 0x8000 =
  // 0xC041. Other modifiers, such as Meta, are dropped.
  TShortCut result = TShortCut(vk);
  if (shift & Qt::ShiftModifier) result |= scShift;
  if (shift & Qt::ControlModifier) result |= scCtrl;
  if (shift & Qt::AltModifier) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, int &qtKey, Qt::KeyboardModifiers &shift) {
  // Only the low byte holds the key, so the mask strips the modifier bits before the lookup:
  // 0xC041 looks up 0x41.
  qtKey = qtKeyOf(shortCut & 0xFF);
  shift = Qt::NoModifier;
  if (shortCut & scShift) shift |= Qt::ShiftModifier;
  if (shortCut & scCtrl) shift |= Qt::ControlModifier;
  if (shortCut & scAlt) shift |= Qt::AltModifier;
}
