// Database utility routines.
#pragma once

#include <QString>

// A new GUID as 32 hex characters, without braces and dashes.
QString NewGuidString();
