// Fast position search and occurrence count over 8-bit text: the search
// every substring look-up of the base library goes through.
#pragma once

#include <QString>

// Position (1-based) of sub in text, 0 when absent.
// An empty sub, or one longer than the part of text that can still hold it,
// gives 0. A forward search looks at start and after (start below 1 counts
// as 1). A backward search looks at start and before; start 0, or a start
// too close to the end to hold sub, means the last possible position.
// Without caseSensitive both sides fold through the code page's upper-case
// mapping (umlauts included).
int fastPos(const QString &sub, const QString &text, bool caseSensitive, int start,
            bool forward);

// Number of non-overlapping occurrences of sub in text, searched from the
// front; 0 for an empty sub.
int fastCount(const QString &sub, const QString &text, bool caseSensitive);
