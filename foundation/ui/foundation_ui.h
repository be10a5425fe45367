// The foundation's dialogs installed in the seams of its headless part: the
// choice dialog and the debug window. The program's start-up and the test
// main call it.
#pragma once

void installFoundationUi();
