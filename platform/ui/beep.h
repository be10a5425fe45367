// The system beep that refused input sounds. Tests install a handler to
// count beeps instead.
#pragma once

#include <functional>

// Sounds the beep, or calls the installed handler.
void MessageBeep();
// Installs a handler (empty: the system beep again) and answers the one it
// replaces.
std::function<void()> setBeepHandler(std::function<void()> handler);
