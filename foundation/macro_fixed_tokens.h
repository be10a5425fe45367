// The fixed tokens of the macro language: parameters, dates and names that
// are replaced throughout a text in one fixed order before any other token
// is looked at.
#pragma once

#include <QString>

// Replaces every fixed token of text, ignoring case (except "::STAAT::"),
// in the fixed order; a value holding a later token is expanded by that
// later step. Does nothing when text holds no "::".
void replaceFixedTokens(QString &text);
