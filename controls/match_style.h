// The two styles of a lookup edit: the selection dialog as a modal window,
// or its grid as the edit's drop-down list (the name is spelled so).
#pragma once

enum TMatchStyle { mtstyl_MatchDialog, mtstyl_DrownDown };
