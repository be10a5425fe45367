// The limits the import sets on what the text of a transport file drives:
// how long the check of a header statement, a statement carrying its
// WHERE and all such statements of one file may take, and how long a text
// such a statement may build.
#pragma once

// How long a statement carrying a header's WHERE may run, in
// milliseconds: the key ImportStatementTimeout (seconds) of section
// Options of the configuration ini, 60 seconds when it is missing or not a
// number above 0.
int importStatementBudgetMs();

// How long the statements a file's headers drive may take together, in
// milliseconds: the key ImportFileTimeout (seconds) of section Options of
// the configuration ini, 300 seconds when it is missing or not a number
// above 0.
int importFileBudgetMs();

// The longest text, in bytes, that a function of such a statement may
// build, and the longest LIKE pattern in it: the key ImportTextLimit of
// section Options of the configuration ini, 32,767 (the longest
// VARCHAR2) when it is missing or not a number above 0.
int importTextLimitBytes();
