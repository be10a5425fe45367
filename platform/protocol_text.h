// The texts an operator reads in the run protocol: a row's text, or a
// line of a row's protocol text that says what failed or why a file waits.
// Each is made by protocolText from one pattern, where it is used; "%1" to
// "%9" stand for what the run fills in (a file, a folder, a reason), never
// directly before a digit. docs/error-rows.md gives each pattern a line of
// its own, "…" for each number, with its cause and what to do; the test
// DocsCheck holds the page and the calls alike, so a new text is a call
// here and a line there. A pattern is one line: a text of two lines is two
// calls.
#pragma once

#include <QString>

// The pattern with its numbers replaced by args, in one pass: a value that
// holds "%2" stays as it is.
template <typename... Args>
QString protocolText(const char16_t *pattern, const Args &...args) {
  const QString text = QString::fromUtf16(pattern);
  if constexpr (sizeof...(Args) == 0)
    return text;
  else
    return text.arg(args...);
}
