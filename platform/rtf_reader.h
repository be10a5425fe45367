// Plain text from RTF, read in memory by a reader of our own: groups,
// control words with their parameters, control symbols, code-page bytes
// and Unicode characters. Destinations that hold no text of the document
// (font and colour tables, style sheet, document information, pictures,
// objects and every "\*" destination) are skipped.
#pragma once

#include <QString>

// The plain text of rtf as the rich-text control gives it: "\par", "\line"
// and a backslash before a line break become CR LF (a final "\par" too),
// "\tab" a tab, "\~" a no-break space, "\_" a no-break hyphen, "\-"
// nothing. "\'hh" is read in the code page of "\ansicpg" (1252 without
// one or when the code page is unknown); "\uN" gives the character N and
// skips the "\ucN" fallback characters that follow it (1 by default).
// No zero character is given ("\'00", "\u0", or one that the code page's
// decoder makes of other bytes), so the text holds none.
// A text that does not begin with "{\rtf" is answered unchanged. Input
// ends quietly at an unbalanced brace or at its end. Never fails on
// malformed input.
QString rtfPlainText(const QString &rtf);
